#!/usr/bin/env bash
# The game window lives while a computer seat plays: seat 1 throws and writes by keys, and
# during the three computer turns after it a window is put over the score sheet and taken
# away again, a few times; each time the game's picture must be back within 100 ms. The X
# server has no compositing, so what the cover hid is gone until the game paints it.
# Needs xvfb and xdotool. Usage: tools/coversession.sh GAME-BINARY [COVERS]
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "$1")
covers=${2:-4}
source tools/xvfb.sh
source tools/xgame.sh
start_xvfb
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true
    fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

start cover
newgame computers
eval "$(xdotool getwindowgeometry --shell "$gamewin")" # X, Y of the game window
keys "$gamewin" space Down Return                       # seat 1's turn; the computer's follow
began=$(date +%s%N)
# Over the sheet's first columns and the dice tray's left half.
results=$(tools/cover.py $((X + 20)) $((Y + 60)) 240 300 "$covers" 150)
took=$((($(date +%s%N) - began) / 1000000))
echo "$results"
# Three computer turns last at least 3 x (100 ms + 500 ms): every cover fell inside them.
[ "$took" -lt 1800 ] || fail "the covers took $took ms, longer than the computer turns surely last"
worst=$(echo "$results" | sed -n 's/^back after \([0-9]*\) ms$/\1/p' | sort -n | tail -1)
[ "$(echo "$results" | grep -c '^back after')" = "$covers" ] || fail "a picture did not come back"
[ "$worst" -le 100 ] || fail "the picture came back only after $worst ms"
echo "the window repainted within $worst ms each of $covers times a computer seat played (covers done $took ms after seat 1's write)"
