#!/usr/bin/env bash
# Runs every built fuzz target for a fixed time, starting from its seed corpus
# in fuzz/corpus/<name>/, with its dictionary fuzz/<name>.dict and the extra
# libFuzzer flags in fuzz/<name>.flags where there are such files. New inputs
# go to <build>/fuzz/corpus/<name>/, crash inputs to <build>/fuzz/artifacts/.
# Any crash, failed check, leak or time-out fails the run.
# Usage: scripts/fuzz.sh [build-dir] [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-60}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no fuzz targets in $build/fuzz" >&2; exit 1; }

mkdir -p "$build/fuzz/artifacts"
for target in "${targets[@]}"; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    corpus="$build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    extra=()
    [ -f "$root/fuzz/$name.dict" ] && extra+=(-dict="$root/fuzz/$name.dict")
    [ -f "$root/fuzz/$name.flags" ] && extra+=($(grep -v '^#' "$root/fuzz/$name.flags"))
    echo "fuzz: $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "${extra[@]}" \
        -artifact_prefix="$build/fuzz/artifacts/$name-" "$corpus" "$root/fuzz/corpus/$name" \
        2>"$build/fuzz/$name.log" || {
            tail -n 80 "$build/fuzz/$name.log"
            echo "fuzz: $name FAILED (log: $build/fuzz/$name.log)" >&2
            exit 1
        }
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz/$name.log" | sed "s/^/fuzz: $name /"
done
