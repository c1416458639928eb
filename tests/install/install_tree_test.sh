#!/usr/bin/env bash
# Installs the build into a tree of its own and checks what a host developer
# finds there: the DLL, both import libraries, the header and the package
# configuration, in the usual folders; every export of the DLL in both
# import libraries under the symbol a host's compiler emits (_Name@bytes),
# and in VantrelUpdate.lib imported by its plain name.
#   install_tree_test.sh BUILD_DIR TREE_DIR SOURCE_DIR
set -euo pipefail
build=$1 tree=$2 source=$3
rm -rf "$tree"
cmake --install "$build" --prefix "$tree" >/dev/null

failed=0
fail() { echo "FAILED: $*"; failed=1; }

for file in bin/VantrelUpdate.dll lib/libVantrelUpdate.dll.a lib/VantrelUpdate.lib include/VantrelUpdate.h \
            lib/cmake/VantrelUpdate/VantrelUpdateConfig.cmake lib/cmake/VantrelUpdate/VantrelUpdateConfigVersion.cmake; do
    [ -s "$tree/$file" ] || fail "$file is not installed"
done
cmp -s "$tree/bin/VantrelUpdate.dll" "$build/bin/VantrelUpdate.dll" || fail "the installed DLL is not the one built"
cmp -s "$tree/include/VantrelUpdate.h" "$source/include/VantrelUpdate.h" || fail "the installed header is not the source's"

# The exports as the build found them defined: Name@bytes, one a line.
mapfile -t exports < <(sed -n 's/^ *\([A-Za-z0-9_]*@[0-9]*\)$/\1/p' "$build/lib/VantrelUpdate.import.def")
dll_exports=$(llvm-readobj --coff-exports "$tree/bin/VantrelUpdate.dll" | grep -c '^ *Name: ')
[ ${#exports[@]} -eq "$dll_exports" ] ||
    fail "the export list names ${#exports[@]} exports, the DLL has $dll_exports"
gnu_symbols=$(llvm-nm "$tree/lib/libVantrelUpdate.dll.a")
# "undecorate": the import name is the symbol without its _ and @bytes.
msvc_imports=$(llvm-readobj "$tree/lib/VantrelUpdate.lib" |
               awk '/^Name type:/ {type = $3} /^Symbol: __imp__/ {print type, $2}')
for export in "${exports[@]}"; do
    grep -qx ".* __imp__$export" <<<"$gnu_symbols" || fail "libVantrelUpdate.dll.a lacks __imp__$export"
    grep -qx "undecorate __imp__$export" <<<"$msvc_imports" ||
        fail "VantrelUpdate.lib does not import $export by its plain name"
done
[ $failed -eq 0 ] && echo "install tree complete: ${#exports[@]} exports in both import libraries"
exit $failed
