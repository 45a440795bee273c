#!/usr/bin/env bash
# Starts the staged program; without a display it runs under a virtual X server.
set -euo pipefail
program="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running meterview under a virtual X server (xvfb-run)."
    # At 96 DPI, as Xorg reports it: Xvfb's own 100 would scale the window by 104 %.
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$program"
fi
exec "$program"
