#!/usr/bin/env bash
# The part of the user's pass that needs a display (user_run.sh starts it
# under a virtual X server): meterview is started twice, first from the
# unpacked folder and then through the desktop entry's Exec line (by GLib's
# launcher, which reads the entry as desktops do). Each time the user presses
# Connect (the folder's simctl sees the simulated bridge opened), sees the
# simulated instrument's readings, presses Close, and options.xml is written
# beside the program, the only file it adds there.
# Usage: user_session.sh <unpacked folder> <desktop entry> [screenshot folder]
set -euo pipefail
folder=$1 entry=$2 shots=${3:-}
program=$folder/meterview

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# region <window> <x> <y> <w> <h>: a digest of that rectangle of the window.
region() {
    import -window "$1" -crop "$4x$5+$2+$3" rgb:- | md5sum
}

# wait_for <seconds> <command...>: polls the command until it succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# ended <pid>: the process is gone, or only a zombie is left of it.
ended() {
    local state
    state=$(ps -o stat= -p "$1") || return 0
    [[ $state == Z* ]]
}

# settled <window> <x> <y> <w> <h>: the region's digest once two looks at it,
# a moment apart, agree (the window has painted itself).
settled() {
    local before now
    now=$(region "$@")
    for _ in $(seq 50); do
        before=$now
        sleep 0.2
        now=$(region "$@")
        [ "$now" != "$before" ] || { echo "$now"; return 0; }
    done
    return 1
}

region_changed() { # <window> <digest before> <x> <y> <w> <h>
    [ "$(region "$1" "$3" "$4" "$5" "$6")" != "$2" ]
}

# The folder's simctl asks the simulated library inside the program.
simctl_status() { # <pid>
    "$folder/simctl" --pid "$1" status 2>&1
}

bridge_is() { # <pid> <open|closed>: the one simulated bridge is in that state
    simctl_status "$1" | grep -qE "^bridge [0-9]+ .*  $2, instrument"
}

user_pass() { # <how the program was started>
    local how=$1 window pid
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^HX402R v1\.00 $' | head -1) \
        || fail "$how: no meterview window appeared"
    pid=$(xdotool getwindowpid "$window")
    [ "$(readlink "/proc/$pid/exe")" = "$program" ] \
        || fail "$how: the window belongs to $(readlink "/proc/$pid/exe"), not $program"
    eval "$(xdotool getwindowgeometry --shell "$window")"

    # Places in the default layout (no options.xml): Connect at the toolbar's
    # left end, Close at its right end, and the body of the resistance table.
    local records
    records=$(settled "$window" 0 450 430 120) || fail "$how: the window never settled"
    bridge_is "$pid" closed || fail "$how: the simulated bridge is not there, closed: $(simctl_status "$pid")"
    xdotool mousemove --window "$window" 40 25 click 1
    wait_for 10 bridge_is "$pid" open \
        || fail "$how: Connect did not open the simulated bridge: $(simctl_status "$pid")"
    wait_for 15 region_changed "$window" "$records" 0 450 430 120 \
        || fail "$how: no reading of the simulated instrument reached the record table"
    [ -z "$shots" ] || import -window root "$shots/$how.png"

    xdotool mousemove --window "$window" $((WIDTH - 25)) 25 click 1
    wait_for 15 ended "$pid" || fail "$how: meterview did not end after Close"
}

options_written() { # <how>
    local elements
    [ -f "$folder/options.xml" ] || fail "$1: no options.xml beside the program after Close"
    elements=$(grep -o '^ *<[A-Za-z]*>' "$folder/options.xml" | tr -d ' <>' | tr '\n' ' ')
    [ "$elements" = "options Geometry State SamplePoints Infinite SampleRate SkipRepeat " ] \
        || fail "$1: options.xml holds $elements"
    diff <( (echo "$files_before"; echo options.xml) | LC_ALL=C sort) <(LC_ALL=C ls -A "$folder") \
        || fail "$1: the program changed the folder other than by options.xml"
    rm "$folder/options.xml"
}

cd "$HOME"
files_before=$(LC_ALL=C ls -A "$folder")

"$program" &
started=$!
user_pass program
status=0
wait "$started" || status=$?
[ $status = 0 ] || fail "meterview ended with status $status"
options_written program

gio launch "$entry" || fail "the desktop entry could not be launched"
user_pass desktop-entry
options_written desktop-entry
