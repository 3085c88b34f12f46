#!/usr/bin/env bash
# The game read through the accessibility bus a screen reader uses, and played by keys
# alone: starts a private D-Bus session (the accessibility bus of at-spi2-core starts in
# it on demand) under an Xvfb of its own, and runs tools/a11ysession.py there, which
# starts the game.
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi.
# Usage: tools/a11ysession.sh GAME-BINARY [TREE-OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "$1")
shift
source tools/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
# The Debian Python that has pyatspi, not one a user put first on the path.
dbus-run-session -- /usr/bin/python3 tools/a11ysession.py "$game" "$@"
