#!/usr/bin/env bash
# Brings up what the tests run against, in HARNESS_DIR: a fresh Wine prefix
# with a persistent wineserver, an X display of our own, the test PKI with
# its root trusted inside the prefix only, the local update server, and the
# real peers beside it (peers.sh: a proxy and a web server).
# Writes HARNESS_DIR/env, which wine-run.sh reads for every test, and
# HARNESS_DIR/persistent-server (that server's process id, lock and folder),
# by which wine-run.sh and teardown.sh know whether it is still the one
# serving the prefix. When a step fails, it says which, and shows the end
# of the logs.
#   setup.sh HARNESS_DIR SOURCE_DIR BIN_DIR
set -Eeuo pipefail
harness=$(realpath -m "$1") source=$2 bin=$3
# shellcheck source=persistent-server.sh
. "$source/tests/harness/persistent-server.sh"

# Each step is said as it starts, so that a time-out shows where it was.
say_step() {
    step=$1
    echo "harness: $step"
}
say_step "removing the last run's harness"
show_logs() {
    for log in "$harness"/*.log; do
        [ -s "$log" ] || continue
        echo "--- the end of $log:"
        tail -n 15 "$log"
    done
}
trap 'echo "harness_up failed while $step (line $LINENO: $BASH_COMMAND)" >&2; show_logs >&2' ERR
fail() {
    trap - ERR
    echo "harness_up failed while $step: $*" >&2
    show_logs >&2
    exit 1
}
# wait_for SECONDS CHECK...: runs CHECK until it succeeds; fails the setup
# when SECONDS pass first. Each bound is a failure's time-out, long enough
# for a busy machine, where a start takes many times its idle time.
wait_for() {
    local seconds=$1 end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "nothing after $seconds s"
        sleep 0.1
    done
}
alive() { kill -0 "$(cat "$1")" 2>/dev/null; }

"$source/tests/harness/teardown.sh" "$harness" || true
rm -rf "$harness"
mkdir -p "$harness"
cd "$harness"

export WINEPREFIX=$harness/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TZ=UTC

# An X display nobody else uses: the server picks a free number itself and
# tells it once it accepts connections, so two harnesses starting at the same
# time never share one.
say_step "starting the X server"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$harness/xvfb.log" 2>&1 3>"$harness/display" &
echo $! >"$harness/xvfb.pid"
display_told() {
    grep -q '[0-9]' "$harness/display" || { alive "$harness/xvfb.pid" || fail "Xvfb ended"; false; }
}
wait_for 60 display_told
export DISPLAY=:$(tr -dc 0-9 <"$harness/display")

say_step "creating the prefix (wineboot -i)"
wineboot -i </dev/null >"$harness/wineboot.log" 2>&1
# A busy machine sometimes loses a registry write: each one is made until it
# reads back.
#   until_read_back WRITE CHECK [ARGUMENTS...]  (two commands given as
#   functions, each called with the ARGUMENTS)
until_read_back() {
    local write=$1 check=$2
    shift 2
    for _ in $(seq 10); do
        "$write" "$@" </dev/null >>"$harness/registry.log" 2>&1 || true
        "$check" "$@" </dev/null >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}
# KEY NAME TYPE DATA, for until_read_back.
write_value() { wine reg add "$1" /v "$2" /t "$3" /d "$4" /f; }
value_there() { wine reg query "$1" /v "$2" | grep -q "$2"; }

# Unmanaged, undecorated windows (a managed one costs about 2 s at every
# close and takes the focus its own way).
for value in Managed Decorated; do
    say_step "setting the X11 driver's $value"
    until_read_back write_value value_there 'HKCU\Software\Wine\X11 Driver' "$value" REG_SZ N ||
        fail "the value never read back"
done
# A program that crashes ends at once, with its backtrace and its modules on
# its own output: winedbg would otherwise show its crash dialog on our
# display and wait for a click that never comes, until the test's time-out.
say_step "turning winedbg's crash dialog off"
until_read_back write_value value_there 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0 ||
    fail "the value never read back"

say_step "making the test PKI"
bash "$source/tests/pki/make-test-pki.sh" "$harness/pki" >"$harness/pki.log" 2>&1
# The test root, trusted in this prefix only.
say_step "trusting the test root"
thumbprint=$(openssl x509 -inform DER -in "$harness/pki/ca.der" -noout -fingerprint -sha1 |
             sed 's/.*=//; s/://g' | tr a-f A-F)
root_key="HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumbprint"
trust_root() { wine "$bin/trust_root.exe" "$harness/pki/ca.der"; }
root_trusted() { wine reg query "$root_key"; }
until_read_back trust_root root_trusted || fail "the root never read back"

# Everything the tests need of the registry is on disk before the persistent
# server starts: should a server ever be started anew meanwhile, it reads
# the same registry.
say_step "starting the persistent wineserver"
wineserver -w </dev/null >/dev/null 2>&1
# Its own messages go to a log of the harness, and should it crash it
# leaves a core in its folder (teardown.sh reports both).
(ulimit -c unlimited 2>/dev/null || true; exec wineserver -p) </dev/null >"$harness/wineserver.log" 2>&1
# The server is the process that holds the lock in its folder. The folder
# is named after the prefix's device and inode, under a root that depends on
# how Wine was built: Debian's keeps it under /run/user/UID/wine where that
# exists, otherwise under a folder of TMPDIR named in PREFIX/wineserver;
# Wine's own under /tmp/.wine-UID.
server_id=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_dir=
for root in "/run/user/$(id -u)/wine" "${TMPDIR:-/tmp}/$(cat "$WINEPREFIX/wineserver" 2>/dev/null)" \
    "/tmp/.wine-$(id -u)"; do
    [ -e "$root/$server_id/lock" ] && { server_dir=$root/$server_id; break; }
done
[ -n "$server_dir" ] || fail "its folder ($server_id) is nowhere"
lock_inode=$(stat -c %i "$server_dir/lock")
server_pid=$(lock_holder "$lock_inode")
[ -n "$server_pid" ] || fail "no process holds $server_dir/lock"
echo "$server_pid $lock_inode $server_dir" >"$harness/persistent-server"

# The desktop process, started here so that no test's output is held by it.
say_step "starting the Wine desktop"
to_windows() { printf 'Z:%s' "${1//\//\\}"; }
wine "$bin/keep_desktop.exe" "$(to_windows "$harness/desktop.ready")" </dev/null >/dev/null 2>&1 &
wait_for 120 test -e "$harness/desktop.ready"

# The tests create COM objects (msxml3's DOMDocument first): a prefix
# without the classes wineboot registers would fail them all with
# 0x80040154. teardown.sh looks again at the end of the run.
say_step "checking the prefix's COM classes"
wine reg query "$dom_document" </dev/null >/dev/null 2>&1 || fail "$dom_document is missing"

say_step "starting the update server"
mkdir -p "$harness/server"
python3 "$source/tests/server/update_server.py" --state "$harness/server" \
    --fixtures "$source/tests/fixtures" --pki "$harness/pki" </dev/null >"$harness/server.log" 2>&1 &
echo $! >"$harness/server.pid"
server_ready() { test -e "$harness/server/ready" || { alive "$harness/server.pid" || fail "it ended"; false; }; }
wait_for 60 server_ready

say_step "starting the real peers"
bash "$source/tests/harness/peers.sh" "$harness"

{
    echo "export WINEPREFIX='$WINEPREFIX' WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' TZ=UTC"
    echo "export DISPLAY='$DISPLAY'"
    sed 's/^/export /' "$harness/server/ports.env"
    sed 's/^/export /' "$harness/peers/ports.env"
    echo "export VT_PEERS_DIR='$(to_windows "$harness/peers")'"
    echo "export VT_STATE_DIR='$(to_windows "$harness/server")'"
    echo "export VT_PKI_DIR='$(to_windows "$harness/pki")'"
    echo "export VT_FIXTURES_DIR='$(to_windows "$source/tests/fixtures")'"
    echo "export VT_BIN_DIR='$(to_windows "$bin")'"
} >"$harness/env"
echo "harness up: prefix $WINEPREFIX, display $DISPLAY, wineserver $server_pid"
