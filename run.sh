#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages "${QUOBBLE_BUILD_PACKAGES[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUOBBLE_BENCH=OFF >/dev/null
cmake --build build/release --target quobble

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Quobble needs a graphical display (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
    exit 1
fi
exec build/release/src/app/quobble "$@"
