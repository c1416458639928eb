#!/usr/bin/env bash
# Ends what setup.sh started in HARNESS_DIR: the update server, the X server
# and this prefix's wineserver (no other prefix is touched).
#   teardown.sh HARNESS_DIR
harness=$1
[ -d "$harness" ] || exit 0
for pidfile in "$harness/server.pid" "$harness/xvfb.pid"; do
    [ -f "$pidfile" ] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
done
if [ -d "$harness/prefix" ]; then
    WINEPREFIX=$harness/prefix wineserver -k 2>/dev/null || true
fi
exit 0
