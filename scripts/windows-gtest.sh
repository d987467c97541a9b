#!/usr/bin/env bash
# Builds GoogleTest for 64-bit Windows with MinGW-w64 from the sources Debian's googletest
# package ships (/usr/src/googletest), once, into build/windows/gtest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows/gtest

if [ -f "$out/lib/cmake/GTest/GTestConfig.cmake" ]; then
  exit 0
fi
cmake -S /usr/src/googletest -B build/windows/gtest-build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
cmake --build build/windows/gtest-build
cmake --install build/windows/gtest-build
