# Sourced with $build set by the scripts that run the Windows build under
# Wine: a 32-bit Wine prefix of its own in the build folder, with no prompts
# to install Mono or Gecko and no menu entries or file associations written
# into the user's desktop. A fresh prefix is made on first use, in a Wine
# session of its own that ends before anything runs in it: the services that
# session starts do not reach the COM local servers that a test registers.
# Later runs find the prefix.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >"$build/wineprefix.log" 2>&1
    wineserver -w
fi
