#!/usr/bin/env bash
# Copies a Wine prefix that tests are running in: what a running program may
# make and delete while the copy is made is left out, so the copy never trips
# over a vanished file. Those are the temporary folders (the users' and
# Windows' own, copied empty) and the registry files' temporary copies that
# the wineserver writes beside them before it renames them.
# Usage: copyprefix.sh <prefix> <copy>
set -euo pipefail
from=$1
to=$2
mkdir -p "$to"
tar -C "$from" -cf - \
    --exclude='./drive_c/users/*/Temp/*' --exclude='./drive_c/windows/temp/*' --exclude='./reg*.tmp' . |
    tar -C "$to" -xf -
