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

# The process id of the prefix's running server, if one runs: the wineserver
# working in the prefix's server folder, named for the prefix's device and
# inode (Debian's Wine keeps that folder under a temporary one of its own).
# Where there are several, the first started: a client that cannot connect at
# once starts a server of its own, which finds the first one there and ends.
wine_server_pid() {
    local name proc comm folder stat found="" first=""
    name="server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")"
    for proc in /proc/[0-9]*; do
        # Builtins alone for each process: a look at every one costs no fork.
        { read -r comm <"$proc/comm"; } 2>/dev/null || continue
        [[ "$comm" == wineserver* ]] || continue
        folder="$(readlink "$proc/cwd" 2>/dev/null)" || continue
        [ "${folder##*/}" = "$name" ] || continue
        # The 22nd field of stat: when the process started.
        { read -r -a stat <"$proc/stat"; } 2>/dev/null || continue
        if [ -z "$first" ] || [ "${stat[21]}" -lt "$first" ]; then
            first="${stat[21]}"
            found="${proc#/proc/}"
        fi
    done
    [ -n "$found" ] && echo "$found"
}

# Watches SERVER (the prefix's, found before HOST starts) while process HOST
# runs, in the background beside it: should the server end first (a crash),
# every program of it waits for good, its threads on the dead server, so the
# host and every process whose environment holds MARK (NAME=VALUE: its
# workers, which Wine hands the environment on to) are ended rather than left
# to hang their caller. The caller, which outlives HOST, says why
# (report_wine_server_gone).
watch_wine_server() {
    local server="$1" host="$2" mark="$3"
    while kill -0 "$host" 2>/dev/null; do
        if ! process_alive "$server"; then
            kill -KILL "$host" 2>/dev/null || true
            end_marked_processes "$mark"
            return 0
        fi
        # Its own sleep holds none of the caller's output: the watcher,
        # ended with its host, leaves nothing behind that holds stderr.
        sleep 0.5 >/dev/null 2>&1
    done
}

# Ends every process whose environment holds MARK (NAME=VALUE). One grep
# reads every environment (NUL-separated entries), each thread's: a Wine
# process whose server has gone can be left with its first thread ended (its
# own environment then unreadable) and another waiting for good, the
# caller's stderr held open.
end_marked_processes() {
    local proc
    for proc in $(grep -lzxF -e "$1" /proc/[0-9]*/task/[0-9]*/environ 2>/dev/null); do
        proc="${proc#/proc/}"
        kill -KILL "${proc%%/*}" 2>/dev/null || true
    done
}

report_wine_server_gone() {
    echo "vantrel: Wine's server (process $1) ended while vantrel-host ran" \
        "(it crashed, or was ended): the program could never finish and is ended" >&2
}

# Whether process PID is there and has not ended (a zombie has).
process_alive() {
    local stat
    { read -r -a stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    [ "${stat[2]}" != Z ]
}
