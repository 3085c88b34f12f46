# Sourced after tools/xvfb.sh by the scripts that run the game on Wayland: weston, with its
# X11 backend, inside the Xvfb already started, as a desktop with no panel, no screen lock
# and no on-screen keyboard, on a 1024x768 output of background #204060. Expects $work (a
# scratch folder) and a fail function. start_weston sets weston_pid and output (weston's X
# window, focused, the X pointer in its top-left corner, where weston's own pointer is left
# out of each look); the game then runs with XDG_RUNTIME_DIR=$work/runtime and
# WAYLAND_DISPLAY=quobble.
start_weston() {
    mkdir -p -m 700 "$work/runtime"
    cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
background-color=0xff204060
[input-method]
path=
INI
    XDG_RUNTIME_DIR=$work/runtime weston --backend=x11-backend.so --use-pixman --width=1024 \
        --height=768 --socket=quobble --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 200); do
        [ -S "$work/runtime/quobble" ] && break
        kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
        sleep 0.05
    done
    [ -S "$work/runtime/quobble" ] || fail "weston did not open its socket"
    output=
    for _ in $(seq 200); do
        output=$(xdotool search --class 'Weston Compositor' 2>/dev/null | head -1 || true)
        [ -n "$output" ] && break
        sleep 0.05
    done
    [ -n "$output" ] || fail "weston's window did not show"
    xdotool windowfocus --sync "$output" 2>/dev/null || true
    # (the X server starts with its pointer in the middle of the screen)
    xdotool mousemove --sync 0 0 2>/dev/null || true
}
