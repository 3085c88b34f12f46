#!/usr/bin/env bash
# Shows that a mouse player sees this tree's game exactly as another version's: builds
# tools/mouselook (a scripted mouse session that saves every window) against both trees,
# runs both offscreen and compares the pictures pixel for pixel. The working tree is only
# read; the other version is a copy in a temporary folder (SAMELOOK_DIR to choose it).
# Usage: tools/samelook.sh [OTHER-COMMIT]   (default: main)
set -euo pipefail
cd "$(dirname "$0")/.."
other=${1:-main}
work=${SAMELOOK_DIR:-$(mktemp -d)}
mkdir -p "$work/other"
git archive "$other" | tar -x -C "$work/other"
# The other tree runs its own session where it has one (it is written against that tree's
# code; the sessions' steps are the same), else this tree's. Only that copy is changed: an
# older tree that does not build the session yet is given the target beside its tests.
mkdir -p "$work/other/tools/mouselook"
[ -f "$work/other/tools/mouselook/mouselook.cpp" ] ||
    cp tools/mouselook/mouselook.cpp "$work/other/tools/mouselook/"
grep -q quobble-mouselook "$work/other/tests/ui/CMakeLists.txt" || cat >>"$work/other/tests/ui/CMakeLists.txt" <<'CMAKE'
qt_add_executable(quobble-mouselook ${CMAKE_SOURCE_DIR}/tools/mouselook/mouselook.cpp)
target_link_libraries(quobble-mouselook PRIVATE quobble_ui Qt6::Test)
target_include_directories(quobble-mouselook PRIVATE ${QUOBBLE_TEST_SUPPORT})
CMAKE
for tree in "$work/other" "$PWD"; do
    name=$( [ "$tree" = "$PWD" ] && echo this || echo other )
    cmake -S "$tree" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    nice cmake --build "$work/build-$name" --target quobble-mouselook >/dev/null
    rm -rf "$work/shots-$name"
    QT_QPA_PLATFORM=offscreen "$work/build-$name/tests/ui/quobble-mouselook" "$work/shots-$name"
done
status=0
for picture in "$work/shots-other"/*.png; do
    name=$(basename "$picture")
    differ=$(compare -metric AE "$picture" "$work/shots-this/$name" null: 2>&1 || true)
    echo "$name: $differ pixels differ"
    [ "$differ" = 0 ] || status=1
done
[ "$(ls "$work/shots-other" | wc -l)" = "$(ls "$work/shots-this" | wc -l)" ] || status=1
exit $status
