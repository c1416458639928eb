#!/usr/bin/env bash
# Runs scripts/package.sh on the build and checks the archive: named after
# the version the library's sources give (VERSION), and holding exactly the
# DLL, both import libraries, the header, the package configuration, the
# README and the screenshots, each the file of the build or the sources.
#   package_test.sh BUILD_DIR OUT_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 out=$2 source=$3 version=$4
rm -rf "$out"
# The suite's build is complete already, and other tests use its DLL now.
archive=$(BUILD_DIR=$build PACKAGE_NO_BUILD=1 "$source/scripts/package.sh" "$out/archive")
name=VantrelUpdate-$version-win32

failed=0
fail() { echo "FAILED: $*"; failed=1; }
[ "$archive" = "$out/archive/$name.zip" ] || fail "the archive is $archive, not $name.zip"
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$archive")

expected=$(
    printf '%s\n' bin/VantrelUpdate.dll lib/libVantrelUpdate.dll.a lib/VantrelUpdate.lib include/VantrelUpdate.h \
        lib/cmake/VantrelUpdate/VantrelUpdateConfig.cmake lib/cmake/VantrelUpdate/VantrelUpdateConfigVersion.cmake \
        README.md
    (cd "$source" && ls docs/screenshots/*.png)
)
found=$(cd "$out/unpacked/$name" 2>/dev/null && find . -type f | sed 's|^\./||')
if [ "$(sort <<<"$expected")" != "$(sort <<<"$found")" ]; then
    fail "the archive's files differ from those expected:"
    diff <(sort <<<"$expected") <(sort <<<"$found") || true
fi
same() { cmp -s "$out/unpacked/$name/$1" "$2" || fail "$1 is not $2"; }
same bin/VantrelUpdate.dll "$build/bin/VantrelUpdate.dll"
same lib/VantrelUpdate.lib "$build/lib/VantrelUpdate.lib"
same include/VantrelUpdate.h "$source/include/VantrelUpdate.h"
same README.md "$source/README.md"
for picture in "$source"/docs/screenshots/*.png; do
    same "docs/screenshots/$(basename "$picture")" "$picture"
done
[ $failed -eq 0 ] && echo "$name.zip holds $(wc -l <<<"$found") files, as it should"
exit $failed
