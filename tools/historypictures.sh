#!/usr/bin/env bash
# Draws the page of a player's history at the pixel ratios 1 and 2, offscreen, from the
# fixed histories of its test: the list with a person of sixty games selected, a person of
# five games, one of three thousand, and the page while the records are read.
# Usage: tools/historypictures.sh [OUT]   (default docs/looks/history)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/looks/history}
build=${QUOBBLE_BUILD_DIR:-build/test}
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tst_historyview >/dev/null
mkdir -p "$out"
for ratio in 1 2; do
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio QUOBBLE_HISTORY_PICTURES=$out \
        "$build/tests/ui/tst_historyview" pictures >/dev/null
done
ls "$out"
