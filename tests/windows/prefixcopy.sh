#!/usr/bin/env bash
# A copy of the test run's Wine prefix ($WINEPREFIX, made by
# scripts/test-windows.sh) for tests that need a prefix of their own: its own
# wineserver, kept alive until stop, and optionally another Windows version.
# Each further argument is copied into <prefix>/runs/: a folder as it is, a
# program into a folder of its name; tests run from there, so that they do not
# share files (options.xml) with the runs of the same test elsewhere.
# Usage: prefixcopy.sh start <prefix> [win7|win10|...|-] [folder|program...]
#        prefixcopy.sh stop <prefix>
set -euo pipefail
action=$1
prefix=$2
version=${3:-}
[ "$version" != - ] || version=
shift $(($# < 3 ? $# : 3))

# Ends the prefix's wineserver and removes the prefix with the folder its
# wineserver made in the temporary folder. Wine names that folder after the
# prefix folder's device and inode, so a copy's is never used again, and it
# keeps it (its lock file) after the server has ended. Debian's Wine makes it
# in a folder under $TMPDIR that the prefix's file "wineserver" names; Wine
# itself, in /tmp/.wine-<uid>.
remove_prefix() {
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    WINEPREFIX=$1 wineserver -w 2>/dev/null || true
    local base=/tmp/.wine-$(id -u)
    if [ -f "$1/wineserver" ]; then
        base=${TMPDIR:-/tmp}/$(cat "$1/wineserver")
    fi
    local server
    server=$base/$(printf 'server-%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")")
    rm -rf "$1"
    rm -rf "$server"
}

case "$action" in
start)
    source=${WINEPREFIX:?the test run sets WINEPREFIX}
    [ -f "$source/system.reg" ] || { echo "prefixcopy: no prefix at $source" >&2; exit 1; }
    [ ! -d "$prefix" ] || remove_prefix "$prefix"
    bash "$(dirname "$0")/../support/copyprefix.sh" "$source" "$prefix"
    mkdir -p "$prefix/runs"
    for item in "$@"; do
        if [ -d "$item" ]; then
            cp -a "$item" "$prefix/runs/"
        else
            name=$(basename "$item")
            mkdir -p "$prefix/runs/${name%.*}"
            cp -a "$item" "$prefix/runs/${name%.*}/"
        fi
    done
    export WINEPREFIX=$prefix
    # Every Wine process started here outlives this script; none may hold its
    # output open, or the test that runs it would not end.
    wineserver -p </dev/null >/dev/null 2>&1
    # A start that fails takes its wineserver down with it.
    trap 'wineserver -k 2>/dev/null || true' ERR
    # What scripts/test-windows.sh sets in its prefix may not have reached the
    # registry files yet when they were copied.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    if [ -n "$version" ]; then
        wine reg add 'HKCU\Software\Wine' /v Version /d "$version" /f </dev/null >/dev/null 2>&1
    fi
    wineboot </dev/null >/dev/null 2>&1
    wine cmd /c ver </dev/null >"$prefix/version.txt" 2>/dev/null
    reported=$(tr -d '\r' <"$prefix/version.txt" | grep -m1 .)
    echo "prefixcopy: $prefix: $reported"
    # The version the programs are told, as cmd's ver reads it.
    case "$version" in
    win7) expected=" 6.1." ;;
    win8) expected=" 6.2." ;;
    win81) expected=" 6.3." ;;
    win10) expected=" 10.0." ;;
    *) expected="" ;;
    esac
    if [ -n "$expected" ] && [[ "$reported" != *"$expected"* ]]; then
        echo "prefixcopy: the prefix reports \"$reported\", not Windows version${expected% }" >&2
        wineserver -k 2>/dev/null || true
        exit 1
    fi
    setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    ;;
stop)
    [ ! -d "$prefix" ] || remove_prefix "$prefix"
    ;;
*)
    echo "usage: $0 start <prefix> [version] | stop <prefix>" >&2
    exit 2
    ;;
esac
