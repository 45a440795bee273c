#!/usr/bin/env bash
# Runs the Windows build's tests under Wine with CTest: a Wine prefix of its
# own in the build folder, a private virtual X display, one wineserver kept
# alive for the whole run (each test then starts in a tenth of a second) and
# stopped at the end. CTest's summary is the last thing printed.
# Usage: scripts/test-windows.sh <build-dir> [ctest arguments...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift

# First on a display of its own: the script again, under xvfb-run.
if [ -z "${MV_WINE_DISPLAY:-}" ]; then
    export MV_WINE_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$build" "$@"
fi

. "$(dirname "$0")/wineprefix.sh"
wineserver -p
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
# Windows that no window manager manages: there is none on the virtual
# display, and Wine waits two seconds for it at each window that closes.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# Wine's service processes and its desktop process start here, not inside a
# test, whose output pipes they would otherwise hold open after it has ended.
wineboot </dev/null >/dev/null 2>&1
wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
cd "$build"
ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
