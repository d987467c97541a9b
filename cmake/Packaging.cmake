# A Debian package of both programs (cpack --preset deb; scripts/deb.sh). The programs read
# their language, help, catalogue and troop tree files from their own folder, so the package
# keeps that folder whole under /usr/lib/ostrel (the deb preset sets CMAKE_INSTALL_BINDIR to
# lib/ostrel) and puts commands in /usr/bin and menu entries beside it.
include(GNUInstallDirs)

if(OSTREL_BUILD_UI AND NOT WIN32 AND NOT CMAKE_INSTALL_BINDIR STREQUAL "bin")
  set(_links ${CMAKE_BINARY_DIR}/packaging/bin)
  file(MAKE_DIRECTORY ${_links})
  file(RELATIVE_PATH _to ${CMAKE_INSTALL_PREFIX}/bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  foreach(program ostrel ostrel-cli pyrnik pyrnik-cli)
    file(CREATE_LINK ${_to}/${program} ${_links}/${program} SYMBOLIC)
    install(FILES ${_links}/${program} DESTINATION bin)
  endforeach()
endif()
if(OSTREL_BUILD_UI AND NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/ostrel.desktop ${PROJECT_SOURCE_DIR}/packaging/pyrnik.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_CONTACT "Ostrel developers <ostrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor (Ostrel) and script converter (Pyrnik) for a game's module files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Built as the dev preset is (its compiler cache serves), stripped in the package.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies (Qt, the C++ runtime) from dpkg-shlibdeps; the rest by name: the xcb
# platform plugin lives in libqt6gui6, the Chinese texts need a font that has them, and the
# troop tree page opens in a browser.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chromium | www-browser")

# The Windows installer (NSIS; scripts/windows-release.sh packs the release folder with it):
# Start menu entries for both programs and an uninstaller, installed for the user alone into
# %LOCALAPPDATA%\Programs\Ostrel, so no administrator rights are asked; the programs' folder is
# then the user's own and they keep their files beside themselves, as from the zip. CMake's
# own installer script asks for an administrator and writes for all users: a copy made here
# asks for neither.
if(WIN32)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Ostrel)
  set(CPACK_PACKAGE_FILE_NAME Ostrel-${PROJECT_VERSION}-setup)
  set(CPACK_NSIS_PACKAGE_NAME Ostrel)
  set(CPACK_NSIS_DISPLAY_NAME "Ostrel ${PROJECT_VERSION}")
  set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_PACKAGE_EXECUTABLES ostrel Ostrel pyrnik Pyrnik)
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN ostrel.exe)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in _nsis)
  string(REPLACE "RequestExecutionLevel admin" "RequestExecutionLevel user" _nsis "${_nsis}")
  string(REPLACE "SetShellVarContext all" "SetShellVarContext current" _nsis "${_nsis}")
  # A 64-bit installer for the 64-bit programs (also one Wine without its 32-bit half runs);
  # the command goes after the file's byte-order mark, on its first line.
  string(REPLACE "; CPack install script" "Target amd64-unicode\n; CPack install script" _nsis "${_nsis}")
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/nsis/NSIS.template.in "${_nsis}")
  list(PREPEND CMAKE_MODULE_PATH ${CMAKE_BINARY_DIR}/packaging/nsis)
endif()
include(CPack)
