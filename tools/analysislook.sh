#!/usr/bin/env bash
# Plays two real games by keys under an Xvfb of its own (two persons, "Anna" and a name of
# 29 characters, against two computer seats), opens the newest one's analysis by A on the start window and
# saves the window at device pixel ratio 1 and 2, with the decisions in game order and the
# costliest first. Then opens it RUNS more times (0 unless given), each in a fresh process
# whose first request opens the stored table, and prints for each open the time from the key
# to the analysis shown, as the window measures it.
# Usage: tools/analysislook.sh GAME-BINARY OUT-DIR [RUNS]
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
game=$(realpath "$1")
out=$(realpath "$2")
cd "$(dirname "$0")/.."
source tools/xvfb.sh
start_xvfb 1600x1400x24
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
fail() {
    echo "analysislook: $*" >&2
    import -window root "$out/failed.png" 2>/dev/null || true
    exit 1
}
xdotool mousemove 1590 1390 # the pointer rests outside the windows

keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 40 "$@"
}
run() { # run SCALE: starts the game in the shared home at that scale factor
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb \
        QT_SCALE_FACTOR=$1 QUOBBLE_ANALYSIS_TIMING=1 "$game" >>"$work/log" 2>&1 &
    pid=$!
    startwin=$(x_window Quobble "$2") || fail "no start window"
}

# --- Two games: seats 1 and 2 persons, 3 and 4 the computer ---
run 1 300x400
play() { # play KEYS: the keys that open the new-game panel
    keys "$startwin" "$@"
    keys "$startwin" ctrl+a
    xdotool type --delay 30 "Anna"
    keys "$startwin" Tab space Tab ctrl+a
    xdotool type --delay 30 "Maximilian-Alexander von Brück"
    keys "$startwin" Return
    gamewin=$(x_window Quobble 521x429) || fail "no game window"
    button=69x21+420+384 # "Würfeln": it shows on a person's turn only
    ready=$(x_steady "$gamewin" "$button")
    RANDOM=24
    for round in $(seq 13); do
        for seat in 1 2; do
            keys "$gamewin" space
            # Now and then hold two dice and throw again; then write one of the first cells
            # the keys offer.
            case $((RANDOM % 3)) in
            0) keys "$gamewin" 1 2 space ;;
            1) keys "$gamewin" 3 space 4 space ;;
            esac
            downs=$((RANDOM % 6 + 1))
            keys "$gamewin" $(printf 'Down %.0s' $(seq $downs)) Return
        done
        [ "$round" = 13 ] && break
        # The computer seats play: the button goes and comes back for Anna.
        x_repainted "$gamewin" "$ready" "$button" || fail "the computer did not start"
        x_shows "$gamewin" "$ready" "$button" || fail "round $round: the computer did not end"
    done
    info=$(x_window "(Confirm|Information)") || fail "no winner box"
    keys "$info" Return
    startwin=$(x_window Quobble 300x400) || fail "no start window after the game"
    ls "$work/data/Quobble/games" | grep -q . || fail "no record kept"
}
play Down Return # the first key marks "Neues Spiel", Return acts on it
play Return      # the marks stay on, the focus back on "Neues Spiel"

shoot() { # shoot SCALE NAME
    keys "$startwin" a
    analysis=$(x_window "Quobble – Analyse") || fail "no analysis window"
    x_steady "$analysis" >/dev/null
    import -window "$analysis" "$out/analysis-$2.png"
    keys "$analysis" s Down Down
    x_steady "$analysis" >/dev/null
    import -window "$analysis" "$out/analysis-$2-costliest.png"
    keys "$analysis" Escape
    x_gone "Quobble – Analyse" || fail "the analysis stays"
}
shoot 1 dpr1
kill $pid
wait $pid 2>/dev/null || true
run 2 600x800
shoot 2 dpr2
kill $pid
wait $pid 2>/dev/null || true
pid=
for _ in $(seq "${3:-0}"); do
    run 1 300x400
    keys "$startwin" a
    x_window "Quobble – Analyse" >/dev/null || fail "no analysis window"
    kill $pid
    wait $pid 2>/dev/null || true
done
pid=
grep 'analysis shown' "$work/log" || true
cp "$work/data/Quobble/games/"*.txt "$out/" 2>/dev/null || true
