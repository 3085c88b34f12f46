#!/usr/bin/env bash
# A short session of the real game under Xvfb, driven by real X input (xdotool): open the
# high-score panel and close it, open the new-game panel, start a game, abandon it, and end
# with "Beenden". Fails when a step does not show what it should, when the game does not
# end on its own, or when it exits with anything but 0 (a sanitizer report ends it so).
# Usage: tools/xsession.sh GAME-BINARY [LOG]
set -euo pipefail
game=$1
log=${2:-$(mktemp)}
display=:$((90 + RANDOM % 100))
work=$(mktemp -d)
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=xcb "$game" >"$log" 2>&1 &
pid=$!

# The one visible window of the game (start or game window) and its top-left corner.
visible() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name '^Quobble$' 2>/dev/null | tail -1 || true)
        if [ -n "$id" ]; then
            local w h
            eval "$(xdotool getwindowgeometry --shell "$id")"
            w=$WIDTH h=$HEIGHT
            if [ "$w" = "$1" ] && [ "$h" = "$2" ]; then
                echo "$X $Y"
                return 0
            fi
        fi
        sleep 0.1
    done
    echo "no visible ${1}x$2 window" >&2
    return 1
}
# Clicks at a point of a window of the given size.
click() {
    local origin
    origin=($(visible "$1" "$2"))
    xdotool mousemove --sync $((origin[0] + $3)) $((origin[1] + $4)) click 1
    sleep 0.3
}
start=(300 400)
game_window=(521 429)

visible "${start[@]}" >/dev/null
sleep 1 # the first window takes input once the program has settled
click "${start[@]}" 158 126   # "Highscore"
click "${start[@]}" 230 342   # its "OK"
click "${start[@]}" 158 102   # "Neues Spiel"
click "${start[@]}" 248 346   # its "OK": the game starts
click "${game_window[@]}" 394 274 # "Spiel beenden"
for _ in $(seq 300); do
    box=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || { echo "the abandon question did not show"; cat "$log"; exit 1; }
xdotool windowfocus --sync "$box" key --clearmodifiers Return
sleep 0.3
click "${start[@]}" 158 150   # "Beenden"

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
