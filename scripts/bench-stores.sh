#!/usr/bin/env bash
# Store benchmark (not a test, not run in CI): what Stats_Add and
# Update_AddLostOfSkippedVersions cost with 1,000 and 10,000 entries stored,
# as ratios to their cost on an empty store, from one run (the machine is
# noisy: compare ratios, not times). Runs a small host
# (bench/bench_stores_host.cpp) under Wine in a prefix of its own.
#   BUILD_DIR=... scripts/bench-stores.sh [rounds]   (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wineboot -i </dev/null >/dev/null 2>&1
wine "$build/bin/bench_stores_host.exe" "${1:-21}" </dev/null | tr -d '\r'
