#!/usr/bin/env bash
# Configures and builds everything (the DLL, the launcher, the demo host and
# the tests) into BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVANTREL_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
