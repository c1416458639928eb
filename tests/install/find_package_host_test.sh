#!/usr/bin/env bash
# Builds the consumer host against the installed tree (TREE_DIR) through
# find_package(VantrelUpdate), as a project of its own with the MinGW
# toolchain, then runs it under Wine in the harness.
#   find_package_host_test.sh TREE_DIR OUT_DIR SOURCE_DIR HARNESS_DIR
set -euo pipefail
tree=$1 out=$2 source=$3 harness=$4
rm -rf "$out"
cmake -S "$source/tests/install/consumer" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_BUILD_TYPE=Release >"$out.configure.log" 2>&1 ||
    { cat "$out.configure.log"; exit 1; }
cmake --build "$out"
[ -f "$out/VantrelUpdate.dll" ] || { echo "FAILED: the imported target did not bring the DLL beside the host"; exit 1; }
"$source/tests/harness/wine-run.sh" "$harness" "$out/consumer_host.exe"
