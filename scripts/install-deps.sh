#!/usr/bin/env bash
# Installs the Debian packages of a package set when any is missing.
# Usage: scripts/install-deps.sh run|test|bench|ci|windows|release
set -euo pipefail

run_packages=(build-essential cmake qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
              libxlsxwriter-dev libudev-dev libxcb1-dev xvfb xauth)
test_packages=(python3-openpyxl libreoffice-calc-nogui xdotool)
bench_packages=(libbenchmark-dev libqcustomplot-dev libqt5charts5-dev python3-xlsxwriter)
# Sanitizer and fuzz builds (clang, libFuzzer) and the Windows syntax check.
ci_packages=(clang libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
# The 32-bit Windows build: mingw-w64 (posix threads), Qt's source through a
# deb-src entry (dpkg-dev unpacks it), Wine with its 32-bit half and its own
# fonts (only recommended by Wine) for the tests, wixl for the installer and
# msitools (msiinfo) to look into one.
windows_packages=(gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
                  mingw-w64-i686-dev dpkg-dev zip wine wine32:i386 fonts-wine wixl msitools)
# The release tests: entry validation, GLib's launcher, the virtual display's
# mouse and screenshots, the OCR that reads the table off the screen, the udev
# rule.
release_packages=(desktop-file-utils libglib2.0-bin xdotool imagemagick tesseract-ocr udev procps)

wanted=("${run_packages[@]}")
case "${1:-run}" in
    run) ;;
    test) wanted+=("${test_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
    ci) wanted+=("${test_packages[@]}" "${ci_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    release) wanted+=("${release_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench|ci|windows|release" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The Windows set needs i386 packages and the source of Debian's Qt.
if [ "${1:-run}" = windows ]; then
    sources=/etc/apt/sources.list.d/meterview-deb-src.sources
    refresh=0
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo_cmd[@]}" dpkg --add-architecture i386
        refresh=1
    fi
    if [ ! -f "$sources" ]; then
        printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
            'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' \
            | "${sudo_cmd[@]}" tee "$sources" >/dev/null
        refresh=1
    fi
    [ $refresh -eq 0 ] || "${sudo_cmd[@]}" apt-get update -q
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
