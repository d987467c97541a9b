# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compiler (g++-mingw-w64-x86-64-posix;
# the posix thread model, because the win32 one has no std::thread). Used for Qt itself
# (scripts/windows-release.sh), GoogleTest and the project (presets windows-tests and
# windows-release). Programs and tests run under Wine through scripts/wine-run.sh, named as the
# emulator so that gtest_discover_tests can list the cases and ctest can run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Libraries, headers and CMake packages come from the MinGW sysroot and the prefixes built for
# the target (CMAKE_PREFIX_PATH: GoogleTest, Qt), never from the Linux host; programs from the
# host (Qt's moc, rcc and uic come through QT_HOST_PATH).
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine: its prefix lives in the build folder; DLLs are searched beside the compiler's runtime
# and in the bin folders of the target prefixes (Qt's DLLs).
set(_wine_args --prefix ${CMAKE_BINARY_DIR}/wine)
foreach(_p IN LISTS CMAKE_PREFIX_PATH)
  if(IS_DIRECTORY "${_p}/bin")
    list(APPEND _wine_args --path "${_p}/bin")
  endif()
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${_wine_args})
