# Sourced with $build set by the scripts that run the Windows build under
# Wine: a 32-bit Wine prefix of its own in the build folder, with no prompts
# to install Mono or Gecko and no menu entries or file associations written
# into the user's desktop. A fresh prefix is made on first use, in a Wine
# session of its own that ends before anything runs in it: the services that
# session starts do not reach the COM local servers that a test registers.
# Later runs find the prefix. Every run gives it Wine's own fonts.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >"$build/wineprefix.log" 2>&1
    wineserver -w
fi
# Debian's Wine does not look for its own fonts (package fonts-wine: Tahoma,
# which the dialog and message font "MS Shell Dlg" maps to, and Marlett, the
# caption buttons' symbols) where Debian installs them; a prefix without
# them draws text in whatever host face comes first and its caption buttons
# as "0 1". In the prefix's font folder Wine finds them.
cp -u /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
