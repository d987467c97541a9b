#!/usr/bin/env bash
# Makes the Windows release on a Debian 12 machine (as root: it installs what is missing):
# build/windows-release/Ostrel-VERSION-windows-x64.zip and the folder it holds (ostrel.exe,
# pyrnik.exe, the two command-line programs, the DLLs they need, the language, help, INI,
# catalogue and troop tree files, and the demo game). Qt is built for Windows first, once, into
# build/windows/qt (scripts/windows-qt.sh: about an hour on two cores); later runs reuse it.
# Then it runs the tests, the window tests included, under Wine (offscreen), and ends by
# starting ostrel.exe under Wine and Xvfb on the demo module and saving a screenshot
# (build/windows-release/ostrel-wine.png).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows-release
qt=$root/build/windows/qt

extra=(g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev zip xvfb xauth x11-apps netpbm)
if ! { command -v fc-list >/dev/null && fc-list :lang=zh | grep -q .; }; then
  extra+=(fonts-noto-cjk)
fi
scripts/deps.sh "${extra[@]}"
scripts/windows-qt.sh
scripts/windows-gtest.sh

wine=(scripts/wine-run.sh --prefix "$build/wine" --path "$qt/bin")
"${wine[@]}" --start-server
trap '"${wine[@]}" --stop-server' EXIT

cmake --preset windows-release
cmake --build build/windows-release
# Every test, the window tests offscreen (each test sets QT_QPA_PLATFORM=offscreen).
# A test that waits for a dialog nobody answers ends after five minutes instead of CTest's 25.
# Left out: under Wine's offscreen platform a message box's own event loop does not return
# after its button is clicked, and the font fallback test's process does not end after it
# passed; both pass on Linux in CI.
wine_hangs='QtDialogsTest\.BoxShowsTheArrowAndGivesTheAnswer|ListRowsTest\.MixedRowsAreTallEnoughForTheLatinAndTheChineseFont'
ctest --test-dir build/windows-release --output-on-failure -j "$(nproc)" --timeout 300 -E "$wine_hangs"

# The folder a user unpacks: the programs with their files (an install into one folder: the
# preset installs programs at the top), the
# demo game, Qt's platform and style plugins, and every DLL the programs load that Windows
# does not bring.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=Ostrel-$version-windows-x64
dist=$build/$name
rm -rf "$dist" "$build/$name.zip"
cmake --install build/windows-release --prefix "$dist"
mkdir -p "$dist/demo"
cp -R demo/. "$dist/demo/"
rm -f "$dist/demo/.gitattributes"
rm -rf "$dist/share" "$dist/lib" "$dist/include"
for kind in platforms styles; do
  if [ -d "$qt/plugins/$kind" ]; then
    mkdir -p "$dist/$kind"
    cp "$qt/plugins/$kind"/*.dll "$dist/$kind/"
  fi
done
rm -f "$dist/platforms/qoffscreen.dll" "$dist/platforms/qminimal.dll" "$dist/platforms/qdirect2d.dll"

runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
dll_dirs=("$qt/bin" "$runtime" /usr/x86_64-w64-mingw32/lib)
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$dist"/*.exe "$dist"/platforms/*.dll "$dist"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] || continue
    if ls "$dist" | grep -Fqix "$dll"; then continue; fi
    for d in "${dll_dirs[@]}"; do
      found=$(ls "$d" 2>/dev/null | grep -Fix "$dll" | head -n1 || true)
      if [ -n "$found" ]; then
        cp "$d/$found" "$dist/"
        pending+=("$dist/$found")
        break
      fi
    done
  done < <(imports "$file")
done
(cd "$build" && zip -qr "$name.zip" "$name")
echo "Windows release: $build/$name.zip"

# Try it as a user would: an unpacked copy, the demo game chosen in the settings INI (as
# Windows sees the path under Wine), ostrel.exe on a virtual screen, a screenshot.
try=$build/try
rm -rf "$try"
mkdir -p "$try"
(cd "$try" && unzip -q "$build/$name.zip")
game_win="Z:${try//\//\\}\\$name\\demo\\Modules\\Demo\\"
printf '[Modules]\r\nModDir=%s\r\n' "$game_win" > "$try/$name/ostrel.ini"
xvfb-run -a -s '-screen 0 1600x1000x24' bash -c '
  wine_run=("$@")
  "${wine_run[@]}" "'"$try/$name/ostrel.exe"'" &
  sleep 30
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "'"$build/ostrel-wine.png"'"
  kill $! 2>/dev/null || true
' _ scripts/wine-run.sh --prefix "$build/wine-try"
WINEPREFIX="$build/wine-try" wineserver -k 2>/dev/null || true
echo "Screenshot of ostrel.exe under Wine: $build/ostrel-wine.png"
