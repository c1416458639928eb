#!/usr/bin/env bash
# Builds what the demo needs (the library with its launcher, the demo host,
# the harness's tools and the stand-in installer; not the tests) and runs
# the demo host through a whole manual check against a local update server:
# the update is found, the user's choice comes from the command line, the
# installer (a signed stand-in) is downloaded, verified and handed to the
# launcher, which runs it once the host has exited.
#   demo.sh [CHOICE]   0 update now (default), 1 install on next launch,
#                      2 remind me later, 3 skip this update
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
choice=${1:-0}
"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh" demo_programs

harness=$build/demo-harness
trap '"$root/tests/harness/teardown.sh" "$harness"' EXIT
"$root/tests/harness/setup.sh" "$harness" "$root" "$build/bin"
# shellcheck disable=SC1091
. "$harness/env"
to_windows() { printf 'Z:%s' "${1//\//\\}"; }

# The release on offer: the demo manifest, and its installer signed with the
# harness's test PKI (whose root the harness's prefix trusts).
bash "$root/tests/pki/sign-installers.sh" "$harness/pki" "$build/bin/fake_installer.exe" "$harness/installers" \
    >"$harness/sign.log" 2>&1
mkdir -p "$harness/server/dyn/demo" "$harness/markers"
cp "$harness/installers/signed.exe" "$harness/server/dyn/demo/setup.exe"
# The installer leaves a marker file in this folder when the launcher starts it.
export VT_FAKE_MARKER_DIR WINEDEBUG=-all VT_FAKE_HOLD_MS=0
VT_FAKE_MARKER_DIR=$(to_windows "$harness/markers")

host() {
    echo
    wine "$build/bin/demo_host.exe" "http://localhost:$VT_HTTP_PORT/f/demo/manifest.xml" 1.0.0 "$choice"
}
installer_ran() {
    for _ in $(seq 100); do
        if ls "$harness/markers"/*.txt >/dev/null 2>&1; then
            echo
            echo "The launcher ran the installer after the host had exited:"
            cat "$harness/markers"/*.txt
            return 0
        fi
        sleep 0.2
    done
    echo
    echo "No installer ran."
}

host
case $choice in
0) installer_ran ;;
1)
    echo
    echo "The next launch of the host:"
    host
    installer_ran
    ;;
esac
