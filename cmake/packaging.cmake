# The Debian package of the programs: `cmake --build BUILD --target package`
# writes nodetools_VERSION_amd64.deb beside the build's files. It holds
# what `cmake --install` installs (nodetools, its drawing program in
# libexec, Varkel, Tumbrin) under /usr, and what cmake/package_extras.cmake
# writes into the staged tree: the manual pages and the bash completion,
# from the programs' own help, and the docs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nodetools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "nodetools maintainers <nodetools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, draw, mend and merge a game bot's navigation-node files")
set(CPACK_PACKAGE_DESCRIPTION
    "nodetools checks, draws, edits, compares and merges the navigation-node files (.tzk) of a game bot;
Varkel draws a node file's top view as a bitmap and Tumbrin prints its analysis.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps names the libraries the programs link (Cairo, fontconfig, zlib, the C library).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_NODETOOLS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_NODETOOLS_RELEASE ${PROJECT_VERSION})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_extras.cmake)
include(CPack)
