#!/usr/bin/env bash
# Makes the README's pictures from the real program under a private Xvfb display:
# docs/screenshot-start.png (the start window) and docs/screenshot-game.png (a game in
# progress: one person against three computer seats). Needs xvfb, xdotool, imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}" xvfb xdotool imagemagick
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target quobble >/dev/null

source tools/xvfb.sh
start_xvfb
config=$(mktemp -d)
game=
trap 'kill $game 2>/dev/null || true; stop_xvfb; rm -rf "$config"' EXIT
XDG_CONFIG_HOME=$config build/release/src/app/quobble >/dev/null 2>&1 &
game=$!

window=
# Clicks at a point of the current window (its own coordinates) and waits until the window shows the answer.
click() {
    local X Y before
    read -r X Y < <(x_position "$window")
    xdotool mousemove --sync $((X + $1)) $((Y + $2))
    before=$(x_steady "$window")
    xdotool click 1
    x_repainted "$window" "$before"
}
# Saves what the current window shows, as the screen shows it.
shot() {
    local X Y
    read -r X Y < <(x_position "$window")
    x_steady "$window" >/dev/null
    import -window root -crop "$2+$X+$Y" +repage "$1"
}

mkdir -p docs
window=$(x_window Quobble 300x400)
shot docs/screenshot-start.png 300x400 # the start window, centred on 1024 x 768
# The start window's "Neues Spiel", then OK: Spieler 1 against three computer seats.
click 158 102
read -r X Y < <(x_position "$window")
xdotool mousemove --sync $((X + 248)) $((Y + 346)) click 1
window=$(x_window Quobble 521x429)
# "Würfeln" stands only in a person's turn: its look tells when the computer seats are done.
dice=69x21+420+384
person=$(x_steady "$window" $dice)
# Two turns of the person, the computer seats playing in between (about 2.5 s a turn).
click 454 394 # Würfeln
click 355 359 # hold die 2
click 454 394 # Würfeln
click 122 342 # write Chance; three computer turns follow
x_shows "$window" "$person" $dice
click 454 394 # Würfeln
click 315 359 # hold die 1
click 395 359 # hold die 3
xdotool mousemove --sync 1000 700
shot docs/screenshot-game.png 521x429
echo "wrote docs/screenshot-start.png and docs/screenshot-game.png"
