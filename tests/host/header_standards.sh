#!/usr/bin/env bash
# Compiles a unit that uses every name of the public header as C89, C99 and
# C11 and as C++98 to C++20, with -Wall -Wextra -pedantic: any diagnostic,
# warning or note, fails the test.
#   header_standards.sh CC CXX SOURCE_DIR
set -uo pipefail
cc=$1 cxx=$2 source=$3
unit=$source/tests/host/header_names.c
failed=0
compile() {
    local compiler=$1 standard=$2 language=$3 output
    output=$("$compiler" -x "$language" "-std=$standard" -Wall -Wextra -pedantic -fsyntax-only \
                 -I"$source" "$unit" 2>&1)
    if [ $? -ne 0 ] || [ -n "$output" ]; then
        echo "FAILED: $standard"
        echo "$output"
        failed=1
    else
        echo "clean: $standard"
    fi
}
for standard in c89 c99 c11; do
    compile "$cc" "$standard" c
done
for standard in c++98 c++11 c++14 c++17 c++20; do
    compile "$cxx" "$standard" c++
done
exit $failed
