#!/usr/bin/env bash
# Syntax-checks every Windows-only source with the mingw-w64 cross compiler
# against the installed Qt headers: the *_win.cpp and *_com.cpp files, every
# source that includes a Windows SDK header itself or through its own header
# (the COM client of Excel), the program entry and the resource scripts
# with the version information's template (through windres). Any error fails the check.
# Usage: scripts/wincheck.sh [source-dir]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++}
windres=${MINGW_WINDRES:-x86_64-w64-mingw32-windres}
qt=$(qmake -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt5)
moc=$(qmake -query QT_INSTALL_BINS 2>/dev/null || echo /usr/lib/qt5/bin)/moc
command -v "$cxx" >/dev/null || { echo "wincheck: $cxx not found (scripts/install-deps.sh ci)" >&2; exit 1; }
[ -f "$qt/QtCore/qglobal.h" ] || { echo "wincheck: no Qt headers in $qt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

windows_headers='^#include <(windows|objbase|oleauto|oaidl|ole2|dbt|shellapi|wrl/client)\.h>'
sources=()
while IFS= read -r f; do sources+=("$f"); done < <(
    { find app plugins simulator \( -name '*_win.cpp' -o -name '*_com.cpp' \) -not -path '*/build*'
      grep -rlE --include='*.cpp' --include='*.h' "$windows_headers" app plugins simulator \
          | sed 's/\.h$/.cpp/' | while IFS= read -r f; do [ -f "$f" ] && echo "$f"; done; } | sort -u)
sources+=(app/main.cpp)
resources=()
while IFS= read -r f; do resources+=("$f"); done < <(
    find app plugins -name '*.rc' -not -path '*/build*' | sort)
# The version information's template, filled in as the build fills it in.
sed -e 's/@MV_RC_VERSION_COMMAS@/1,0,0,0/' -e 's/@MV_RC_FILE_TYPE@/VFT_APP/' -e 's/@[A-Z_]*@/x/g' \
    cmake/versioninfo.rc.in >"$work/versioninfo.rc"
resources+=("$work/versioninfo.rc")
# The build renders the program's icon file; a one-pixel stand-in here.
printf '\0\0\1\0\1\0\1\1\0\0\1\0\40\0\60\0\0\0\26\0\0\0' >"$work/meterview.ico"
printf '\50\0\0\0\1\0\0\0\2\0\0\0\1\0\40\0' >>"$work/meterview.ico"
head -c 32 /dev/zero >>"$work/meterview.ico"
[ ${#sources[@]} -gt 1 ] || { echo "wincheck: no Windows sources found" >&2; exit 1; }

# Qt's headers are system headers here so that only our own code must be free
# of warnings; Qt builds Windows code with UNICODE.
flags=(-std=c++17 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE
       -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -I"$work")
for module in "" QtCore QtGui QtWidgets; do flags+=(-isystem "$qt/$module"); done
while IFS= read -r dir; do flags+=(-I"$dir"); done < <(
    find interfaces app plugins simulator -name '*.h' -not -path '*/build*' -printf '%h\n' | sort -u)

failed=0
for source in "${sources[@]}"; do
    # A source that includes its own moc output gets it generated here.
    for mocfile in $(sed -n 's/^#include "\(.*\.moc\)"/\1/p' "$source"); do
        "$moc" -D_WIN32 -DWIN32 "$source" -o "$work/$mocfile"
    done
    if "$cxx" "${flags[@]}" "$source"; then
        echo "wincheck: ok      $source"
    else
        echo "wincheck: FAILED  $source"
        failed=1
    fi
done
for resource in "${resources[@]}"; do
    if command -v "$windres" >/dev/null; then
        if "$windres" -I "$(dirname "$resource")" -I "$work" "$resource" -o "$work/resource.o"; then
            echo "wincheck: ok      $resource"
        else
            echo "wincheck: FAILED  $resource"
            failed=1
        fi
    else
        echo "wincheck: skipped $resource ($windres not found)"
    fi
done
exit $failed
