#!/usr/bin/env bash
# Runs one Windows test program in a copy of the test run's Wine prefix from
# which Wine's own fonts (Tahoma, Marlett and the rest of fonts-wine) are
# taken away, as in a prefix that nobody gave them: its text must still come
# out in an installed face.
# Usage: withoutwinefonts.sh <prefix> <program.exe>
set -euo pipefail
prefix=$1 program=$2
here=$(cd "$(dirname "$0")" && pwd)
# The fonts go before any Wine process runs in the copy (each reads the font
# folder when it starts), so from the source that prefixcopy.sh copies.
source=$prefix.source
rm -rf "$source"
# Other tests are running in that prefix: a copy that skips their temporary
# files.
bash "$here/../support/copyprefix.sh" "${WINEPREFIX:?the test run sets WINEPREFIX}" "$source"
for font in /usr/share/wine/fonts/*.ttf; do
    rm -f "$source/drive_c/windows/Fonts/$(basename "$font")"
done
WINEPREFIX=$source "$here/prefixcopy.sh" start "$prefix" - "$program"
rm -rf "$source"
trap '"$here/prefixcopy.sh" stop "$prefix"' EXIT
export WINEPREFIX=$prefix
name=$(basename "$program")
cd "$prefix/runs/${name%.*}"
wine "./$name"
