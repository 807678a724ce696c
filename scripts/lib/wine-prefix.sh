# The build's Wine prefix: its environment and its preparation. Sourced after
# start.sh by the scripts that run Windows programs themselves:
#   wine_environment; prepare_wine_prefix
#
# The display the prefix's server was started for: "none", a display name
# (scripts/vantrel's warm server), or "session PID" while scripts/wine-session
# runs its own. A server keeps the display its session began with.
wine_server_record() {
    echo "$WINEPREFIX/.vantrel-server-display"
}

# Ends the prefix's server, if one runs, waits until it has gone, and records
# whose the next one is (the record's forms above).
end_wine_server_for() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    mkdir -p "$WINEPREFIX"
    echo "$1" >"$(wine_server_record)"
}

# Run once a server is started, before any program of the caller's: the first
# Wine program of a server starts Wine's own background programs, which take
# its standard handles with them and keep them open as long as the server
# lives (a pipe read to its end would never end). Here they get none.
prepare_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >/dev/null 2>&1 || true
    fi
    # Debian's Wine looks for its own fonts (package fonts-wine) outside the
    # folder the package fills: link them into the prefix, so that dialogs in
    # "MS Sans Serif" get that face and the metrics their templates assume.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        for font in /usr/share/wine/fonts/*; do
            [ -e "$fonts/${font##*/}" ] || ln -s "$font" "$fonts/"
        done
    fi
    # No window manager here: unmanaged windows spare Wine's 2 s wait per box.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    # The first program of a server that asks for the desktop's window starts
    # the desktop's own process (explorer.exe /desktop) and hands it its
    # stderr, which that process keeps as long as the server lives: a reader
    # of that program's output to its end would wait for good, and several
    # programs asking at once can each start one. Here it is started with no
    # one's handles, before any program of the caller's.
    wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
}
