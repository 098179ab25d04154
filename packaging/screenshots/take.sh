#!/usr/bin/env bash
# Takes the AppStream screenshot (main-window.png) from the real window: the demonstration
# (scripts/demo) on a private X server, driven with xdotool into a translated conversation.
#   xvfb-run -a -s "-screen 0 1280x900x24" packaging/screenshots/take.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/packaging/screenshots/main-window.png
export QT_QPA_PLATFORM=xcb
"$root/scripts/demo" >/dev/null 2>&1 &
demo=$!
dialog=""
for _ in $(seq 60); do
    dialog=$(xdotool search --onlyvisible --name "Log" 2>/dev/null | head -1) && [ -n "$dialog" ] && break
    sleep 0.5
done
sleep 1
xdotool key Return # the logon dialog is preset to the demonstration's server
sleep 3
main=$(xdotool search --onlyvisible --name "Parlevox" | head -1)
xdotool windowsize --sync "$main" 960 600
sleep 1
# Room > Enter... #parlevox
xdotool windowfocus --sync "$main"
xdotool key alt+r; sleep 0.5; xdotool key e; sleep 1
xdotool type "#parlevox"; xdotool key Return; sleep 3
# Language > Input Text In > English, then Language > Room Text Is > Spanish
xdotool windowfocus --sync "$main"
xdotool key alt+l; sleep 0.5; xdotool key i; sleep 0.5; xdotool key e; sleep 1
xdotool windowfocus --sync "$main"
xdotool key alt+l; sleep 0.5; xdotool key Up; sleep 0.5; xdotool key Right; sleep 0.5; xdotool key s
sleep 1
# Into the input box (the window sits at 40,40 without a window manager), and talk.
xdotool windowfocus --sync "$main"
xdotool mousemove 300 580 click 1; sleep 0.5
for line in "Hello Lucia, how are you today?" "I am learning Spanish with Parlevox."; do
    xdotool type "$line"; xdotool key Return; sleep 8
done
import -window "$main" "$out"
kill $(pgrep -P "$demo" -x parlevox) 2>/dev/null || true
wait "$demo" || true
echo "written: $out"
