# Sourced by the scripts that run the game under X: starts an Xvfb of its own and waits
# until it takes clients. The server picks a free display and says which (-displayfd), so
# nothing is guessed and nothing waits longer than the server needs.
# Usage: start_xvfb [WIDTHxHEIGHTxDEPTH]   (sets DISPLAY and XVFB_PID; stop_xvfb ends it)

start_xvfb() {
    local screen=${1:-1024x768x24}
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    if ! read -r -t 30 number <"$fifo"; then
        rm -f "$fifo"
        echo "Xvfb did not start" >&2
        return 1
    fi
    rm -f "$fifo"
    export DISPLAY=:$number
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    return 0
}
