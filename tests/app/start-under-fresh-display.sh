#!/usr/bin/env bash
# Starts the client RUNS times, each on a fresh X server launched the moment before it (no
# window manager, no wait for the server to come up, and a short-lived X client probing it,
# which makes the server reset), and checks that every start reaches its first window instead of
# giving up on the display. Two starts run side by side to keep the time down.
#   start-under-fresh-display.sh CLIENT [RUNS]
set -uo pipefail
client=$1
runs=${2:-50}

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    [ "${CI:-}" = true ] && { echo "FAIL: Xvfb or xdotool missing under CI" >&2; exit 1; }
    echo "SKIP: Xvfb or xdotool not installed"
    exit 77
fi

work=$(mktemp -d)
trap 'pkill -9 -P $$ 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# One start on display :$1 with its own files under $work/$1; true when a window showed.
start_once() {
    local display=$1 dir=$work/$1 server app deadline shown=1
    mkdir -p "$dir"
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    server=$!
    XDG_CONFIG_HOME="$dir/config" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
        "$client" >"$dir/client.log" 2>&1 &
    app=$!
    # xdotool may find the display not up yet (or resetting after its last look): ask again.
    deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        if DISPLAY=":$display" xdotool search --onlyvisible --name . >/dev/null 2>&1; then
            shown=0
            break
        fi
        kill -0 "$app" 2>/dev/null || break
        sleep 0.05
    done
    kill -9 "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    if ((shown != 0)); then
        echo "no window on :$display; the client said:" >&2
        sed 's/^/    /' "$dir/client.log" >&2
    fi
    rm -rf "$dir"
    return $shown
}

# Each lane runs its share of the starts on display numbers of its own.
lane() {
    local base=$1 count=$2 failures=0 i
    for ((i = 0; i < count; i++)); do
        start_once $((base + i)) || failures=$((failures + 1))
    done
    echo "$failures" >"$work/lane-$base"
}

base=$((300 + RANDOM % 300))
while ls /tmp/.X11-unix/X$base /tmp/.X$base-lock >/dev/null 2>&1 ||
    ls /tmp/.X11-unix/X$((base + 1000)) >/dev/null 2>&1; do
    base=$((base + 1))
done
lane "$base" $((runs / 2)) &
lane $((base + 1000)) $((runs - runs / 2)) &
wait
failures=$(($(cat "$work/lane-$base") + $(cat "$work/lane-$((base + 1000))")))
echo "$((runs - failures)) of $runs starts reached their first window"

# A display that never answers ends the start with a message, not an abort.
XDG_CONFIG_HOME="$work/config" DISPLAY=":$((base + 2000))" QT_QPA_PLATFORM=xcb "$client" \
    >"$work/none.log" 2>&1
code=$?
if [ "$code" -ne 1 ] || ! grep -q "^parlevox: cannot connect to the X display" "$work/none.log"; then
    echo "without a display the client ended with $code and said:" >&2
    sed 's/^/    /' "$work/none.log" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
