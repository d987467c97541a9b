#!/usr/bin/env bash
# Makes the Windows release on a Debian 12 machine (as root: it installs what is missing):
# build/windows-release/Ostrel-VERSION-windows-x64.zip and the folder it holds (ostrel.exe,
# pyrnik.exe, the two command-line programs, the DLLs they need, the language, help, INI,
# catalogue and troop tree files, and the demo game). Qt is built for Windows first, once, into
# build/windows/qt (scripts/windows-qt.sh: about an hour on two cores); later runs reuse it.
# Then it runs the tests, the window tests included, under Wine (offscreen; at twice as many
# at once as the machine has cores, so a test that waits on time instead of a condition shows
# up here), packs the folder as a zip and as a per-user installer
# (build/windows-release/Ostrel-VERSION-setup.exe, NSIS), runs the command-line and window
# tests once more under the Chinese code page with the programs unpacked below a Chinese folder
# name with a blank, and ends by starting the unpacked ostrel.exe under Wine and Xvfb with no
# settings INI: it must open the demo module by itself (checked), and a screenshot is saved
# (build/windows-release/ostrel-wine.png).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows-release
qt=$root/build/windows/qt

extra=(g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev libz-mingw-w64-dev zip xvfb xauth x11-apps netpbm nsis locales
       fonts-wqy-microhei)
if ! { command -v fc-list >/dev/null && fc-list :lang=zh | grep -q .; }; then
  extra+=(fonts-noto-cjk)
fi
scripts/deps.sh "${extra[@]}"
scripts/windows-qt.sh
scripts/windows-gtest.sh
scripts/windows-sheet-libs.sh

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
ctest --test-dir build/windows-release --output-on-failure -j "$((2 * $(nproc)))" --timeout 300 -E "$wine_hangs"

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
# A Chinese font for a Windows that has none (the programs use it after the system's own).
mkdir -p "$dist/fonts"
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$dist/fonts/"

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

# The installer holds the same folder (packaging settings in cmake/Packaging.cmake).
rm -rf "$build/installer"
(cd "$build" && cpack -G NSIS -D CPACK_INSTALLED_DIRECTORIES="$dist;." -D CPACK_INSTALL_CMAKE_PROJECTS="" \
  -B "$build/installer")
cp "$build/installer/${name%-windows-x64}-setup.exe" "$build/"
echo "Windows installer: $build/${name%-windows-x64}-setup.exe"

# Once more as a Chinese Windows has it: code page 936 (Wine takes it from the locale), the
# tests' programs run from below a Chinese folder name with a blank.
scripts/zh-locale.sh
zh_root="$build/try-zh/用户 测试"
rm -rf "$build/try-zh"
mkdir -p "$zh_root"
(cd "$zh_root" && unzip -q "$build/$name.zip")
zh=(scripts/wine-run.sh --prefix "$build/wine-zh" --path "$zh_root/$name")
in_chinese() { LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 QT_QPA_PLATFORM=offscreen "$@"; }
in_chinese "${zh[@]}" --start-server
trap '"${wine[@]}" --stop-server; "${zh[@]}" --stop-server' EXIT
skip_zh="-${wine_hangs//\\./.}"
skip_zh=${skip_zh//|/:}
for test_exe in $(find build/windows-release/tests -name '*.exe' | sort); do
  in_chinese timeout 600 "${zh[@]}" "$test_exe" --gtest_filter="$skip_zh" --gtest_brief=1
done

# Try it as a new user would: an unpacked copy with no settings INI, ostrel.exe on a virtual
# screen, a screenshot. Its first start must choose the demo game shipped beside it.
try=$build/try
rm -rf "$try"
mkdir -p "$try"
(cd "$try" && unzip -q "$build/$name.zip")
xvfb-run -a -s '-screen 0 1600x1000x24' bash -c '
  wine_run=("$@")
  "${wine_run[@]}" "'"$try/$name/ostrel.exe"'" &
  sleep 30
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "'"$build/ostrel-wine.png"'"
  kill $! 2>/dev/null || true
' _ scripts/wine-run.sh --prefix "$build/wine-try"
WINEPREFIX="$build/wine-try" wineserver -k 2>/dev/null || true
echo "Screenshot of ostrel.exe under Wine: $build/ostrel-wine.png"
if ! grep -q 'ModDir=.*demo\\Modules\\Demo\\' "$try/$name/ostrel.ini" 2>/dev/null; then
  echo "error: the unpacked ostrel.exe did not open the demo module on its first start" >&2
  exit 1
fi
