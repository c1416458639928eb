#!/usr/bin/env bash
# Makes the release archive VantrelUpdate-VERSION-win32.zip in OUT_DIR
# (default: BUILD_DIR/package), VERSION read from the DLL's version
# resource. It holds what cmake --install puts in place (the DLL, both
# import libraries, the header, the CMake package configuration), the
# README and the dialogs' screenshots. Builds the DLL first, in BUILD_DIR
# (default: build/ in the checkout), unless PACKAGE_NO_BUILD is set (the
# suite's own test of it, which runs while other tests use that DLL).
# Prints the archive's path.
#   package.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$build/package}
if [ -n "${PACKAGE_NO_BUILD:-}" ]; then
    :
elif [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" -j "$(nproc)" --target VantrelUpdate >/dev/null
else
    "$root/scripts/install-deps.sh" >&2
    BUILD_DIR=$build "$root/scripts/build.sh" VantrelUpdate >/dev/null
fi

dll=$build/bin/VantrelUpdate.dll
version=$(i686-w64-mingw32-windres -i "$dll" -O rc |
          sed -n 's/^ *FILEVERSION \([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\) *$/\1.\2.\3.\4/p')
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "no single file version in the version resource of $dll" >&2
    exit 1
fi

name=VantrelUpdate-$version-win32
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/$name" >/dev/null
cp "$root/README.md" "$stage/$name/"
mkdir -p "$stage/$name/docs/screenshots"
cp "$root"/docs/screenshots/*.png "$stage/$name/docs/screenshots/"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"
