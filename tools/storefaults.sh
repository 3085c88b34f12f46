#!/usr/bin/env bash
# The high-score table against the faults a careful, unlucky player meets: copies killed
# in the middle of saves, a second copy saving while a load repairs the table, damaged
# files, a disk that runs full, a table replaced behind the game's back by one of the same
# size and time stamp, one copy storing four results in a row, and four copies storing at
# once. The last three run on the ordinary disk and on a tmpfs, where a save takes well
# under a millisecond; a tmpfs and the full disk need root. Each fault is tried many times
# through the store's test helper, in a fresh folder, and gets one line: trials, results
# lost, tables left damaged. Last, copies killed while they write game records, through
# the records' helper: games lost, and what is left once one more game is kept. Exits
# non-zero when anything was lost or left.
# Usage: tools/storefaults.sh [TRIALS]   (default 500; damaged files get twice as many)
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-500}
build=${QUOBBLE_BUILD_DIR:-build/test}
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target highscorehelper recordhelper >/dev/null
helper=$build/tests/store/highscorehelper

work=$(mktemp -d)
trap 'umount -l "$work"/*/disk "$work"/*/tmpfs 2>/dev/null || true; rm -rf "$work"' EXIT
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
for fault in same-stamp four-in-a-row copies; do
    run "$fault" "$trials"
    "$helper" "$work/$fault-tmpfs/Quobble.ini" run "$fault" "$trials" tmpfs || status=1
done
"$build/tests/store/recordhelper" "$work/record-kills/games" kills "$trials" || status=1
exit $status
