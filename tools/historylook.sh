#!/usr/bin/env bash
# Fills a records folder with RECORDS whole games (quobble-historybench: five persons and
# computer seats of three levels), starts the game on it under an Xvfb of its own, opens the
# analysis by A, turns to the player's history by V and saves the window at device pixel
# ratio 1 and 2 (the second person selected), and the rules by F1 over the start window.
# Usage: tools/historylook.sh BUILD-DIR OUT-DIR [RECORDS]
# (BUILD-DIR holds src/app/quobble and src/app/quobble-historybench.) Needs xvfb, xdotool
# and imagemagick.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
cd "$(dirname "$0")/.."
source tools/xvfb.sh
start_xvfb 1600x1400x24
work=$(mktemp -d)
pid=
trap 'kill $pid 2>/dev/null || true; stop_xvfb; rm -rf "$work"' EXIT
fail() {
    echo "historylook: $*" >&2
    import -window root "$out/failed.png" 2>/dev/null || true
    exit 1
}
xdotool mousemove 1590 1390 # the pointer rests outside the windows
mkdir -p "$work/data/Quobble/games" "$work/config"
"$build/src/app/quobble-historybench" "${3:-60}" 1 "$work/data/Quobble/games" >/dev/null

keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 40 "$@"
}
for scale in 1 2; do
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=xcb \
        QT_SCALE_FACTOR=$scale "$build/src/app/quobble" >>"$work/log" 2>&1 &
    pid=$!
    startwin=$(x_window Quobble $((300 * scale))x$((400 * scale))) || fail "no start window"
    keys "$startwin" a
    analysis=$(x_window "Quobble – Analyse") || fail "no analysis window"
    x_steady "$analysis" >/dev/null
    keys "$analysis" v Down
    x_steady "$analysis" >/dev/null
    suffix=; [ $scale = 2 ] && suffix=@2x
    import -window "$analysis" "$out/analysis-history$suffix.png"
    keys "$analysis" Escape
    x_gone "Quobble – Analyse" || fail "the analysis stays"
    if [ $scale = 1 ]; then
        keys "$startwin" F1
        rules=$(x_window "Quobble – Spielregeln") || fail "no rules"
        x_steady "$rules" >/dev/null
        import -window "$rules" "$out/rules.png"
    fi
    kill $pid
    wait $pid 2>/dev/null || true
    pid=
done
