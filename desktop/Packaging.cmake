# cpack -G DEB in a build folder makes quarn_VERSION_ARCH.deb of everything `cmake --install`
# installs, for /usr. Its dependencies are the shared libraries the programs link, found by
# dpkg-shlibdeps; what the player only runs or looks up is recommended.
# cpack packs what has been built (cmake --build first): it does not build the whole tree, tests
# and benchmarks included, on its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR "Quarn for Linux")
set(CPACK_PACKAGE_CONTACT "Quarn for Linux <quarn@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for script-driven multimedia presentations")
set(CPACK_PACKAGE_DESCRIPTION "Quarn plays presentations written as plain-text scripts (.qrn) of sections and commands: backgrounds, images, buttons, bitmap-font texts, videos and 3D objects, sounds and music, timed effects and the user's clicks, with resources from .vtr packages. The package holds the player, the package tool quarn-pack, the default fonts, a demo, the desktop entry and file types, manual pages and bash completion.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# WINOPEN opens documents with xdg-open; the system text wants a font that fontconfig can match.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core | fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
