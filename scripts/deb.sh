#!/usr/bin/env bash
# Makes the Debian package of both programs: build/deb/package/ostrel_VERSION_amd64.deb
# (installs missing build packages first, as root). Install it with
# `apt install ./build/deb/package/ostrel_*.deb`; the menu then holds Ostrel and Pyrnik.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh dpkg-dev
cmake --preset deb
cmake --build build/deb
cpack --preset deb
ls build/deb/package/*.deb
