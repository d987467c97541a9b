#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, quietly and without a display (console
# programs and Qt's offscreen platform need none). The emulator of the MinGW-w64 builds
# (cmake/mingw-w64.cmake), so ctest and gtest_discover_tests go through it.
# Usage: scripts/wine-run.sh [--prefix WINEPREFIX] [--path DIR]... PROGRAM.exe [ARGS...]
#        scripts/wine-run.sh [--prefix WINEPREFIX] --start-server | --stop-server
#   --prefix  the Wine prefix (default build/wine); made on first use
#   --path    a Linux folder searched for DLLs (e.g. Qt's bin); the compiler's runtime always is
#   --start-server  keeps Wine's server and services running for the prefix until
#             --stop-server. Without it each program starts them anew, and they hold the
#             program's output open until they end a few seconds later: a test then takes
#             seconds instead of a fraction of one.
set -euo pipefail

action=run
prefix=$(cd "$(dirname "$0")/.." && pwd)/build/wine
dll_dirs=()
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --path) dll_dirs+=("$2"); shift 2 ;;
    --start-server|--stop-server) action=$1; shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || [ "$action" != run ] || { echo "usage: $0 [--prefix DIR] [--path DIR]... PROGRAM.exe [ARGS...]" >&2; exit 2; }

# libstdc++-6.dll and libgcc_s_seh-1.dll sit with the compiler, libwinpthread-1.dll in the
# sysroot.
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
dll_dirs+=("$runtime" /usr/x86_64-w64-mingw32/lib)
winepath=""
for d in "${dll_dirs[@]}"; do
  winepath+="${winepath:+;}Z:${d//\//\\}"
done

export WINEPREFIX=$prefix WINEPATH=$winepath
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download prompt when the prefix is made, and no window for it.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

# The first start makes the prefix; one process makes it while parallel tests wait.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      DISPLAY= wineboot --init >/dev/null 2>&1 || true
      wineserver --wait || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi

case $action in
  --start-server)
    # A server already running for the prefix (an earlier run that was stopped) is kept.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine wineboot </dev/null >/dev/null 2>&1 ;;
  --stop-server)
    wineserver -k 2>/dev/null || true ;;
  *)
    exec wine "$@" ;;
esac
