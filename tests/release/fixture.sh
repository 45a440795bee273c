# Shared by the release tests (sourced): the archive under test, a scratch
# folder removed at exit, and the unpacking every test starts from.
# The tests take their settings from the environment that CTest gives them:
# MV_ARCHIVE, MV_VERSION, MV_BUILD_DIR, MV_SOURCE_DIR, MV_ICON_PIXELS.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "${MV_ARCHIVE:-}" ] || fail "no release archive '${MV_ARCHIVE:-}': make release builds it"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# unpack <into>: unpacks the archive into the folder <into> and prints the path
# of the one folder it must hold.
unpack() {
    mkdir -p "$1"
    tar -xzf "$MV_ARCHIVE" -C "$1"
    local entries=("$1"/*)
    [ ${#entries[@]} -eq 1 ] && [ -d "${entries[0]}" ] \
        || fail "the archive holds more than one folder: ${entries[*]}"
    printf '%s\n' "${entries[0]}"
}

# elf_files <folder>: the ELF files in <folder>, one path a line.
elf_files() {
    local file
    find "$1" -type f | sort | while read -r file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && printf '%s\n' "$file"
    done
    return 0
}
