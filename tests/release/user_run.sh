#!/usr/bin/env bash
# A user's pass through the archive, in a scratch home and a scratch folder
# whose name has a blank, a dollar and a percent sign in it (the desktop entry
# must quote them): unpack, install the desktop entry and icons, use the
# program started from the folder and through the entry's Exec line
# (user_session.sh, under a virtual X server), then remove the entry again.
# MV_SCREENSHOTS=<folder> keeps a screenshot of each run there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fixture.sh"

export HOME=$scratch/home
export XDG_RUNTIME_DIR=$scratch/runtime
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_DIRS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
folder=$(unpack "$scratch/Meter Tools \$1 100%")
app_id=com.quarvel.meterview
entry=$HOME/.local/share/applications/$app_id.desktop
hicolor=$HOME/.local/share/icons/hicolor

cd "$HOME"
"$folder/install-desktop-entry.sh" || fail "install-desktop-entry.sh failed"

# The entry: valid, pointing at this folder, with this release's version.
[ -f "$entry" ] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key TryExec)" = "$folder/meterview" ] || fail "TryExec is '$(key TryExec)'"
[ "$(key Icon)" = "$app_id" ] || fail "Icon is '$(key Icon)'"
[ "$(key X-Meterview-Version)" = "$MV_VERSION" ] || fail "the entry gives version '$(key X-Meterview-Version)'"
installed_icons=("$hicolor/scalable/apps/$app_id.svg")
for pixels in $MV_ICON_PIXELS; do
    installed_icons+=("$hicolor/${pixels}x${pixels}/apps/$app_id.png")
done
for icon in "${installed_icons[@]}"; do
    relative=${icon#"$hicolor"/}
    cmp -s "$icon" "$folder/icons/$relative" || fail "icon $relative not installed from the folder"
done

# Installing again (as after moving the folder) replaces the entry in place.
"$folder/install-desktop-entry.sh" >/dev/null
[ "$(ls "$HOME/.local/share/applications")" = "$app_id.desktop" ] || fail "a second install left more than the entry"

timeout 150 xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash "$here/user_session.sh" "$folder" "$entry" "${MV_SCREENSHOTS:-}" \
    || fail "the user's session failed"

"$folder/install-desktop-entry.sh" --remove || fail "install-desktop-entry.sh --remove failed"
[ ! -e "$entry" ] || fail "--remove left the desktop entry"
for icon in "${installed_icons[@]}"; do
    [ ! -e "$icon" ] || fail "--remove left the icon $icon"
done
left=$(find "$HOME/.local/share" -type f)
[ -z "$left" ] || fail "--remove left files behind: $left"
[ ! -e "$HOME/.local/share/icons" ] || fail "--remove left icon folders: $(find "$HOME/.local/share/icons")"

# Icon folders that hold another program's icon stay, with that icon.
some_size=$(set -- $MV_ICON_PIXELS; echo "${1}x${1}")
other_icon=$hicolor/$some_size/apps/org.example.other.png
mkdir -p "$(dirname "$other_icon")"
echo other > "$other_icon"
"$folder/install-desktop-entry.sh" >/dev/null || fail "install-desktop-entry.sh failed beside another icon"
"$folder/install-desktop-entry.sh" --remove >/dev/null || fail "install-desktop-entry.sh --remove failed beside another icon"
[ "$(cat "$other_icon" 2>/dev/null)" = other ] || fail "--remove took another program's icon"
folders=$(cd "$HOME/.local/share/icons" && find . -type d | sort | tr '\n' ' ')
[ "$folders" = ". ./hicolor ./hicolor/$some_size ./hicolor/$some_size/apps " ] \
    || fail "--remove left these icon folders beside another icon: $folders"
rm -r "$HOME/.local/share/icons"

status=0
"$folder/install-desktop-entry.sh" --bogus 2>/dev/null || status=$?
[ $status = 2 ] || fail "an unknown option gave status $status, not 2"
echo "The user's pass through $(basename "$MV_ARCHIVE") went through."
