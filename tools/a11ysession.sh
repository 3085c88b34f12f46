#!/usr/bin/env bash
# The game read through the accessibility bus a screen reader uses, and played by keys
# alone: starts a private D-Bus session (the accessibility bus of at-spi2-core starts in
# it on demand) and runs tools/a11ysession.py there, which starts the game under Xvfb.
# Needs xvfb, xdotool, dbus, at-spi2-core and python3-pyatspi.
# Usage: tools/a11ysession.sh GAME-BINARY [TREE-OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "$1")
shift
# The Debian Python that has pyatspi, not one a user put first on the path.
exec dbus-run-session -- /usr/bin/python3 tools/a11ysession.py "$game" "$@"
