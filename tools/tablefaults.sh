#!/usr/bin/env bash
# What the advice says when the table of perfect play changes under a running program. For
# each fault a fresh copy of the built table and a fresh quobble-tableadvice beside it: the
# advice asked once, the table overwritten in place (the same inode, checked) with zeros,
# with random bytes, with its values shifted by 4 KiB, or cut short to 4 KiB, or replaced by
# a new file renamed over it as a package manager does; then the advice asked twice more.
# Prints every tip and what the program wrote to standard error.
# Usage: tools/tablefaults.sh [BUILD_DIR]   (default build/test, built beforehand)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
driver=$build/bench/quobble-tableadvice
table=$build/src/share/quobble/perfect-play.table
[ -x "$driver" ] && [ -f "$table" ] || { echo "build $build first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/share/quobble" "$work/run"
chmod 700 "$work/run"
cp "$driver" "$work/bin/"
target=$work/share/quobble/perfect-play.table
size=$(stat -c %s "$table")

# The bytes a fault writes over the table, into $work/over.
make_over() {
    case $1 in
    zeros) head -c "$size" /dev/zero >"$work/over" ;;
    random) head -c "$size" /dev/urandom >"$work/over" ;;
    shifted) # the header kept, the values moved on by 4 KiB, the first 4 KiB at the end
        { head -c 64 "$table"; tail -c +$((64 + 4096 + 1)) "$table"; head -c $((64 + 4096)) "$table" |
            tail -c 4096; } >"$work/over" ;;
    esac
}

ask() {
    echo ask >&"${advice[1]}"
    local line
    while read -r line <&"${advice[0]}" && [ "$line" != . ]; do
        echo "  $2 $line"
    done
}

for fault in zeros random shifted truncated renamed; do
    echo "== $fault"
    cp "$table" "$target"
    coproc advice {
        XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen "$work/bin/quobble-tableadvice" \
            2>"$work/err"
    }
    ask advice "before:"
    inode=$(stat -c %i "$target")
    case $fault in
    truncated) truncate -s 4096 "$target" ;;
    renamed) head -c "$size" /dev/urandom >"$target.new" && mv "$target.new" "$target" ;;
    *) make_over "$fault" && cp "$work/over" "$target" ;;
    esac
    if [ "$fault" = renamed ]; then
        [ "$(stat -c %i "$target")" != "$inode" ] || { echo "the rename kept the inode"; exit 1; }
    else
        [ "$(stat -c %i "$target")" = "$inode" ] || { echo "the overwrite changed the inode"; exit 1; }
    fi
    ask advice "after: "
    ask advice "again: "
    exec {advice[1]}>&-
    wait "$advice_PID" || true
    # The offscreen platform's own remark is no part of the game's output.
    grep -v 'does not support raise()' "$work/err" | sed 's/^/  stderr: /' || true
done
