#!/usr/bin/env bash
# Runs one test in a fresh temporary folder of its own, removed after it
# whatever its result, so that no file a run leaves behind (options.xml, the
# recording journal, a folder where a file belongs) reaches the next run. The
# folder is the test's working folder and holds its temporary folder: TMPDIR,
# or under Wine (WINEPREFIX set) Windows' TEMP and TMP, which Wine takes from
# WINETEMP and WINETMP; there TMPDIR stays, since Debian's Wine finds the
# prefix's running wineserver through a folder in it. With
# --layout, a copy of that layout folder (the test program with its Lib/ and
# the files beside it) is made in it, and every argument that names the
# layout folder or a file in it names the copy instead.
# Usage: freshfolder.sh [--layout <dir>] -- <command> [arguments...]
set -euo pipefail
layout=
if [ "${1:-}" = --layout ]; then
    layout=${2%/}
    shift 2
fi
[ "${1:-}" = -- ] && [ $# -gt 1 ] || { echo "usage: freshfolder.sh [--layout <dir>] -- <command> [arguments...]" >&2; exit 2; }
shift

fresh=$(mktemp -d "${TMPDIR:-/tmp}/meterview-test.XXXXXX")
program=
trap 'kill $program 2>/dev/null || true; wait $program 2>/dev/null || true; rm -rf "$fresh" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT
# Tests that drop root to another user still reach their folders.
chmod 755 "$fresh"
mkdir -m 1777 "$fresh/tmp"
if [ -n "${WINEPREFIX:-}" ]; then
    export WINETEMP=Z:$fresh/tmp WINETMP=Z:$fresh/tmp
else
    export TMPDIR=$fresh/tmp
fi

arguments=("$@")
if [ -n "$layout" ]; then
    copy=$fresh/$(basename "$layout")
    cp -a "$layout" "$copy"
    for i in "${!arguments[@]}"; do
        case "${arguments[$i]}" in
        "$layout" | "$layout"/*) arguments[$i]=$copy${arguments[$i]#"$layout"} ;;
        esac
    done
fi

cd "$fresh"
# In the background, so that a signal to this script ends the test too.
"${arguments[@]}" &
program=$!
wait $program && status=0 || status=$?
program=
exit $status
