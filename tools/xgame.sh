# Sourced after tools/xvfb.sh by the scripts that drive the real game under X by keys
# (xdotool). Expects $game (the binary), $work (a scratch folder) and a fail function;
# start sets pid, config, data and startwin, newgame sets gamewin.

keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 40 "$@"
}

# Starts the game in a fresh home; sets pid, config and data.
start() {
    config=$work/$1/config data=$work/$1/data
    mkdir -p "$config" "$data"
    # A job of a script without job control starts with SIGINT ignored, and the game keeps
    # an ignored signal ignored: start it as a terminal would, with SIGINT at its default.
    XDG_CONFIG_HOME=$config XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb python3 -c \
        'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
        "$game" >"$work/$1.log" 2>&1 &
    pid=$!
    startwin=$(x_window Quobble 300x400) || { fail "$1: no start window"; return 1; }
}
# Opens the new-game panel by keys, makes seats 2-4 persons when asked, and starts.
newgame() {
    keys "$startwin" Down Return
    [ "$1" = persons ] && keys "$startwin" Tab space Tab Tab space Tab Tab space
    keys "$startwin" Return
    gamewin=$(x_window Quobble 521x429) || { fail "no game window"; return 1; }
}
