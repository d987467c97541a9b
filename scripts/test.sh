#!/usr/bin/env bash
# Builds everything and runs every test. On a fresh Debian 12 machine it first installs
# what is missing (as root). Exits non-zero on any failure.
# Usage: scripts/test.sh [preset]   (preset: dev (default), ci, asan)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-dev}
scripts/deps.sh

cmake --preset "$preset"
cmake --build "build/$preset"
QT_QPA_PLATFORM=offscreen ctest --test-dir "build/$preset" --output-on-failure -j "$(nproc)"
