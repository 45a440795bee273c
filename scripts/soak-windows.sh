#!/usr/bin/env bash
# Runs the Windows build of the soak under Wine, at the rate the program
# sustains and at an overload: a Wine prefix of its own in the build folder,
# on a private virtual X display, with Wine finding Qt and the compiler's
# runtime libraries.
# Usage: scripts/soak-windows.sh <build-dir> [readings]
set -euo pipefail
build=$(cd "$1" && pwd)
readings=${2:-1000000}

if [ -z "${MV_WINE_DISPLAY:-}" ]; then
    export MV_WINE_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$readings"
fi

. "$(dirname "$0")/wineprefix.sh"
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true' EXIT
soak=$build/bench/soak
WINEPATH=$(cat "$soak/winepath.txt")
export WINEPATH
export WINEQT_QPA_PLATFORM=windows
cd "$soak/layout"
# The sustained rate, 1000 readings a second, and an overload of 2000 a
# second: the 32-bit build under Wine records about 1200 a second here when
# offered more, and its rate must hold as the tables grow.
wine ./soak.exe "$readings" "$readings" 500 1000 </dev/null
