#!/usr/bin/env bash
# Cross-builds Qt's base module for 32-bit Windows (mingw-w64, posix threads)
# from Debian's own Qt source, once, into a cache folder outside the checkout.
# A later call finds the finished prefix and only prints it.
# Usage: scripts/build-qt-windows.sh        prints the Qt prefix on its last line
# The cache root is MV_CACHE_DIR, else $XDG_CACHE_HOME/meterview, else ~/.cache/meterview.
set -euo pipefail

triplet=i686-w64-mingw32
package=qtbase-opensource-src
gcc_version=$("$triplet-g++-posix" -dumpversion); gcc_version=${gcc_version%-posix}
source_version=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V | tail -1)
[ -n "$source_version" ] || { echo "build-qt-windows: no deb-src entry for $package (scripts/install-deps.sh windows)" >&2; exit 1; }

cache=${MV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/meterview}
key="qt-${source_version//[^A-Za-z0-9.]/_}-$triplet-posix-gcc$gcc_version"
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/$key.build
rm -rf "$work" "$prefix"
mkdir -p "$work"
log=$work/build.log
echo "build-qt-windows: building Qt $source_version for $triplet once into $prefix" >&2
echo "build-qt-windows: this takes about 30 CPU-minutes; the full log is $log" >&2

# Qt's mkspec calls ${CROSS_COMPILE}gcc and g++: point those names at the
# posix-thread compilers without touching the machine's alternatives.
tools=$work/tools
mkdir -p "$tools"
for tool in gcc g++ c++ cpp; do
    ln -s "$(command -v "$triplet-$tool-posix" || command -v "$triplet-$tool")" "$tools/$triplet-$tool"
done
export PATH=$tools:$PATH

(cd "$work" && apt-get source -q "$package" >>"$log" 2>&1) \
    || { echo "build-qt-windows: apt-get source failed, see $log" >&2; exit 1; }
src=$(find "$work" -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -1)

# Progress: one line a minute with the number of objects compiled so far.
progress() {
    local start=$SECONDS
    while sleep 60; do
        echo "build-qt-windows: $(( (SECONDS - start) / 60 )) min, $(find "$work/build" -name '*.o' 2>/dev/null | wc -l) objects" >&2
    done
}
progress &
progress_pid=$!
trap 'kill $progress_pid 2>/dev/null' EXIT

jobs=${JOBS:-$(nproc)}
mkdir -p "$work/build"
cd "$work/build"
echo "build-qt-windows: configure" >&2
MAKEFLAGS=-j$jobs "$src/configure" -prefix "$prefix" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet- \
    -release -shared -opensource -confirm-license -nomake examples -nomake tests \
    -opengl no -no-dbus -no-icu -no-openssl -qt-zlib -qt-libpng -qt-libjpeg \
    -qt-freetype -qt-pcre -qt-harfbuzz -no-direct2d \
    -no-feature-tabletevent -no-sql-sqlite >>"$log" 2>&1 \
    || { echo "build-qt-windows: configure failed, see $log" >&2; exit 1; }
echo "build-qt-windows: compile with $jobs jobs" >&2
make -j"$jobs" >>"$log" 2>&1 || { echo "build-qt-windows: make failed, see $log" >&2; exit 1; }
make install >>"$log" 2>&1 || { echo "build-qt-windows: make install failed, see $log" >&2; exit 1; }
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "build-qt-windows: done" >&2
echo "$prefix"
