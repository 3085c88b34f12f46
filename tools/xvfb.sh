# Sourced by the scripts that run the game under X: starts an Xvfb of its own and waits
# until it takes clients. The server picks a free display and says which (-displayfd), so
# nothing is guessed and nothing waits longer than the server needs. It keeps its state
# while no client is connected (-noreset): a pointer moved aside before the game starts
# stays there.
# Usage: start_xvfb [WIDTHxHEIGHTxDEPTH]   (sets DISPLAY and XVFB_PID; stop_xvfb ends it)
# Every wait below asks the server again and again and gives up after a bound; none of them
# sleeps for a guessed time.

start_xvfb() {
    local screen=${1:-1024x768x24}
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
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

# Waits (600 looks, 50 ms apart) for a visible window whose title is TITLE and, when given, whose size
# is WIDTHxHEIGHT and which stands still (the same place on two looks in a row: a window
# the program moves after it maps it is not yet where it is clicked). Prints its id.
# Usage: x_window TITLE [WIDTHxHEIGHT]
x_window() {
    local id found before= now
    for _ in $(seq 600); do
        found= now=
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true); do
            now=$(xdotool getwindowgeometry "$id" 2>/dev/null | tr -d '\n' || true)
            if [ -n "$now" ] && { [ -z "${2:-}" ] || [[ "$now" == *"Geometry: $2" ]]; }; then
                found=$id
                break
            fi
        done
        if [ -n "$found" ] && [ "$now" = "$before" ]; then
            echo "$found"
            return 0
        fi
        [ -n "$found" ] && before=$now || before=
        sleep 0.05
    done
    echo "no visible window \"$1\" ${2:-}" >&2
    return 1
}

# Waits (600 looks, 50 ms apart) until no visible window is titled TITLE.
x_gone() {
    for _ in $(seq 600); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ] && return 0
        sleep 0.05
    done
    echo "the window \"$1\" did not go" >&2
    return 1
}

# The position of a window as "X Y".
x_position() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y"
}

# A digest of what a window (or "root") shows, or a part of it (WIDTHxHEIGHT+X+Y).
# Usage: x_picture WINDOW [PART]
x_picture() {
    import -window "$1" ${2:+-crop "$2"} rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Waits (600 looks, 50 ms apart) until a window shows the same on two looks in a row;
# prints the digest. Usage: x_steady WINDOW [PART]
x_steady() {
    local last= now
    for _ in $(seq 600); do
        now=$(x_picture "$1" "${2:-}")
        if [ "$now" = "$last" ]; then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.05
    done
    echo "window $1 does not hold still" >&2
    return 1
}

# Waits (600 looks, 50 ms apart) until a window shows something other than the digest
# BEFORE, and holds it: the program has answered an input and finished painting.
# Usage: x_repainted WINDOW BEFORE [PART]
x_repainted() {
    local last=$2 now
    for _ in $(seq 600); do
        now=$(x_picture "$1" "${3:-}")
        if [ "$now" != "$2" ] && [ "$now" = "$last" ]; then
            return 0
        fi
        last=$now
        sleep 0.05
    done
    echo "window $1 did not change" >&2
    return 1
}

# Waits (600 looks, 50 ms apart) until a window shows the digest WANTED again.
# Usage: x_shows WINDOW WANTED [PART]
x_shows() {
    for _ in $(seq 600); do
        [ "$(x_picture "$1" "${3:-}")" = "$2" ] && return 0
        sleep 0.05
    done
    echo "window $1 did not come back to the look it had" >&2
    return 1
}
