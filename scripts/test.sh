#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh"
cd "$build"
if ctest --output-on-failure -j "$(nproc)"; then
    exit 0
fi
# Wine's server has been seen to vanish in the middle of a run on a busy
# machine, taking every test then under way with it. The tests that failed
# get one more run, in a harness brought up afresh; a test that fails for
# a reason of its own fails again.
echo "Running the failed tests once more in a fresh harness" >&2
ctest --output-on-failure -j "$(nproc)" --rerun-failed
