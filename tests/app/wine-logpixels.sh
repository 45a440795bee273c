#!/usr/bin/env bash
# Runs one Windows test program under Wine at a display DPI of its choosing:
# in a copy of the suite's Wine prefix (made once, kept in the build folder)
# with HKCU\Control Panel\Desktop\LogPixels set, with a wineserver of its
# own and on a virtual screen of its own, large enough for the window at
# 200 % (MV_SCREEN, width x height, sets another size). The suite's prefix
# and the tests in it are untouched; the runs that share the copy are
# serialised by CTest (RESOURCE_LOCK), each starting and ending its own
# wineserver, so each reads its own LogPixels.
# Usage: wine-logpixels.sh <dpi> <program.exe> [arguments...]
set -euo pipefail
dpi=$1
program=$2
shift 2
base=${WINEPREFIX:?run under scripts/test-windows.sh}

# First on a screen of its own: the script again, on a virtual X server.
if [ -z "${MV_LOGPIXELS_DISPLAY:-}" ]; then
    MV_LOGPIXELS_DISPLAY=1 exec bash "$(dirname "$0")/../support/xvfb.sh" -screen 0 "${MV_SCREEN:-2560x1600}x24" \
        -- "$0" "$dpi" "$program" "$@"
fi

# The copy is made once and then reused; made under another name and
# renamed, so an interrupted copy is never taken for a prefix. The suite's
# tests run in the prefix meanwhile.
prefix=$base-dpi
if [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix.new"
    bash "$(dirname "$0")/../support/copyprefix.sh" "$base" "$prefix.new"
    rm -rf "$prefix"
    mv "$prefix.new" "$prefix"
fi
export WINEPREFIX=$prefix
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
cd "$(dirname "$program")"
wine "$program" "$@"
