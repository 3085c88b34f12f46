#!/usr/bin/env bash
# Storms of random keys and clicks while the computer seats play, and seat 1's turn after
# them, which none of it may act in: once with the game's accessibility bridge on and a
# screen reader's key listener (a private D-Bus session with the accessibility bus of
# at-spi2-core), once with no accessibility at all. Each runs under an Xvfb of its own.
# Needs xvfb, xdotool, imagemagick, dbus, at-spi2-core and python3-pyatspi.
# Usage: tools/stormsession.sh GAME-BINARY [STORMS]   (10 storms each way unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "$1")
storms=${2:-10}
source tools/xvfb.sh
status=0
start_xvfb
trap stop_xvfb EXIT
# The Debian Python that has pyatspi, not one a user put first on the path.
dbus-run-session -- /usr/bin/python3 tools/stormsession.py "$game" "$storms" --bridge || status=1
stop_xvfb
start_xvfb
/usr/bin/python3 tools/stormsession.py "$game" "$storms" || status=1
exit $status
