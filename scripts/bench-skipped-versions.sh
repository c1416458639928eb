#!/usr/bin/env bash
# Skipped-versions benchmark (not a test, not run in CI): how reading and
# adding grow with the store's entries, and how the one-pass read compares
# with one selection per index. Runs under Wine in a prefix of its own.
#   BUILD_DIR=... scripts/bench-skipped-versions.sh [entries]   (default 4000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wineboot -i </dev/null >/dev/null 2>&1
wine "$build/bin/bench_skipped_versions.exe" "${1:-4000}"
