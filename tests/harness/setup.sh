#!/usr/bin/env bash
# Brings up what the tests run against, in HARNESS_DIR: a fresh Wine prefix
# with a persistent wineserver, an X display of our own, the test PKI with
# its root trusted inside the prefix only, the local update server, and the
# real peers beside it (peers.sh: a proxy and a web server).
# Writes HARNESS_DIR/env, which wine-run.sh reads for every test.
#   setup.sh HARNESS_DIR SOURCE_DIR BIN_DIR
set -euo pipefail
harness=$1 source=$2 bin=$3

"$source/tests/harness/teardown.sh" "$harness" || true
rm -rf "$harness"
mkdir -p "$harness"
cd "$harness"

export WINEPREFIX=$harness/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TZ=UTC

# An X display nobody else uses: the server picks a free number itself and
# tells it once it accepts connections, so two harnesses starting at the same
# time never share one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$harness/xvfb.log" 2>&1 3>"$harness/display" &
echo $! >"$harness/xvfb.pid"
display=
for _ in $(seq 100); do
    n=$(tr -dc 0-9 <"$harness/display")
    [ -n "$n" ] && { display=":$n"; break; }
    kill -0 "$(cat "$harness/xvfb.pid")" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
export DISPLAY=$display

wineboot -i </dev/null >"$harness/wineboot.log" 2>&1
# A busy machine sometimes loses a registry write: each one is made until it
# reads back.
#   until_read_back WRITE CHECK  (two commands given as functions)
until_read_back() {
    for _ in $(seq 10); do
        "$1" </dev/null >>"$harness/registry.log" 2>&1 || true
        "$2" </dev/null >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}

# Unmanaged, undecorated windows (a managed one costs about 2 s at every
# close and takes the focus its own way).
x11_key='HKCU\Software\Wine\X11 Driver'
set_x11() { wine reg add "$x11_key" /v "$value" /t REG_SZ /d N /f; }
x11_set() { wine reg query "$x11_key" /v "$value" | grep -q "$value"; }
for value in Managed Decorated; do
    until_read_back set_x11 x11_set || { echo "could not set the X11 driver's $value" >&2; exit 1; }
done

bash "$source/tests/pki/make-test-pki.sh" "$harness/pki" >"$harness/pki.log" 2>&1
# The test root, trusted in this prefix only.
thumbprint=$(openssl x509 -inform DER -in "$harness/pki/ca.der" -noout -fingerprint -sha1 |
             sed 's/.*=//; s/://g' | tr a-f A-F)
root_key="HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumbprint"
trust_root() { wine "$bin/trust_root.exe" "$harness/pki/ca.der"; }
root_trusted() { wine reg query "$root_key"; }
until_read_back trust_root root_trusted ||
    { echo "could not trust the test root" >&2; cat "$harness/registry.log" >&2; exit 1; }

# Everything the tests need of the registry is on disk before the persistent
# server starts: should a server ever be started anew meanwhile, it reads
# the same registry.
wineserver -w </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1

# The desktop process, started here so that no test's output is held by it.
to_windows() { printf 'Z:%s' "${1//\//\\}"; }
wine "$bin/keep_desktop.exe" "$(to_windows "$harness/desktop.ready")" </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do
    [ -e "$harness/desktop.ready" ] && break
    sleep 0.1
done
[ -e "$harness/desktop.ready" ] || { echo "the Wine desktop did not come up" >&2; exit 1; }

mkdir -p "$harness/server"
python3 "$source/tests/server/update_server.py" --state "$harness/server" \
    --fixtures "$source/tests/fixtures" --pki "$harness/pki" </dev/null >"$harness/server.log" 2>&1 &
echo $! >"$harness/server.pid"
for _ in $(seq 100); do
    [ -e "$harness/server/ready" ] && break
    sleep 0.1
done
[ -e "$harness/server/ready" ] || { echo "update server did not start" >&2; cat "$harness/server.log" >&2; exit 1; }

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
echo "harness up: prefix $WINEPREFIX, display $DISPLAY"
