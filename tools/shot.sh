#!/usr/bin/env bash
# Starts a program under a private Xvfb display, waits for its first window, optionally
# plays xdotool steps (each followed by a wait until the screen holds still), and saves a
# screenshot: tools/shot.sh OUT.png "COMMAND" [XDOTOOL-ARGS...]
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
out=$1; shift
command=$1; shift
source "$(dirname "$0")/xvfb.sh"
start_xvfb
app=
trap 'kill $app 2>/dev/null || true; stop_xvfb' EXIT
$command >/dev/null 2>&1 &
app=$!
x_window '.*' >/dev/null
x_steady root >/dev/null
for step in "$@"; do
    xdotool $step
    x_steady root >/dev/null
done
import -window root "$out"
