#!/usr/bin/env bash
# The installer as a user meets it, in a Wine prefix of its own: a silent
# install; the Start-menu shortcut; the installed program started from it,
# its window shown and closed, options.xml written beside it; an installer of
# a higher version, built here, replacing it in place and keeping options.xml
# and the recording journal a killed run left; the older installer refused; a
# silent uninstall, which leaves those two.
# Usage: msitest.sh <work dir> <installer> <package dir> <msiprobe.exe>
#                   <version> <higher version> <upgrade code> <wixlbuild arguments...>
set -euo pipefail
work=$1 msi=$2 package=$3 probe=$4 version=$5 higher=$6 upgrade_code=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }
# A Unix path as Windows sees it through Wine's Z: drive.
winpath() { local path=$1; echo "Z:${path//\//\\}"; }
# wine output ends lines with CR.
probe() { wine "$probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
msiexec() { wine msiexec "$@" </dev/null >/dev/null 2>&1; }

[ -f "$msi" ] || fail "no installer $msi (make windows builds it)"
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
"$here/prefixcopy.sh" start "$prefix"
trap '"$here/prefixcopy.sh" stop "$prefix"' EXIT
export WINEPREFIX=$prefix
installed="$prefix/drive_c/Program Files/meterview"
install_dir='C:\Program Files\meterview'
program="$install_dir\meterview.exe"
title="HX402R v1.00 "

step "an installer of version $higher"
higher_msi=$work/meterview-$higher-win32.msi
cmake -DVERSION="$higher" -DWORK_DIR="$work/wix" -DOUTPUT="$higher_msi" "$@" >"$work/wixl.log" 2>&1 \
    || { cat "$work/wixl.log"; fail "wixl could not build version $higher"; }

# Exactly one product of our upgrade code, of <version>, with its icon.
expect_product() {
    local products
    products=$(probe products "{$upgrade_code}")
    echo "$products"
    [ "$(printf '%s\n' "$products" | grep -c .)" -eq 1 ] || fail "not one installed product: $products"
    IFS=$'\t' read -r product_code found_version name icon display_icon <<<"$products"
    [ "$found_version" = "$1" ] || fail "installed version $found_version, expected $1"
    [ "$name" = meterview ] || fail "product name $name"
    [ "$icon" = icon ] || fail "the product has no icon for Apps & features"
    [ "${display_icon,,}" = "${program,,},0" ] || fail "the entry's DisplayIcon is $display_icon"
}
# The installed files are the package's, byte for byte, nothing missing and
# nothing else but options.xml and the journal.
checksums() { (cd "$1" && find . -type f ! -name options.xml ! -name recording.journal -print0 | sort -z | xargs -0 md5sum); }
expect_files() {
    diff <(checksums "$package") <(checksums "$installed") || fail "the installed files differ from the package"
}

step "silent install of $(basename "$msi")"
msiexec /i "$(winpath "$msi")" /qn /l*v "$(winpath "$work/install.log")" || fail "msiexec /i failed"
expect_files
[ ! -e "$installed/options.xml" ] || fail "an options.xml came with the package"
expect_product "$version"

step "the Start-menu shortcut"
shortcut=$(probe shortcut meterview.lnk) || fail "no meterview.lnk in the Start menu"
echo "$shortcut"
IFS=$'\t' read -r link target folder <<<"$shortcut"
[ "${target,,}" = "${program,,}" ] || fail "the shortcut points at $target"
# Folder properties of an installer end in a backslash.
folder=${folder%\\}
[ "${folder,,}" = "${install_dir,,}" ] || fail "the shortcut's working folder is $folder"

step "the program started from the shortcut"
probe start "$link" "$title" 90 | tee "$work/start.log" || true
grep -qx shown "$work/start.log" || fail "the window did not show"
grep -qx "ended with status 0" "$work/start.log" || fail "the program did not end cleanly"
[ -s "$installed/options.xml" ] || fail "closing the window wrote no options.xml in the install folder"
settings=$(md5sum <"$installed/options.xml")
[ ! -e "$installed/recording.journal" ] || fail "the program's clean end left its recording journal"
# A journal as a killed run leaves it beside the program (its rows do not
# matter to the installer).
printf 'meterview journal 1\n' >"$installed/recording.journal"
journal=$(md5sum <"$installed/recording.journal")

step "upgrade to $higher"
msiexec /i "$(winpath "$higher_msi")" /qn /l*v "$(winpath "$work/upgrade.log")" || fail "the upgrade failed"
expect_product "$higher"
expect_files
[ "$(md5sum <"$installed/options.xml")" = "$settings" ] || fail "the upgrade changed or removed options.xml"
[ "$(md5sum <"$installed/recording.journal")" = "$journal" ] || fail "the upgrade changed or removed the journal"
probe shortcut meterview.lnk >/dev/null || fail "the upgrade lost the shortcut"

step "the older installer is refused, with a message"
# With the basic interface, as a double click on the file gives; the message
# box is answered here.
refusal="A newer version of meterview is already installed."
wine msiexec /i "$(winpath "$msi")" /qb /l*v "$(winpath "$work/downgrade.log")" </dev/null >/dev/null 2>&1 &
installer=$!
probe message "$refusal" 60 | tee "$work/refusal.log" || true
status=0
wait $installer || status=$?
grep -qF "$refusal" "$work/refusal.log" || fail "no message box said: $refusal"
# A Unix exit status keeps the low 8 bits of Windows' 1603 (a fatal error).
[ "$status" -eq $((1603 % 256)) ] || fail "the refused install ended with status $status, not 1603 (a fatal error)"
expect_product "$higher"
expect_files

step "silent uninstall"
msiexec /x "$(winpath "$higher_msi")" /qn /l*v "$(winpath "$work/uninstall.log")" || fail "msiexec /x failed"
[ -z "$(probe products "{$upgrade_code}")" ] || fail "a product is still registered"
if probe shortcut meterview.lnk >/dev/null; then fail "the shortcut is still there"; fi
for key in "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code" \
           'HKLM\Software\Quarvel\meterview'; do
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "the uninstall left the registry key $key"; fi
done
left=$(cd "$installed" && find . -mindepth 1 | sort)
[ "$left" = "$(printf './options.xml\n./recording.journal')" ] || fail "the uninstall left: $left"
[ "$(md5sum <"$installed/options.xml")" = "$settings" ] || fail "the uninstall changed options.xml"
[ "$(md5sum <"$installed/recording.journal")" = "$journal" ] || fail "the uninstall changed the journal"
echo "installer: install, shortcut, start, upgrade to $higher, downgrade refused, uninstall: all as expected"
