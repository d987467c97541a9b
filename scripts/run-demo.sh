#!/usr/bin/env bash
# Builds Ostrel and starts it on the bundled demo module. On a fresh Debian 12 machine it
# first installs what is missing (as root). The demo game is copied into the build folder once,
# so saving in the editor never changes the repository; the settings INI beside the program
# is written only when there is none, pointing at that copy.
# Usage: scripts/run-demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi

extra=()
# The windows show Chinese captions until another language is chosen.
if ! { command -v fc-list >/dev/null && fc-list :lang=zh | grep -q .; }; then
  extra+=(fonts-noto-cjk)
fi
if [ "$headless" = 1 ]; then
  extra+=(xvfb xauth)
elif [ -z "${DISPLAY:-}" ]; then
  extra+=(qt6-wayland)
fi
scripts/deps.sh "${extra[@]}"

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF
cmake --build "$build" --target ostrel

program_dir="$build/apps/ostrel"
game="$(pwd)/$build/demo-game"
if [ ! -d "$game" ]; then
  cp -R demo "$game"
  rm -f "$game/.gitattributes"
fi
settings="$program_dir/ostrel.ini"
if [ ! -f "$settings" ]; then
  printf '[Modules]\r\nModDir=%s/Modules/Demo/\r\n[EditorConfig]\r\nMinMenberCount=9\r\nMaxMenberCount=99\r\n' \
    "$game" > "$settings"
fi

if [ "$headless" = 1 ]; then
  echo "There is no display (DISPLAY and WAYLAND_DISPLAY are empty), so the editor is not started."
  echo "Start it on a virtual display with:"
  echo "  xvfb-run -a -s '-screen 0 1600x1000x24' $program_dir/ostrel"
  echo "or from a desktop session with:"
  echo "  $program_dir/ostrel"
  exit 0
fi

echo "Starting $program_dir/ostrel on the demo module in $game"
exec "$program_dir/ostrel"
