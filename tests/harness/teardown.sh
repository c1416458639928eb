#!/usr/bin/env bash
# Ends what setup.sh started in HARNESS_DIR: this prefix's wineserver and the
# programs left in the prefix (no other prefix is touched), then the update
# server, the real peers and the X server. When the persistent wineserver
# had ended before (it crashed, or was killed), says so and keeps its core as
# HARNESS_DIR/wineserver.core; when the prefix lost its COM classes during
# the run, says that. What it says goes to HARNESS_DIR/teardown-report too,
# for scripts/test.sh.
#   teardown.sh HARNESS_DIR
harness=$(realpath -m "$1")
[ -d "$harness" ] || exit 0
prefix=$harness/prefix
# shellcheck source=persistent-server.sh
. "$(dirname "$0")/persistent-server.sh"
if [ -f "$harness/persistent-server" ]; then
    read -r server_pid _ server_dir <"$harness/persistent-server"
    if ! persistent_server_running "$harness"; then
        {
            echo "The harness's wineserver (process $server_pid) had ended before the teardown:" \
                 "the tests running then were cut off, and later ones refused."
            for core in "$server_dir/core.$server_pid" "$server_dir/core"; do
                [ -s "$core" ] || continue
                mv "$core" "$harness/wineserver.core"
                echo "It crashed; its core: $harness/wineserver.core (gdb /usr/lib/wine/wineserver32 CORE)."
                break
            done
            if [ -s "$harness/wineserver.log" ]; then
                echo "The end of its log:"
                tail -n 5 "$harness/wineserver.log"
            fi
        } | tee -a "$harness/teardown-report"
    elif ! WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all wine reg query "$dom_document" </dev/null >/dev/null 2>&1
    then
        echo "The prefix lost its COM classes during the run ($dom_document is gone)." |
            tee -a "$harness/teardown-report"
    fi
fi
if [ -d "$prefix" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    rm -f "$harness/persistent-server"
    # The programs of a server that crashed wait for it for good, and no
    # server can end them any more: they are known by their prefix (Wine's
    # own processes only) and ended here.
    for environ in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        case $(readlink "/proc/$pid/exe") in
            */wine | */wine-preloader | */wine64 | */wine64-preloader | */wineserver*) kill -9 "$pid" 2>/dev/null ;;
        esac
    done
fi
for pidfile in "$harness/server.pid" "$harness/peers/squid.run.pid" "$harness/peers/nginx.run.pid" \
    "$harness/xvfb.pid"; do
    [ -f "$pidfile" ] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
done
# The peers' folder under /tmp, when it had to live there (peers.sh).
if [ -L "$harness/peers" ]; then
    rm -rf "$(readlink -f "$harness/peers")"
    rm -f "$harness/peers"
fi
exit 0
