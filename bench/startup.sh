#!/usr/bin/env bash
# Start-up cost of the game against two floors: any Qt Widgets program here (a bare
# window), and any that shows text (the same window with one label in the game's font).
# Measured: the time from process start until the first window is mapped and painted,
# and the peak resident memory, both as medians over interleaved runs under Xvfb. The
# ratios are the game's against the text floor.
#   bench/startup.sh [RUNS]      (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}" xvfb

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUOBBLE_BENCH=ON \
    >/dev/null
cmake --build build/release --target quobble quobble-floor quobble-textfloor >/dev/null

source tools/xvfb.sh
start_xvfb
config=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$config"' EXIT

# One run: prints "milliseconds kilobytes".
measure() {
    local start end line
    start=$(date +%s%N)
    line=$(XDG_CONFIG_HOME=$config QUOBBLE_STARTUP_PROBE=1 "$1" | grep VmHWM)
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(echo "$line" | awk '{print $2}')"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

programs=(quobble floor textfloor)
declare -A path=([quobble]=build/release/src/app/quobble [floor]=build/release/bench/quobble-floor
    [textfloor]=build/release/bench/quobble-textfloor)
for name in "${programs[@]}"; do
    measure "${path[$name]}" >/dev/null # warm the caches once for each
    : >"$config/$name"
done
for ((i = 0; i < runs; i++)); do
    for name in "${programs[@]}"; do
        measure "${path[$name]}" >>"$config/$name"
    done
done
declare -A ms kb
printf '%-10s %10s %14s\n' "" "start (ms)" "peak RSS (MB)"
for name in "${programs[@]}"; do
    ms[$name]=$(cut -d' ' -f1 "$config/$name" | median)
    kb[$name]=$(cut -d' ' -f2 "$config/$name" | median)
    printf '%-10s %10s %14.1f\n' "$name" "${ms[$name]}" "$(echo "${kb[$name]} / 1024" | bc -l)"
done
printf '%-10s %10.2f %14.2f\n' ratio "$(echo "${ms[quobble]} / ${ms[textfloor]}" | bc -l)" \
    "$(echo "${kb[quobble]} / ${kb[textfloor]}" | bc -l)"
echo "(ratio: quobble against textfloor; $runs interleaved runs each, medians)"
