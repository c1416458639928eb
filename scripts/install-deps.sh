#!/usr/bin/env bash
# Installs what building and testing need on Debian (run as root). Safe to run
# again: packages that are there already are left as they are.
set -euo pipefail
# clang, lld and llvm: the MSVC-style import library (llvm-dlltool), its
# checks (llvm-nm, llvm-readobj) and the test host built for the MSVC ABI
# (clang, lld-link).
packages=(cmake make python3 g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386 xvfb xdotool
          googletest osslsigncode openssl squid nginx clang lld llvm)
missing=()
if dpkg --print-foreign-architectures | grep -qx i386; then
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
else
    dpkg --add-architecture i386
    missing=("${packages[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
