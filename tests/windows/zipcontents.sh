#!/usr/bin/env bash
# The zip as shipped: one folder named after the version, holding the files
# of the folder the installer is built from, no more and no fewer; its
# README.txt, with Windows line ends, gives the version, names every file and
# folder beside it and tells what a user must know before the first start,
# and what Export (Excel, and the program's words without it) and the Manual
# button (a PDF viewer) need.
# Usage: zipcontents.sh <zip> <package folder> <version>
set -euo pipefail
zip=$1 package=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

name=$(basename "$package")
[ "$(basename "$zip")" = "$name.zip" ] || fail "the zip is named $(basename "$zip"), not $name.zip"
diff -u <(cd "$(dirname "$package")" && find "$name" -type f | sort) <(zipinfo -1 "$zip" | grep -v '/$' | sort) \
    || fail "the zip's files differ from the installer's (- installer, + zip)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" "$name/README.txt" -d "$scratch" || fail "the zip holds no $name/README.txt"
readme=$scratch/$name/README.txt
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has lines without a Windows line end"
text=$(tr -d '\r' <"$readme")
head -1 <<<"$text" | grep -qF "meterview $version " || fail "README.txt's first line does not give version $version"
for entry in "$package"/*; do
    grep -qF "$(basename "$entry")" <<<"$text" || fail "README.txt does not name $(basename "$entry")"
done
for topic in "administrator rights" "options.xml beside meterview.exe" SIMULATED "meterview-$version-win32.msi" \
        "in place of the simulated one" "in place of meter.dll" "Microsoft Excel, which must be installed" \
        "The datas is exported failed, your computer may not have installed excel." "needs a PDF viewer"; do
    grep -qF "$topic" <<<"$(tr '\n' ' ' <<<"$text" | tr -s ' ')" || fail "README.txt does not tell \"$topic\""
done
echo "$(zipinfo -1 "$zip" | grep -vc '/$') files in $name/, README.txt names each of them"
