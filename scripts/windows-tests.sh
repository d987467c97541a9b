#!/usr/bin/env bash
# Cross-builds the core, both command-line programs and their tests for 64-bit Windows with
# MinGW-w64 and runs the tests under Wine (CI runs this; the window tests for Windows need a Qt
# built for it and run in scripts/windows-release.sh). On a fresh Debian 12 machine it first
# installs what is missing (as root). Wine's prefix is made quietly in build/windows-tests/wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest
scripts/windows-gtest.sh

# Wine's server and services run once for the whole build (whose test discovery runs the
# tests) and test run.
wine=(scripts/wine-run.sh --prefix "$PWD/build/windows-tests/wine")
"${wine[@]}" --start-server
trap '"${wine[@]}" --stop-server' EXIT

cmake --preset windows-tests
cmake --build build/windows-tests
ctest --test-dir build/windows-tests --output-on-failure -j "$(nproc)"
