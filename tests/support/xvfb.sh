#!/usr/bin/env bash
# Runs a program on a virtual X server of its own, which picks a free display
# number itself, and ends the server with it, also when it is stopped itself.
# Usage: xvfb.sh [Xvfb options...] -- <program> [arguments...]
set -euo pipefail
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
done
[ $# -gt 1 ] || { echo "usage: xvfb.sh [Xvfb options...] -- <program> [arguments...]" >&2; exit 2; }
shift

fdfile=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp "${options[@]}" 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
program=
trap 'kill $program $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
trap 'exit 143' TERM INT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
done
[ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
# In the background, so that a signal to this script ends both at once.
DISPLAY=:$(head -n1 "$fdfile") "$@" &
program=$!
wait $program
