#!/usr/bin/env bash
# Builds the spreadsheet libraries (libxlsxwriter, minizip, expat) for 64-bit Windows with
# MinGW-w64, once, as static libraries into build/windows/sheet-libs; does nothing when they
# are there. Debian ships them for Linux only, so the sources come from Debian's source
# packages of the same names; zlib is Debian's libz-mingw-w64-dev. Needs the packages that
# scripts/windows-tests.sh installs; adds a deb-src entry when there is none (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/windows/sheet-libs
src_dir=$root/build/windows/sheet-libs-src
build_dir=$root/build/windows/sheet-libs-build
mingw=x86_64-w64-mingw32

if [ -f "$out/lib/libxlsxwriter.a" ] && [ -f "$out/lib/libminizip.a" ] && [ -f "$out/lib/libexpat.a" ]; then
  exit 0
fi

# One source package: the candidate's version, else any version the mirror still has.
fetch() {
  local name=$1 v
  if ls -d "$src_dir/$name"-*/ >/dev/null 2>&1; then
    return
  fi
  for v in "" $(apt-cache showsrc "$name" | awk '/^Version:/ {print $2}'); do
    if (cd "$src_dir" && apt-get -q -o APT::Sandbox::User=root source "$name${v:+=$v}" >/dev/null); then
      return
    fi
  done
  echo "error: no source of $name could be fetched (is there a deb-src entry?)" >&2
  exit 1
}
mkdir -p "$src_dir" "$build_dir" "$out/lib" "$out/include/minizip"
scripts/deb-src.sh
fetch expat
fetch minizip
fetch libxlsxwriter

cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_PREFIX_PATH="$out" -DBUILD_SHARED_LIBS=OFF)

# expat; a workbook has no document type, and without one no entity can expand.
expat=$(ls -d "$src_dir"/expat-*/expat | head -n1)
cmake -S "$expat" -B "$build_dir/expat" "${cmake_args[@]}" -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
  -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_MSVC_STATIC_CRT=OFF -DEXPAT_DTD=OFF
cmake --build "$build_dir/expat"
cmake --install "$build_dir/expat"

# minizip: its zip and unzip parts and their file layer, as Debian's libminizip has them.
minizip=$(ls -d "$src_dir"/minizip-*/ | head -n1)
mkdir -p "$build_dir/minizip"
for f in ioapi zip unzip; do
  "$mingw-gcc-posix" -O2 -c "$minizip/$f.c" -o "$build_dir/minizip/$f.o"
done
"$mingw-ar" rcs "$out/lib/libminizip.a" "$build_dir"/minizip/{ioapi,zip,unzip}.o
cp "$minizip"/{ioapi.h,zip.h,unzip.h,crypt.h} "$out/include/minizip/"
# libxlsxwriter's search for minizip reads the zlib version beside its headers.
cp /usr/$mingw/include/{zlib.h,zconf.h} "$out/include/"

# libxlsxwriter over that minizip
xlsx=$(ls -d "$src_dir"/libxlsxwriter-*/ | head -n1)
cmake -S "$xlsx" -B "$build_dir/xlsxwriter" "${cmake_args[@]}" -DUSE_SYSTEM_MINIZIP=ON -DMINIZIP_ROOT="$out" -DZLIB_USE_STATIC_LIBS=ON \
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
cmake --build "$build_dir/xlsxwriter"
cmake --install "$build_dir/xlsxwriter"
