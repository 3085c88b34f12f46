#!/usr/bin/env bash
# A short session of the real game on Wayland: weston, with its X11 backend, inside a
# private Xvfb, real key input through xdotool into weston's window, pictures with import.
# The game gets WAYLAND_DISPLAY and no DISPLAY, so it runs on Wayland as on a desktop with
# Wayland alone: the start window shows, the keys open a game, the throw and the advice tip
# show (the tip under the game window, its right edge with the tray's), Escape asks to abandon,
# the start window returns and "Beenden" ends the game with 0. A second start, with an X
# server there as well, must choose X and open its window on that server. With OUT, the
# pictures stay there (start.png, tip.png, question.png).
# Needs xvfb, weston, qt6-wayland, xdotool and imagemagick.
# Usage: tools/waylandsession.sh GAME-BINARY [OUT]
set -euo pipefail
game=$(realpath "$1")
out=${2:-}
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
weston_pid= pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "waylandsession: $*"
    echo "-- the game said:"
    cat "$work/game.log" 2>/dev/null || true
    echo "-- weston said:"
    tail -20 "$work/weston.log" 2>/dev/null || true
    if [ -n "$out" ]; then cp "$work"/*.png "$out"/ 2>/dev/null || true; fi
    exit 1
}

start_xvfb 1024x768x24
source "$(dirname "$0")/weston.sh"
start_weston

source "$(dirname "$0")/screenlook.sh"
shows() { alone "$@"; }
keys() { xdotool key --delay 80 "$@"; }

env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=quobble XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" "$game" >"$work/game.log" 2>&1 &
pid=$!
shows 300x400 start # the start window, alone
echo "the start window shows at $AT_X,$AT_Y"
keys Down Return # "Neues Spiel"
changed start panel
keys Return # its OK: Spieler 1 against three computer seats
shows 521x429 game
gx=$AT_X gy=$AT_Y
echo "the game window shows at $gx,$gy"
keys space # Würfeln
changed game thrown
keys question # the advice
changed thrown tip
# The tip: what the question changed outside the game window (the window itself shows the
# advice's marks: the dice to hold in the tray, or the cell to write when the dice call for
# a write).
tray="221x85+$((gx + 284))+$((gy + 332))"
for picture in thrown tip; do
    convert "$work/$picture.png" -fill black -draw "rectangle $gx,$gy $((gx + 520)),$((gy + 428))" \
        "$work/$picture-masked.png"
done
tip=$(convert "$work/thrown-masked.png" "$work/tip-masked.png" -compose difference -composite \
    -threshold 0 -trim -format '%w %h %X %Y' info:)
read -r tw th tx ty <<<"${tip//+/}"
echo "the advice tip stands at $tx,$ty, $tw x $th (tray $tray)"
# Under the window, 4 pixels below its bottom. weston keeps a popup where it is asked for,
# past its screen's bottom too: a window opened low on the screen shows the tip in part, or
# not at all, and then only what does show is checked.
if [ $((gy + 429 + 4 + 17)) -le 768 ]; then
    [ "$tw" -gt 20 ] && [ "$th" -gt 8 ] || fail "no advice tip on the screen"
    [ $((tx + tw)) -ge $((gx + 284 + 221 - 3)) ] && [ $((tx + tw)) -le $((gx + 284 + 221)) ] ||
        fail "the advice tip does not end with the tray"
elif [ "$tw" -le 1 ]; then
    echo "the advice tip stands past the screen's bottom, where weston leaves it"
    ty=$((gy + 429 + 4))
fi
[ "$ty" -ge $((gy + 429)) ] || fail "the advice tip is not under the game window"
[ "$ty" -le $((gy + 429 + 4)) ] || fail "the advice tip stands apart from the game window"
keys Escape # "Spiel beenden?"
changed tip question
# Yes. weston hands the keyboard to a new box a moment after it shows it: on a busy machine
# a key can come before, and go to the window under the box. Only while the question stands
# unchanged is Return pressed again.
keys Return
if ! (changed question answered 60 >/dev/null); then
    echo "the question was still there: Return again"
    keys Return
fi
shows 300x400 back
echo "the start window is back at $AT_X,$AT_Y"
keys Down Down Return # "Beenden"
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "the game did not end on \"Beenden\""
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the game ended with $status"
grep -qE 'Sanitizer|runtime error' "$work/game.log" && fail "the sanitizers reported"
if [ -n "$out" ]; then cp "$work"/{start,tip,question}.png "$out"/; fi
echo "-- the game said:"
cat "$work/game.log"

# With an X server there as well (DISPLAY, as XWayland gives it), the game chooses X: its
# window opens on Xvfb, not in weston.
XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=quobble XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" "$game" >"$work/game.log" 2>&1 &
pid=$!
x_window Quobble 300x400 >/dev/null || fail "with DISPLAY set, the game did not open on X"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "with an X server there, the game chose X"
echo "the game's session on Wayland ended cleanly"
