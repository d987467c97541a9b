#!/usr/bin/env bash
# Screenshots of every editing window in every shipped language on the demo module, as a user
# sees them on a 1600x1000 screen: the real program under Xvfb, each shot the whole screen, so
# cut-off text and a window over the control panel show. Look at them before a release.
# Usage: scripts/screenshots.sh [OUT_DIR]   (default build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/screenshots}
extra=(xvfb xauth)
if ! { command -v fc-list >/dev/null && fc-list :lang=zh | grep -q .; }; then
  extra+=(fonts-noto-cjk)
fi
scripts/deps.sh "${extra[@]}"

cmake --preset dev
cmake --build build/dev --target ostrel_screenshots
rm -rf "$out"
xvfb-run -a -s '-screen 0 1600x1000x24' build/dev/tests/apps/screenshots/ostrel_screenshots "$out"
echo "Screenshots in $out"
