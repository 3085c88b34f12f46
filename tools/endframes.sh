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
source "$(dirname "$0")/xvfb.sh"
start_xvfb
app=
trap 'kill $app 2>/dev/null || true; stop_xvfb' EXIT
xdotool mousemove 1000 700
QT_QPA_PLATFORM=xcb "$preview" --people --near-end >/dev/null 2>&1 &
app=$!
id=$(x_window Quobble 521x429)
read -r X Y < <(x_position "$id")
xdotool windowfocus --sync "$id"
# Clicks at a point of the game window and waits until the window shows the answer.
click() {
    local before
    xdotool mousemove --sync $((X + $1)) $((Y + $2))
    before=$(x_steady "$id")
    xdotool click 1
    x_repainted "$id" "$before"
}
rows=180x80+96+124 # the rows 5er to Bonus of all four columns, in the window
for seat in 1 2 3 4; do
    click 454 394 # Würfeln
    if [ "$seat" = 4 ]; then
        xdotool mousemove --sync 1000 700
        x_steady "$id" >/dev/null
        import -window root -crop 521x429+$X+$Y +repage "$out-last-turn.png"
        # The last write brings the winner message, over the window.
        xdotool mousemove --sync $((X + 122 + 40 * (seat - 1))) $((Y + 342)) click 1
    else
        click $((122 + 40 * (seat - 1))) 342 # the Chance cell of the seat
    fi
done
box=$(x_window Confirm)
xdotool mousemove 1000 700
x_steady root >/dev/null
import -window root "$out-box.png"
xdotool windowfocus --sync "$box" key Return
# The frames are taken at set times after the message closes: the pause they show is
# what is checked.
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
