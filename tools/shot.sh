#!/usr/bin/env bash
# Starts a program under a private Xvfb display, optionally plays xdotool steps, and saves
# a screenshot: tools/shot.sh OUT.png "COMMAND" [XDOTOOL-ARGS...]
set -euo pipefail
out=$1; shift
command=$1; shift
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 0.5
DISPLAY=$display $command >/dev/null 2>&1 &
app=$!
sleep 1.5
for step in "$@"; do
    DISPLAY=$display xdotool $step
    sleep 0.4
done
DISPLAY=$display import -window root "$out"
kill $app 2>/dev/null || true
