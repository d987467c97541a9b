#!/usr/bin/env bash
# Cross-builds the core, both command-line programs and their tests for 64-bit Windows with
# MinGW-w64 and runs the tests under Wine (CI runs this; the window tests for Windows need a Qt
# built for it and run in scripts/windows-release.sh). On a fresh Debian 12 machine it first
# installs what is missing (as root). Wine's prefix is made quietly in build/windows-tests/wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest locales libz-mingw-w64-dev dpkg-dev
scripts/windows-gtest.sh
scripts/windows-sheet-libs.sh

# Wine's server and services run once for the whole build (whose test discovery runs the
# tests) and test run.
wine=(scripts/wine-run.sh --prefix "$PWD/build/windows-tests/wine")
"${wine[@]}" --start-server
trap '"${wine[@]}" --stop-server' EXIT

cmake --preset windows-tests
cmake --build build/windows-tests
ctest --test-dir build/windows-tests --output-on-failure -j "$(nproc)"

# The command-line programs once more as a Chinese Windows has them: code page 936, which Wine
# takes from the locale its prefix is made and run in. Chinese folder names with blanks must
# reach the programs whole (the test also runs them unpacked under such a folder).
scripts/zh-locale.sh
zh=(scripts/wine-run.sh --prefix "$PWD/build/windows-tests/wine-zh")
in_chinese() { LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 "$@"; }
in_chinese "${zh[@]}" --start-server
trap '"${wine[@]}" --stop-server; "${zh[@]}" --stop-server' EXIT
in_chinese "${zh[@]}" build/windows-tests/tests/apps/cli/cli_program_tests.exe
