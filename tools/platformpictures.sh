#!/usr/bin/env bash
# Pictures of the game on X11 and on Wayland, side by side: the start window, a game with
# the advice tip, and the winner message. X11 is a private Xvfb of its own with no window
# manager; Wayland is weston with its X11 backend inside another one, the game given
# WAYLAND_DISPLAY and no DISPLAY. Both are driven by the same keys (xdotool) and looked at
# the same way (the whole 1024 x 768 screen): the real game opens a game for one person
# and asks for the advice after a throw; the development entry, with four persons in round
# 13 and only "Chance" open, writes the four Chance cells and so reaches the winner message.
# Writes into OUT: x11-start.png, x11-tip.png, x11-winner.png, the same with "wayland-",
# and start.png, tip.png, winner.png with X11 on the left and Wayland on the right; prints
# where each window stood.
# Needs xvfb, weston, qt6-wayland, xdotool and imagemagick.
# Usage: tools/platformpictures.sh GAME-BINARY PREVIEW-BINARY OUT
set -euo pipefail
game=$(realpath "$1")
preview=$(realpath "$2")
out=$3
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
weston_pid= pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "platformpictures ($platform): $*"
    cat "$work/game.log" 2>/dev/null || true
    exit 1
}

source "$(dirname "$0")/screenlook.sh"
source "$(dirname "$0")/weston.sh"
# Waits until the screen holds still with windows of SIZE standing alone on it; sets AT_X
# and AT_Y to their top-left. On X the server says where the window is (some of its edge
# is as dark as the root).
shows() {
    local id
    if [ "$platform" = x11 ]; then
        id=$(x_window Quobble "$1") || fail "no window of $1"
        read -r AT_X AT_Y < <(x_position "$id")
        x_steady root >/dev/null
        look "$2" >/dev/null
        return 0
    fi
    alone "$@"
}
# On X without a window manager the keys go to the window that has the focus: the newest
# visible one of the game's. On weston they go to weston's window, and weston passes them on.
keys() {
    if [ "$platform" = x11 ]; then
        local id
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
        [ -n "$id" ] && xdotool windowfocus --sync "$id" 2>/dev/null || true
    fi
    xdotool key --delay 80 "$@"
}
run() {
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "${launch[@]}" "$@" \
        >"$work/game.log" 2>&1 &
    pid=$!
}
ended() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

for platform in x11 wayland; do
    start_xvfb 1024x768x24
    if [ "$platform" = x11 ]; then
        background='#000000'
        launch=(env QT_QPA_PLATFORM=xcb)
    else
        background='#204060'
        start_weston
        launch=(env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=quobble)
    fi

    run "$game"
    shows 300x400 start
    echo "$platform: the start window at $AT_X,$AT_Y"
    cp "$work/start.png" "$out/$platform-start.png"
    keys Down Return # "Neues Spiel"
    changed start panel
    keys Return # its OK: Spieler 1 against three computer seats
    shows 521x429 game
    echo "$platform: the game window at $AT_X,$AT_Y"
    keys space # Würfeln
    changed game thrown
    keys question # the advice
    changed thrown tip
    cp "$work/tip.png" "$out/$platform-tip.png"
    ended

    run "$preview" --people --near-end
    shows 521x429 preview
    echo "$platform: the development entry's game window at $AT_X,$AT_Y"
    last=preview
    for seat in 1 2 3 4; do
        keys space # Würfeln
        changed "$last" "thrown$seat"
        keys Down Return # the one open cell: Chance
        [ "$seat" = 4 ] && break
        changed "thrown$seat" "written$seat"
        last=written$seat
    done
    # The last write brings the winner message: on X over the game window, on weston
    # wherever weston puts it.
    if [ "$platform" = x11 ]; then
        x_window Confirm >/dev/null || fail "no winner message"
        x_steady root >/dev/null
        look winner >/dev/null
    else
        for _ in $(seq 400); do
            box=$(look winner)
            [ "$box" != "521x429+$AT_X+$AT_Y" ] && [ "$box" = "${last_box:-}" ] && break
            last_box=$box
            sleep 0.05
        done
        [ "$box" = "${last_box:-}" ] || fail "no winner message"
    fi
    cp "$work/winner.png" "$out/$platform-winner.png"
    ended

    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    weston_pid=
    stop_xvfb
done

for picture in start tip winner; do
    convert "$out/x11-$picture.png" "$out/wayland-$picture.png" -bordercolor white -border 4 \
        +append "$out/$picture.png"
done
echo "the pictures are in $out"
