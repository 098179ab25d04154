#!/usr/bin/env bash
# Builds the two Debian packages from a finished build, unpacks each into a throwaway root with
# dpkg -x, and checks what is there: the files, the unit naming the installed server, no path of
# the building machine in any file, and the programs starting from that root. Runs lintian over
# both when it is installed (required under CI=true) and fails on any error it reports.
#   check-packages.sh SOURCE_DIR BUILD_DIR [CPACK]
set -euo pipefail
source_dir=$1
build_dir=$2
cpack=${3:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not build the packages"; }
client=$(ls "$work"/out/parlevox_*.deb)
server=$(ls "$work"/out/parlevox-translation-server_*.deb)

# Control data: names, the computed and the declared dependencies.
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$client" Package)" = parlevox ] || fail "client package name"
[ "$(field "$server" Package)" = parlevox-translation-server ] || fail "server package name"
field "$client" Depends | grep -q 'libqt6widgets6' || fail "client depends on no Qt (shlibdeps)"
field "$client" Depends | grep -q 'libqt6dbus6' || fail "client does not depend on Qt D-Bus"
field "$server" Depends | grep -q 'libqt6network6' || fail "server depends on no Qt (shlibdeps)"
for pair in apertium apertium-eng-spa apertium-fr-es apertium-spa-ita apertium-es-pt; do
    field "$server" Depends | grep -qE "(^|, )$pair(,|$| )" || fail "server does not depend on $pair"
done

expect_files() {
    local root=$1
    shift
    for file in "$@"; do
        [ -e "$root$file" ] || fail "missing $file"
    done
}

client_root=$work/client
dpkg -x "$client" "$client_root"
expect_files "$client_root" \
    /usr/bin/parlevox /usr/bin/parlevox-registry \
    /usr/share/applications/example.brevanto.Parlevox.desktop \
    /usr/share/metainfo/example.brevanto.Parlevox.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/example.brevanto.Parlevox.svg \
    /usr/share/icons/hicolor/16x16/apps/example.brevanto.Parlevox.png \
    /usr/share/icons/hicolor/48x48/apps/example.brevanto.Parlevox.png \
    /usr/share/icons/hicolor/256x256/apps/example.brevanto.Parlevox.png \
    /usr/share/man/man1/parlevox.1.gz /usr/share/man/man1/parlevox-registry.1.gz \
    /usr/share/doc/parlevox/copyright /usr/share/doc/parlevox/changelog.gz
[ -e "$client_root/usr/bin/parlevox-translation-server" ] && fail "the server is in the client package"

# The desktop entry and the AppStream metadata as freedesktop.org's own validators read them
# (offline: the maker's web site is not reachable from a test).
require() {
    command -v "$1" >/dev/null && return 0
    [ "${CI:-}" = true ] && fail "$1 is not installed (CI=true needs it)"
    echo "$1 is not installed: not run"
    return 1
}
if require desktop-file-validate; then
    desktop-file-validate "$client_root/usr/share/applications/example.brevanto.Parlevox.desktop" ||
        fail "desktop-file-validate"
fi
if require appstreamcli; then
    appstreamcli validate --no-net "$client_root/usr/share/metainfo/example.brevanto.Parlevox.metainfo.xml" ||
        fail "appstreamcli validate"
fi

server_root=$work/server
dpkg -x "$server" "$server_root"
unit=/lib/systemd/system/parlevox-translation-server.service
expect_files "$server_root" \
    /usr/bin/parlevox-translation-server "$unit" \
    /usr/share/man/man1/parlevox-translation-server.1.gz \
    /usr/share/doc/parlevox-translation-server/examples/translation-server.conf \
    /usr/share/doc/parlevox-translation-server/copyright
grep -qx 'ExecStart=/usr/bin/parlevox-translation-server --config /etc/parlevox/translation-server.conf' \
    "$server_root$unit" || fail "the unit does not start the installed server"

# Nothing of the machine that built the packages: no source or build folder in any file, in
# UTF-8 or in the UTF-16 of Qt's string literals.
python3 - "$source_dir" "$build_dir" "$client_root" "$server_root" <<'PY' ||
import os, sys
folders = sys.argv[1:3]
needles = [f.encode(codec) for f in folders for codec in ("utf-8", "utf-16-le")]
found = []
for root in sys.argv[3:]:
    for base, _, files in os.walk(root):
        for name in files:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                data = f.read()
            if any(n in data for n in needles):
                found.append(path)
print("\n".join(found))
sys.exit(1 if found else 0)
PY
    fail "files above name the source or build folder"

# The programs start from the unpacked tree (no display needed for --version).
for program in "$client_root/usr/bin/parlevox" "$client_root/usr/bin/parlevox-registry" \
    "$server_root/usr/bin/parlevox-translation-server"; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) ||
        fail "$program --version failed"
    [[ $out == "$(basename "$program") (Parlevox) "* ]] || fail "$program --version said: $out"
done
# The server serves from there too: it opens its ports with the unpacked example configuration.
conf=$server_root/usr/share/doc/parlevox-translation-server/examples/translation-server.conf
sed -e 's/^default = apertium/default = none/' -e 's/^warm_up = true/warm_up = false/' "$conf" >"$work/server.conf"
timeout 20 "$server_root/usr/bin/parlevox-translation-server" --config "$work/server.conf" \
    --port 0 --mapper-port 0 --listen 127.0.0.1 >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^endpoint mapper on port' "$work/server.out" && break
    sleep 0.1
done
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" || true
grep -q '^translation service on port' "$work/server.out" ||
    { cat "$work/server.out" >&2; fail "the unpacked server did not start"; }

if require lintian; then
    # Errors fail; warnings are listed in the log for whoever reads it.
    lintian --tag-display-limit 0 "$client" "$server" \
        >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    if grep -q '^E: ' "$work/lintian.log"; then
        fail "lintian reports errors"
    fi
fi
echo "packages checked: $(basename "$client") $(basename "$server")"
