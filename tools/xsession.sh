#!/usr/bin/env bash
# A short session of the real game under Xvfb, driven by real X input (xdotool): open the
# high-score panel and close it, open the new-game panel, start a game, abandon it, and end
# with "Beenden". Fails when a step does not show what it should, when the game does not
# end on its own, or when it exits with anything but 0 (a sanitizer report ends it so).
# Needs xvfb, xdotool and imagemagick.
# Usage: tools/xsession.sh GAME-BINARY [LOG]
set -euo pipefail
game=$1
log=${2:-$(mktemp)}
source "$(dirname "$0")/xvfb.sh"
start_xvfb
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=xcb "$game" >"$log" 2>&1 &
pid=$!

# Clicks at a point of the visible game window of that size, once it stands still; with
# "shows", also waits until the window shows the click's answer (a panel opened or closed).
click() {
    local window origin before
    window=$(x_window Quobble "$1")
    origin=($(x_position "$window"))
    xdotool mousemove --sync $((origin[0] + $2)) $((origin[1] + $3))
    [ "${4:-}" = shows ] && before=$(x_steady "$window")
    xdotool click 1
    [ "${4:-}" = shows ] && x_repainted "$window" "$before"
    return 0
}
start=300x400
game_window=521x429

click $start 158 126 shows # "Highscore"
click $start 230 342 shows # its "OK"
click $start 158 102 shows # "Neues Spiel"
click $start 248 346       # its "OK": the game starts
click $game_window 394 274 # "Spiel beenden"
box=$(x_window Confirm) || { echo "the abandon question did not show"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$box" key --clearmodifiers Return
# A click while the question still stands would be refused by it.
x_gone Confirm
click $start 158 150 # "Beenden"

for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "the game did not end on \"Beenden\""
    cat "$log"
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=
cat "$log"
if [ "$status" -ne 0 ] || grep -qE 'Sanitizer|runtime error' "$log"; then
    echo "the game's session under X ended with $status"
    exit 1
fi
[ -f "$work/Quobble/Quobble.ini" ] || { echo "no high-score table was written"; exit 1; }
echo "the game's session under X ended cleanly"
