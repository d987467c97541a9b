#!/usr/bin/env bash
# Builds Qt (Core, Gui, Widgets and the Windows platform plugin) for 64-bit Windows with
# MinGW-w64, once, into build/windows/qt; does nothing when it is there. Debian ships no Qt for
# Windows, so the source comes from Debian's qt6-base source package, the same version as the
# Linux Qt whose moc, rcc and uic the cross build uses. About an hour on two cores; it runs
# under `nice` so that it takes only idle CPU. Called by scripts/windows-release.sh (which
# installs the packages first); needs root only to add the deb-src entry.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
qt=$root/build/windows/qt
src_dir=$root/build/windows/qt-src
build_dir=$root/build/windows/qt-build

if [ -f "$qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
  echo "Qt for Windows: $qt (already built)"
  exit 0
fi

# The host's Qt and the source must be the same version.
version=$(dpkg-query -W -f='${source:Version}' libqt6core6)

# apt-get source needs a deb-src entry (scripts/deb-src.sh adds one when there is none).
add_deb_src() { "$root/scripts/deb-src.sh"; }

src=$(ls -d "$src_dir"/qt6-base-*/ 2>/dev/null | head -n1 || true)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  add_deb_src
  rm -rf "$src_dir"
  mkdir -p "$src_dir"
  (cd "$src_dir" && apt-get -q -o APT::Sandbox::User=root source "qt6-base=$version")
  src=$(ls -d "$src_dir"/qt6-base-*/ | head -n1)
fi

# Only what the programs use: Core, Gui, Widgets, the Windows platform plugin (and the
# offscreen one and Test for the window tests, which press keys and click), accessibility on. Every third-party library is Qt's
# bundled copy, so nothing is looked up on the Linux host. Debian's source leaves out the
# tablet header wintab.h, hence no tablet events; the Windows platform plugin of this version
# does not compile without OpenGL, hence desktop OpenGL. QtGui builds its DirectWrite font
# database only with Direct2D, which is off, while the platform plugin asks for it whenever
# DirectWrite 3 is on (the plugin then fails to link): DirectWrite 3 off, GDI fonts.
nice -n 19 cmake -S "$src" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_accessibility=ON -DFEATURE_tabletevent=OFF \
  -DFEATURE_opengl=ON -DFEATURE_opengl_desktop=ON -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF \
  -DFEATURE_directwrite3=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_testlib=ON -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_pkg_config=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
nice -n 19 cmake --build "$build_dir" --parallel 2
cmake --install "$build_dir"
echo "Qt for Windows: $qt"
