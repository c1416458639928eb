#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine in a prefix of their own, and
# prints how their costs grow.
#   scripts/bench.sh [entries]   (default 4000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wineboot -i </dev/null >/dev/null 2>&1
wine "$build/bin/skipped_versions_bench.exe" "${1:-4000}"
