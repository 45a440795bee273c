#!/usr/bin/env bash
# Installs the Debian packages of a package set when any is missing.
# Usage: scripts/install-deps.sh run|test|bench|ci
set -euo pipefail

run_packages=(build-essential cmake qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
              libxlsxwriter-dev libudev-dev xvfb xauth)
test_packages=(python3-openpyxl libreoffice-calc-nogui)
bench_packages=(libbenchmark-dev libqcustomplot-dev libqt5charts5-dev python3-xlsxwriter)
# Sanitizer and fuzz builds (clang, libFuzzer) and the Windows syntax check.
ci_packages=(clang libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)

wanted=("${run_packages[@]}")
case "${1:-run}" in
    run) ;;
    test) wanted+=("${test_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
    ci) wanted+=("${test_packages[@]}" "${ci_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench|ci" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
