#!/bin/sh
# Compiler and linker launcher of the test programs: runs the -posix variant
# of the compiler CMake calls (the toolchain's -win32 one), so that the tests
# have std::thread and std::mutex and link the runtime that provides them.
#   posix-threads.sh COMPILER ARGS...
compiler=$1
shift
base=${compiler%-win32}
exec "${base%-posix}-posix" "$@"
