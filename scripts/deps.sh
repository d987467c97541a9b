#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. chromium runs
# the troop tree page in the browser test; the font shows its Chinese names. libxlsxwriter,
# minizip and expat write and read the tables' workbooks.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
          chromium fonts-wqy-microhei
          libxlsxwriter-dev libminizip-dev libexpat1-dev
          "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "error: these Debian packages are missing: ${missing[*]}" >&2
  echo "       run this script as root (or: sudo apt-get install ${missing[*]})" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
