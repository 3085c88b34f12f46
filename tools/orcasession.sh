#!/usr/bin/env bash
# What a real screen reader (Orca) speaks of a game: the game under Xvfb with its
# accessibility bridge on, Orca with a debug file that logs each utterance ("SPEECH
# OUTPUT: ..."), inside a private D-Bus session (the accessibility bus of at-spi2-core
# starts in it on demand), the game played by keys (xdotool).
#  1. The program from its start window: seat 1 a person, seats 2 to 4 the computer. Seat
#     1 throws (Space), selects a cell (Down) and writes it (Return); the three computer
#     seats play their turns. Orca must speak, in this order: seat 1's throw, the selected
#     cell, seat 1's write, and for each computer seat its throw and its write; the holds
#     of the computer seats that Orca spoke are counted.
#  2. The development entry near the end of a game (only Chance open): seat 1 throws and
#     writes, the computer seats write theirs, and Orca must speak the winner.
#  3. Over the kept records of tests/sim/stats: A opens the analysis, Down selects the next
#     decision, V turns to the history, Down selects the next person. Orca must speak the
#     game's title, a seat's summary, the first and the second decision, the history's page
#     and its first and second person.
# The figures printed: what Orca spoke of the computer turns and how often its log says
# that the game "appears to be hung" (the game answers no question while it is busy).
# Needs xvfb, xdotool, dbus, at-spi2-core and orca (with
# speech-dispatcher, which it starts; that one is ended here by its process id).
# Usage: tools/orcasession.sh GAME-BINARY PREVIEW-BINARY [KEEP-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${ORCASESSION_BUS:-}" ]; then
    exec dbus-run-session -- env ORCASESSION_BUS=1 "$0" "$@"
fi
game=$(realpath "$1")
preview=$(realpath "$2")
keep=${3:-}
source tools/xvfb.sh
start_xvfb
work=$(mktemp -d)
pids=()
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
speech_pid() {
    cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null || true
}
end_all() {
    local pid tries
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for ((tries = 0; tries < 50; tries++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
    pid=$(speech_pid)
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -f "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
}
cleanup() {
    end_all
    stop_xvfb
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp -r "$work"/run*/ "$keep"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/speech-dispatcher/modules"
chmod 700 "$XDG_RUNTIME_DIR"
# The synthesizer writes to a sink that takes everything at once: with no sound device its
# output blocks speech-dispatcher, Orca then waits on it, and speaks nothing more.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule "espeak-ng"
LogDir "$work"
EOF
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$XDG_CONFIG_HOME/speech-dispatcher/modules/"

# Waits until a pattern turns up in a file; false after the given seconds.
wait_for() {
    local file=$1 pattern=$2 seconds=$3
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        grep -q -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# Waits until Orca has caught up: its log has not grown for QUIET seconds (1 unless
# given; at most 120 s in all). A key pressed while it still works through a flood of
# events (a window being built) brings news that it drops. Orca writes its log in blocks,
# so what it spoke is read from the log only once it has ended.
settle() {
    local log=$1 quiet=${2:-1} size=-1 now end=$((SECONDS + 120)) still=0
    while ((SECONDS < end)); do
        now=$(stat -c %s "$log")
        if ((now == size)); then
            still=$((still + 1))
            ((still >= quiet)) && return 0
        else
            still=0
        fi
        size=$now
        sleep 1
    done
}

# Waits for a visible window of the game with that size; prints its id.
game_window() {
    local width=$1 height=$2 end=$((SECONDS + 20)) id
    while ((SECONDS < end)); do
        for id in $(xdotool search --onlyvisible --name '^Quobble$' 2>/dev/null); do
            if xdotool getwindowgeometry --shell "$id" 2>/dev/null |
                grep -qx "WIDTH=$width" &&
                xdotool getwindowgeometry --shell "$id" | grep -qx "HEIGHT=$height"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

key() {
    xdotool key --delay 150 "$@"
}

# Every sentence Orca spoke, one a line, in order; the role word of a notification goes.
spoken_sentences() {
    sed -n "s/^.*SPEECH OUTPUT: '\(.*\)'{.*$/\1/p" "$1" |
        sed 's/^notification //' | sed 's/\. /.\n/g'
}

# Whether the patterns occur in this order among the lines of a file (each after the one
# before); prints the first that does not.
in_order() {
    local file=$1
    shift
    PATTERNS=$(printf '%s\n' "$@") awk '
        BEGIN { n = split(ENVIRON["PATTERNS"], want, "\n"); at = 1 }
        at <= n && $0 ~ want[at] { at++ }
        END { if (at <= n) { print want[at]; exit 1 } }' "$file"
}

# Starts Orca for a run.
start_readers() {
    local run=$1
    LANG=C.UTF-8 orca --debug-file="$run/orca.log" >"$run/orca.out" 2>&1 &
    pids+=($!)
    wait_for "$run/orca.log" "SPEECH OUTPUT: 'Screen reader on.'" 30 || fail "Orca did not start"
}

# The game in this session (exec: the process id given back is the game's own).
play_env() {
    exec env XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${@:2}"
}

# --- 1. One turn of seat 1 and the three computer turns ---
run=$work/run1
mkdir -p "$run"
start_readers "$run"
play_env "$run" "$game" >"$run/game.out" 2>&1 &
pids+=($!)
start=$(game_window 300 400) || fail "no start window"
xdotool windowfocus --sync "$start"
settle "$run/orca.log"
key Down Return # "Neues Spiel"
settle "$run/orca.log"
key Return # "OK": seat 1 a person, the others the computer
board=$(game_window 521 429) || fail "no game window"
xdotool windowfocus --sync "$board"
settle "$run/orca.log"
key space
settle "$run/orca.log"
key Down
settle "$run/orca.log"
key Return
# Three computer turns, then seat 1 again: Orca waits on the game while a computer seat
# plays, and its log stands still meanwhile.
settle "$run/orca.log" 15
end_all

spoken_sentences "$run/orca.log" >"$run/spoken.txt"
patterns=("^Spieler 1 würfelt: " "^Spieler 1, .*: offen, jetzt " "^Spieler 1 trägt .* ein: ")
for seat in 2 3 4; do
    patterns+=("^Spieler $seat würfelt: " "^Spieler $seat trägt .* ein: ")
done
if ! missing=$(in_order "$run/spoken.txt" "${patterns[@]}"); then
    fail "Orca did not speak, in order: $missing"
fi
echo "what Orca spoke of the first round (sentences):"
sed -n '/^Spieler 1 würfelt: /,/^Runde 2: Spieler 1 ist am Zug/p' "$run/spoken.txt" | sed 's/^/  /'
echo "holds of the computer seats spoken: $(grep -c '^Spieler [234] hält' "$run/spoken.txt" || true)"
echo "Orca's log: \"appears to be hung\" $(grep -c 'appears to be hung' "$run/orca.log" || true) times"

# --- 2. The end of a short game: the winner ---
run=$work/run2
mkdir -p "$run"
start_readers "$run"
play_env "$run" "$preview" --near-end >"$run/game.out" 2>&1 &
pids+=($!)
board=$(game_window 521 429) || fail "no game window near the end"
xdotool windowfocus --sync "$board"
settle "$run/orca.log"
key space
settle "$run/orca.log"
key Down
settle "$run/orca.log"
key Return
# The computer seats write, and the winner's message stands (the session ends here).
timeout 120 xdotool search --sync --onlyvisible --name '^Confirm$' >/dev/null 2>&1 ||
    fail "no winner's message"
settle "$run/orca.log"
end_all
spoken_sentences "$run/orca.log" >"$run/spoken.txt"
if ! missing=$(in_order "$run/spoken.txt" "^Spieler 1 würfelt: " "^Spieler 1 trägt Chance ein: " \
    "^Spieler [1-4] hat mit [0-9]* Punkten das Spiel gewonnen\.$"); then
    fail "Orca did not speak near the end, in order: $missing"
fi
echo "the winner as Orca spoke it: $(grep -m1 "das Spiel gewonnen" "$run/spoken.txt" || true)"
echo "Orca's log near the end: \"appears to be hung\" $(grep -c 'appears to be hung' "$run/orca.log" || true) times"

# --- 3. The analysis and the history, opened by keys over kept records ---
run=$work/run3
mkdir -p "$run/data/Quobble/games"
cp tests/sim/stats/*.txt "$run/data/Quobble/games/"
start_readers "$run"
play_env "$run" "$game" >"$run/game.out" 2>&1 &
pids+=($!)
start=$(game_window 300 400) || fail "no start window for the analysis"
xdotool windowfocus --sync "$start"
settle "$run/orca.log"
key a # the analysis of the newest game
settle "$run/orca.log" 2
key Down # its second decision
settle "$run/orca.log"
key v # the history
settle "$run/orca.log" 2
key Down # its second person
settle "$run/orca.log"
end_all
spoken_sentences "$run/orca.log" >"$run/spoken.txt"
if ! missing=$(in_order "$run/spoken.txt" "^Analyse frame" "^Spiel vom .* \\(1 von [0-9]*\\)\\.$" \
    "^Anna: " "^Anna, Runde 1, 1\\.$" "^Anna, Runde 1, 2\\.$" "^Verlauf panel" \
    "^Anna: 3 Spiele, " "^Anna  \\(Leerzeichen am Ende\\): 1 Spiel, "); then
    fail "Orca did not speak the analysis and the history, in order: $missing"
fi
echo "what Orca spoke of the analysis and the history (sentences):"
sed -n '/^Analyse frame/,$p' "$run/spoken.txt" | cut -c1-160 | sed 's/^/  /'

if ((failures)); then
    echo "$failures checks failed"
    exit 1
fi
echo "Orca spoke the person's throw and write, the computer's turns and the winner"
