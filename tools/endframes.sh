#!/usr/bin/env bash
# Frames of the pause after the winner message, under Xvfb with no window manager (nothing
# repaints what a closed window covered but the game itself). Starts the development entry
# in round 13 with four persons and only "Chance" open, plays the four turns by keys,
# confirms the winner message with Return and saves the game window 0.6, 1.3 and 2.0 s
# later. Fails when a frame of the pause does not show the score sheet where the message
# stood (the rows 5er to Bonus, which the last turn does not change).
# Usage: tools/endframes.sh PREVIEW-BINARY OUT-PREFIX
# (the binary is build/.../src/app/quobble-gamepreview; writes OUT-PREFIX-0.6.png ...)
set -euo pipefail
preview=$1
out=$2
display=:$((140 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 300); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 1000 700
QT_QPA_PLATFORM=xcb "$preview" --people --near-end >/dev/null 2>&1 &
app=$!
for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Quobble$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
done
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool windowfocus --sync "$id"
rows=180x80+96+124 # the rows 5er to Bonus of all four columns, in the window
for seat in 1 2 3 4; do
    # Würfeln, then the Chance cell of the seat
    xdotool mousemove --sync $((X + 454)) $((Y + 394)) click 1
    sleep 0.2
    if [ "$seat" = 4 ]; then
        xdotool mousemove 1000 700
        sleep 0.2
        import -window root -crop 521x429+$X+$Y +repage "$out-last-turn.png"
    fi
    xdotool mousemove --sync $((X + 122 + 40 * (seat - 1))) $((Y + 342)) click 1
    sleep 0.3
done
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
xdotool mousemove 1000 700
sleep 0.3
import -window root "$out-box.png"
xdotool windowfocus --sync "$box" key Return
start=$(date +%s.%N)
for at in 0.6 1.3 2.0; do
    now=$(date +%s.%N)
    sleep "$(echo "$start + $at - $now" | bc)"
    import -window root -crop 521x429+$X+$Y +repage "$out-$at.png"
done
status=0
for at in 0.6 1.3; do
    convert "$out-last-turn.png" -crop $rows +repage "$out-rows-before.png"
    convert "$out-$at.png" -crop $rows +repage "$out-rows-$at.png"
    differ=$(compare -metric AE "$out-rows-before.png" "$out-rows-$at.png" null: 2>&1 || true)
    echo "pause frame at $at s: $differ pixels differ from the table before the message"
    [ "$differ" = 0 ] || status=1
done
exit $status
