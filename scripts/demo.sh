#!/usr/bin/env bash
# Builds the library and runs the demo host against a local update server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh"

harness=$build/demo-harness
trap '"$root/tests/harness/teardown.sh" "$harness"' EXIT
"$root/tests/harness/setup.sh" "$harness" "$root" "$build/bin"
# shellcheck disable=SC1091
. "$harness/env"
echo
wine "$build/bin/demo_host.exe" "http://localhost:$VT_HTTP_PORT/f/demo/manifest.xml" 1.0.0
