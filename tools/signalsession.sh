#!/usr/bin/env bash
# The real game ended by signals under Xvfb, driven by keys (xdotool):
#  1. four persons play a whole game; SIGTERM while the winner message stands: the four
#     results are in the high-score table and the game's record is kept as finished;
#  2. the same game, killed (SIGKILL) while the winner message stands: nothing is lost;
#  3. seat 1 against three computer seats: one turn, then SIGINT, SIGHUP or SIGTERM while
#     the computer plays: the game is kept as an abandoned record.
# In every run the program must end by the signal sent, with no temporary file of a save
# left behind. Needs xvfb and xdotool.
# Usage: tools/signalsession.sh GAME-BINARY
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "$1")
source tools/xvfb.sh
source tools/xgame.sh
start_xvfb
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the run by the signal and checks that the program ended by it.
ends_by() {
    local signal=$1 number status=0
    number=$(kill -l "$signal")
    kill -"$signal" "$pid"
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$2: still running 10 s after SIG$signal"
        kill -KILL "$pid"
    fi
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq $((128 + number)) ] || fail "$2: ended with $status after SIG$signal, not $((128 + number))"
    if grep -qE 'Sanitizer|runtime error' "$work/$2.log"; then
        fail "$2: sanitizer report"
        cat "$work/$2.log"
    fi
    leftovers=$(find "$config" "$data" -name '*.saving-*' -o -name '*.tmp*' -o -name '*~' | head -3)
    [ -z "$leftovers" ] || fail "$2: left behind $leftovers"
}
records() {
    find "$data/Quobble/games" -name '*.txt' 2>/dev/null | sort || true
}
# Plays every turn of a game of four persons by keys, up to the winner message.
play_to_the_winner() {
    local turn
    for turn in $(seq 52); do
        keys "$gamewin" space Down Return
    done
    box=$(x_window Confirm) || { fail "$1: no winner message"; return 1; }
}

for end in TERM KILL; do
    run=winner-$end
    start "$run" && newgame persons && play_to_the_winner "$run" || continue
    ends_by "$end" "$run"
    results=$(grep -cE '^H[0-9]+=.*Spieler [1-4]' "$config/Quobble/Quobble.ini" || true)
    [ "$results" = 4 ] || fail "$run: $results of 4 results in the table after SIG$end during the winner message"
    kept=$(records)
    if [ "$(echo "$kept" | grep -c .)" != 1 ] || ! grep -q '^# ended .* finished$' "${kept:-/dev/null}"; then
        fail "$run: no finished record after SIG$end during the winner message"
    fi
    echo "$run: SIG$end while the winner message stood: $results results stored, record: $(grep '^# ended' "${kept:-/dev/null}" 2>/dev/null)"
done

for end in INT HUP TERM; do
    run=computer-$end
    start "$run" && newgame computers || continue
    keys "$gamewin" space Down Return # the person's turn; then the computer seats play
    sleep 0.7 # into the computer seats' play: the signal is meant to land there
    ends_by "$end" "$run"
    kept=$(records)
    if [ "$(echo "$kept" | grep -c .)" != 1 ] || ! grep -q '^# ended .* abandoned$' "${kept:-/dev/null}"; then
        fail "$run: no abandoned record after SIG$end during a computer turn"
    fi
    echo "$run: SIG$end while the computer played: $(grep -cE '^[1-4] ' "${kept:-/dev/null}" 2>/dev/null) decisions kept, $(grep '^# ended' "${kept:-/dev/null}" 2>/dev/null)"
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every signal ended the game in order and kept what was played"
