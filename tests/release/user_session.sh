#!/usr/bin/env bash
# The part of the user's pass that needs a display (user_run.sh starts it
# under a virtual X server): meterview is started twice, first from the
# unpacked folder and then through the desktop entry's Exec line (by GLib's
# launcher, which reads the entry as desktops do). Each time the user presses
# Connect (the folder's simctl sees the simulated bridge opened), sees the
# simulated instrument's readings in the record table (read off the screen by
# OCR, cell by cell), presses Close, and options.xml is written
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

# The body of the resistance table in the default layout (no options.xml).
table_region=(0 450 430 120)

# table_lines <window>: the rows the record table shows, read off the screen
# by OCR, one a line with the blanks taken out: "1 2026-12-30 ... 411.4 MΩ
# 505V Store" reads "12026-12-30...411.4MQ505VStore". Grid lines are paled
# away first, and only the characters that cells hold are read; tesseract's
# English model knows no "Ω" and reads it as Q.
table_lines() {
    import -window "$1" -crop "${table_region[2]}x${table_region[3]}+${table_region[0]}+${table_region[1]}" png:- \
        | convert png:- -colorspace Gray -resize 300% -threshold 55% png:- \
        | tesseract stdin stdout --psm 6 -c tessedit_char_whitelist=0123456789.:-VLiveStorkMGTQACD 2>/dev/null \
        | tr -d ' ' | sed 's/[^A-Za-z]*$//'
}

# rows_check <lines of table_lines>: looks at one view of the table. Each line
# that reads as a whole row (number, date with the time perhaps elided,
# value, unit, output voltage, type; or a voltage row) must be right: rows
# numbered one after another from 1 up, a stored reading dated the day before
# (the simulated instrument made them then), a live one today; otherwise
# wrong_row says why. Sets seen_store and seen_live for the rows seen right.
# A line that begins like a row but reads as no whole one (a blank or
# malformed cell, or OCR losing a glyph) is kept in partial_row; a row cut at
# the viewport's edge reads as nothing.
seen_store='' seen_live='' wrong_row='' partial_row=''
rows_check() {
    local date='(20[0-9]{2}-[01][0-9]-[0-3][0-9])' time='([0-9:]*\.\.\.|[0-2][0-9]:[0-5][0-9]:[0-5][0-9])?'
    local resistance="^([0-9]+)$date$time([0-9]+(\\.[0-9]+)?)([kMGT]?)[QO]([0-9]+)V(Live|Store)\$"
    local voltage="^([0-9]+)$date$time([0-9]+(\\.[0-9]+)?)V(AC|DC)\$"
    local today yesterday line number previous='' type day
    today=$(date +%F) yesterday=$(date -d yesterday +%F)
    while IFS= read -r line; do
        if [[ $line =~ $resistance ]]; then
            number=${BASH_REMATCH[1]} day=${BASH_REMATCH[2]} type=${BASH_REMATCH[8]}
            if [ "$type" = Store ]; then
                [ "$day" = "$yesterday" ] || { wrong_row="a stored reading dated $day, not $yesterday: $line"; return; }
                seen_store=$line
            else
                [ "$day" = "$today" ] || { wrong_row="a live reading dated $day, not $today: $line"; return; }
                seen_live=$line
            fi
        elif [[ $line =~ $voltage ]]; then
            number=${BASH_REMATCH[1]} day=${BASH_REMATCH[2]}
            [ "$day" = "$today" ] || { wrong_row="a voltage reading dated $day, not $today: $line"; return; }
        elif [[ $line =~ ^[0-9]+$date ]]; then
            partial_row=$line
            previous=''
            continue
        else
            continue
        fi
        [ "$number" -ge 1 ] || { wrong_row="row number $number: $line"; return; }
        [ -z "$previous" ] || [ "$number" -eq $((previous + 1)) ] \
            || { wrong_row="row $number follows row $previous: $line"; return; }
        previous=$number
    done <<<"$1"
}

# readings_shown <window>: the table has shown, right, a stored reading and a
# live one (then or in an earlier look), or a wrong row.
readings_shown() {
    rows_check "$(table_lines "$1")"
    [ -n "$wrong_row" ] || { [ -n "$seen_store" ] && [ -n "$seen_live" ]; }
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
    local lines
    settled "$window" "${table_region[@]}" >/dev/null || fail "$how: the window never settled"
    seen_store='' seen_live='' wrong_row='' partial_row=''
    lines=$(table_lines "$window")
    rows_check "$lines"
    [ -z "$seen_store$seen_live$wrong_row$partial_row" ] || fail "$how: the table shows rows before Connect:"$'\n'"$lines"
    bridge_is "$pid" closed || fail "$how: the simulated bridge is not there, closed: $(simctl_status "$pid")"
    xdotool mousemove --window "$window" 40 25 click 1
    wait_for 10 bridge_is "$pid" open \
        || fail "$how: Connect did not open the simulated bridge: $(simctl_status "$pid")"
    wait_for 15 readings_shown "$window" || true
    [ -z "$wrong_row" ] || fail "$how: the record table shows $wrong_row"
    if [ -z "$seen_store" ] || [ -z "$seen_live" ]; then
        lines=$(table_lines "$window")
        fail "$how: the record table showed no whole stored and live rows (stored: '$seen_store'," \
            "live: '$seen_live', last incomplete row: '$partial_row'); it reads:"$'\n'"$lines"
    fi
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
