#!/usr/bin/env bash
# Start-up cost of the game against the floor of any Qt Widgets program here: the time
# from process start until the first window is mapped and painted, and the peak resident
# memory, both as medians over interleaved runs under Xvfb.
#   bench/startup.sh [RUNS]      (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}" xvfb

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target quobble quobble-floor >/dev/null

display=:$((120 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
sleep 1

# One run: prints "milliseconds kilobytes".
measure() {
    local start end line
    start=$(date +%s%N)
    line=$(DISPLAY=$display XDG_CONFIG_HOME=$config QUOBBLE_STARTUP_PROBE=1 "$1" | grep VmHWM)
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(echo "$line" | awk '{print $2}')"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

game=build/release/src/app/quobble
floor=build/release/bench/quobble-floor
measure "$game" >/dev/null # warm the caches once for both
measure "$floor" >/dev/null
: >"$config/game" && : >"$config/floor"
for ((i = 0; i < runs; i++)); do
    measure "$game" >>"$config/game"
    measure "$floor" >>"$config/floor"
done
game_ms=$(cut -d' ' -f1 "$config/game" | median)
game_kb=$(cut -d' ' -f2 "$config/game" | median)
floor_ms=$(cut -d' ' -f1 "$config/floor" | median)
floor_kb=$(cut -d' ' -f2 "$config/floor" | median)
printf '%-8s %10s %14s\n' "" "start (ms)" "peak RSS (MB)"
printf '%-8s %10s %14.1f\n' quobble "$game_ms" "$(echo "$game_kb / 1024" | bc -l)"
printf '%-8s %10s %14.1f\n' floor "$floor_ms" "$(echo "$floor_kb / 1024" | bc -l)"
printf '%-8s %10.2f %14.2f\n' ratio "$(echo "$game_ms / $floor_ms" | bc -l)" "$(echo "$game_kb / $floor_kb" | bc -l)"
echo "($runs interleaved runs each, medians)"
