#!/usr/bin/env bash
# Ends what setup.sh started in HARNESS_DIR: this prefix's wineserver (no
# other prefix is touched), then the update server, the real peers and the X
# server.
#   teardown.sh HARNESS_DIR
harness=$1
[ -d "$harness" ] || exit 0
if [ -d "$harness/prefix" ]; then
    WINEPREFIX=$harness/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$harness/prefix wineserver -w 2>/dev/null || true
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
