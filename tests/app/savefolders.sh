#!/usr/bin/env bash
# Folders that a save cannot write, for the main window's Save Image tests:
# <dir>/full, a file system with no space left, and <dir>/readonly, a folder
# that cannot be written to. Each holds chart.jpg, an earlier image that a
# failed save must leave whole. The full file system is a small tmpfs, which
# only root can mount; without root there is no <dir>/full. Permissions do
# not stop root, so for root the read-only folder is a read-only tmpfs, for
# anyone else a folder without write permission.
# Usage: savefolders.sh setup|cleanup <dir>
set -euo pipefail
action=$1
dir=$2

remove() {
    local folder
    for folder in "$dir/full" "$dir/readonly"; do
        if mountpoint -q "$folder"; then
            umount "$folder"
        fi
    done
    if [ -d "$dir/readonly" ]; then
        chmod u+w "$dir/readonly"
    fi
    rm -rf "$dir"
}

earlier_image() {
    printf 'an earlier chart' >"$1/chart.jpg"
}

case "$action" in
setup)
    remove
    mkdir -p "$dir/readonly"
    if [ "$(id -u)" = 0 ]; then
        mkdir "$dir/full"
        mount -t tmpfs -o size=64k tmpfs "$dir/full"
        earlier_image "$dir/full"
        # Fills what is left; dd ends with an error once nothing is.
        dd if=/dev/zero of="$dir/full/filler" bs=4k 2>/dev/null || true
        mount -t tmpfs -o size=64k tmpfs "$dir/readonly"
        earlier_image "$dir/readonly"
        mount -o remount,ro "$dir/readonly"
    else
        earlier_image "$dir/readonly"
        chmod a-w "$dir/readonly"
    fi
    ;;
cleanup)
    remove
    ;;
*)
    echo "usage: savefolders.sh setup|cleanup <dir>" >&2
    exit 2
    ;;
esac
