#!/usr/bin/env bash
# Runs one program on an X server of its own (Xvfb, at 96 DPI, on a free
# display number it picks itself), whose one screen has the given size, and
# stops the server after it.
# Usage: xvfb-screen.sh <width>x<height> <program> [arguments...]
set -euo pipefail
size=$1
shift
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
done
[ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$fdfile") "$@"
