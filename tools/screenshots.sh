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

display=:$((130 + RANDOM % 100))
config=$(mktemp -d)
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
sleep 1
DISPLAY=$display XDG_CONFIG_HOME=$config build/release/src/app/quobble >/dev/null 2>&1 &
game=$!
sleep 1.5

click() { DISPLAY=$display xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.4}"; }
shot() { DISPLAY=$display import -window root -crop "$2" +repage "$1"; }

mkdir -p docs
shot docs/screenshot-start.png 300x400+362+184 # the start window, centred on 1024 x 768
# The start window's "Neues Spiel", then OK: Spieler 1 against three computer seats.
click 520 286
click 610 530 1
# The game window stands at (251, 169). Two turns of the person, the computer seats
# playing in between (about 2.5 s a turn).
click 705 563       # Würfeln
click 606 528       # hold die 2
click 705 563       # Würfeln
click 373 511 9     # write Chance; three computer turns follow
click 705 563       # Würfeln
click 566 528       # hold die 1
click 646 528       # hold die 3
DISPLAY=$display xdotool mousemove 1000 700
sleep 0.4
shot docs/screenshot-game.png 521x429+251+169
echo "wrote docs/screenshot-start.png and docs/screenshot-game.png"
