#!/usr/bin/env bash
# The high-score table against the faults a careful, unlucky player meets: copies killed
# in the middle of saves, a second copy saving while a load repairs the table, damaged
# files, and a disk that runs full (this one needs root, for a small tmpfs). Each fault is
# tried many times through the store's test helper, in a fresh folder, and gets one line:
# trials, results lost, tables left damaged. Exits non-zero when anything was lost.
# Usage: tools/storefaults.sh [TRIALS]   (default 500; damaged files get twice as many)
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-500}
build=${QUOBBLE_BUILD_DIR:-build/test}
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target highscorehelper >/dev/null
helper=$build/tests/store/highscorehelper

work=$(mktemp -d)
trap 'umount -l "$work"/*/disk 2>/dev/null || true; rm -rf "$work"' EXIT
status=0
run() {
    "$helper" "$work/$1/Quobble.ini" run "$1" "$2" || status=1
}
run kills "$trials"
run two-copies "$trials"
run damaged-files $((2 * trials))
if [ "$(id -u)" -eq 0 ]; then
    run full-disk "$trials"
else
    echo "full-disk    : skipped (mounting a small tmpfs needs root)"
fi
exit $status
