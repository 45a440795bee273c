#!/usr/bin/env bash
# The archive as shipped: one folder named after the version, holding the
# release's files and nothing else; the program and its libraries find their
# libraries through $ORIGIN and the system only, never in the build tree; the
# folder's README.txt describes every file and names the Debian packages that
# the program's libraries come from.
set -euo pipefail
source "$(dirname "$0")/fixture.sh"

folder=$(unpack "$scratch/unpacked")
name=meterview-$MV_VERSION-linux-x86_64
[ "$(basename "$MV_ARCHIVE")" = "$name.tar.gz" ] || fail "archive named $(basename "$MV_ARCHIVE"), not $name.tar.gz"
[ "$(basename "$folder")" = "$name" ] || fail "the archive's folder is $(basename "$folder"), not $name"

# The file list.
expected=(70-meterview.rules Lib/libUartBridge.so Lib/libmeter.so README.txt
          "Software User Manual.pdf" install-desktop-entry.sh libSLABHIDtoUART.so meterview simctl
          icons/scalable/apps/com.quarvel.meterview.svg)
for pixels in $MV_ICON_PIXELS; do
    expected+=("icons/${pixels}x${pixels}/apps/com.quarvel.meterview.png")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$folder" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    || fail "the folder's files differ from the release's list (- expected, + found)"
for program in meterview simctl install-desktop-entry.sh; do
    [ -x "$folder/$program" ] || fail "$program is not executable"
done

# Each icon is a PNG of its folder's size.
for pixels in $MV_ICON_PIXELS; do
    png=$folder/icons/${pixels}x${pixels}/apps/com.quarvel.meterview.png
    read -r -a header < <(od -An -tu1 -w24 -N24 "$png")
    [ "${header[*]:0:4}" = "137 80 78 71" ] || fail "$png is no PNG"
    width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
    height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
    [ "$width" = "$pixels" ] && [ "$height" = "$pixels" ] || fail "$png is ${width}x${height}"
done

# RUNPATH, and where each library resolves.
build_dir=$(realpath "$MV_BUILD_DIR")
source_dir=$(realpath "$MV_SOURCE_DIR")
runtime_packages=()
mapfile -t elves < <(elf_files "$folder")
[ ${#elves[@]} -ge 4 ] || fail "only ${#elves[@]} ELF files in the folder"
for elf in "${elves[@]}"; do
    relative=${elf#"$folder"/}
    dynamic=$(readelf -d "$elf")
    if grep -q '(RPATH)' <<<"$dynamic"; then
        fail "$relative has an RPATH entry; only RUNPATH is wanted"
    fi
    runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    case $relative in
        Lib/*) wanted='$ORIGIN/..' ;;
        *) wanted='$ORIGIN' ;;
    esac
    [ "$runpath" = "$wanted" ] || fail "$relative has RUNPATH '$runpath', not '$wanted'"

    resolved=$(ldd "$elf") || fail "ldd failed on $relative"
    if grep -q 'not found' <<<"$resolved"; then
        fail "$relative: a library is not found: $(grep 'not found' <<<"$resolved")"
    fi
    while read -r library path; do
        real=$(realpath "$path")
        case $real in
            "$build_dir"/* | "$source_dir"/*) fail "$relative resolves $library into the build tree: $real" ;;
        esac
    done < <(sed -n 's/^[[:space:]]*\([^ ]*\) => \(\/[^ ]*\) .*/\1 \2/p' <<<"$resolved")

    # The package of each library that the file names itself.
    while read -r library; do
        path=$(sed -n "s|^[[:space:]]*$library => \(/[^ ]*\) .*|\1|p" <<<"$resolved")
        case $(realpath "$path") in
            "$folder"/*) continue ;;
        esac
        package=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null) \
            || fail "$relative: no Debian package holds $library ($path)"
        runtime_packages+=("${package%%:*}")
    done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
done

# README.txt: the version, every file of the folder, and an apt line naming
# exactly the packages found above, less the C and C++ run-time that every
# Debian system has.
readme=$folder/README.txt
head -1 "$readme" | grep -qF "meterview $MV_VERSION " || fail "README.txt's first line does not give version $MV_VERSION"
for entry in "$folder"/*; do
    grep -qF "$(basename "$entry")" "$readme" || fail "README.txt does not describe $(basename "$entry")"
done
named=$(sed -n 's/^ *sudo apt install //p' "$readme" | tr ' ' '\n' | sort -u)
needed=$(printf '%s\n' "${runtime_packages[@]}" | grep -vxE 'libc6|libstdc\+\+6|libgcc-s1' | sort -u)
diff -u <(echo "$needed") <(echo "$named") \
    || fail "README.txt's apt line differs from the packages the files need (- needed, + named)"
echo "The archive holds the release's $(printf '%s\n' "${expected[@]}" | wc -l) files; runtime packages: $(echo $named)"
