#!/usr/bin/env bash
# meterview started without one of the runtime packages that README.txt names
# fails with the loader's message naming the missing library, not silently.
# Each package is taken away inside a private mount namespace: the system's
# library folder is replaced by a view of it without that package's libraries.
# Packages whose libraries only the plug-ins use are not tried: a plug-in that
# cannot load leaves the program without its interfaces, and then it ends
# silently by design.
set -euo pipefail
source "$(dirname "$0")/fixture.sh"

if unshare --mount --map-root-user true 2>/dev/null; then
    namespace=(unshare --mount --map-root-user)
elif unshare --mount true 2>/dev/null; then
    namespace=(unshare --mount)
else
    echo "No mount namespace to be had here (unshare --mount); skipped."
    exit 77
fi

folder=$(unpack "$scratch/unpacked")
program=$folder/meterview
libraries=$(ldd "$program")
library_dir=$(dirname "$(realpath "$(sed -n 's/^[[:space:]]*libQt5Core.so.5 => \(\/[^ ]*\) .*/\1/p' <<<"$libraries")")")

# hide_and_start <package>: starts the program with the package's libraries
# taken out of the library folder; prints the program's error output and its
# exit status.
hide_and_start() {
    # By the machine's architecture: a package also installed for another one
    # (libxcb1 for Wine's 32-bit half) is ambiguous by its name alone.
    "${namespace[@]}" bash -s "$library_dir" "$scratch/$1" "$program" \
        "$(dpkg -L "$1:$(dpkg --print-architecture)" | tr '\n' ' ')" <<'EOF'
set -eu
library_dir=$1 work=$2 program=$3 hidden=$4
mkdir -p "$work/original" "$work/view"
mount --bind "$library_dir" "$work/original"
ln -s "$work/original"/* "$work/view/"
for path in $hidden; do
    case $path in
        "$library_dir"/*) rm -f "$work/view/${path##*/}" ;;
    esac
done
mount --bind "$work/view" "$library_dir"
status=0
QT_QPA_PLATFORM=offscreen timeout 20 "$program" 2>&1 || status=$?
echo "exit status $status"
EOF
}

# The package of each library the program loads, asked of dpkg at once under
# the path the loader found and under its real path (merged /usr).
declare -A library_path package_of
while read -r library path; do
    library_path[$library]=$path
done < <(sed -n 's/^[[:space:]]*\([^ ]*\) => \(\/[^ ]*\) .*/\1 \2/p' <<<"$libraries")
while IFS= read -r line; do
    package_of[${line#*: }]=${line%%:*}
done < <(for path in "${library_path[@]}"; do echo "$path"; realpath "$path"; done | xargs dpkg -S 2>/dev/null | grep -v '^diversion' || true)

tried=0
for package in $(sed -n 's/^ *sudo apt install //p' "$folder/README.txt"); do
    package_libraries=()
    for library in "${!library_path[@]}"; do
        path=${library_path[$library]}
        if [ "${package_of[$path]:-}" = "$package" ] || [ "${package_of[$(realpath "$path")]:-}" = "$package" ]; then
            package_libraries+=("$library")
        fi
    done
    if [ ${#package_libraries[@]} -eq 0 ]; then
        echo "$package: only the plug-ins use it; not tried"
        continue
    fi
    output=$(hide_and_start "$package")
    grep -q "^exit status 127$" <<<"$output" || fail "without $package meterview did not fail to load: $output"
    grep -q "error while loading shared libraries" <<<"$output" || fail "without $package the loader said nothing: $output"
    named=0
    for library in "${package_libraries[@]}"; do
        grep -qF "$library: cannot open shared object file" <<<"$output" && named=1
    done
    [ $named = 1 ] || fail "without $package the loader's message names none of ${package_libraries[*]}: $output"
    echo "$package: $(head -1 <<<"$output")"
    tried=$((tried + 1))
done
[ $tried -ge 4 ] || fail "only $tried packages tried"
