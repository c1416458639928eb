#!/usr/bin/env bash
# Configures the build in BUILD_DIR (default: build/ in the checkout) and
# builds the targets given, or everything (the DLL, the launcher, the demo
# host and the tests) when none is given.
#   build.sh [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVANTREL_WERROR=ON >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
