# SPDX-License-Identifier: MIT
# Install rules and Debian packaging for Lynmaler.
#
# cmake --install lays out the program and its desktop integration the way
# the freedesktop conventions expect under the prefix:
#   bin/Lynmaler
#   share/applications/no.norvalde.Lynmaler.desktop
#   share/icons/hicolor/48x48/apps/no.norvalde.Lynmaler.png
#   share/icons/hicolor/scalable/apps/no.norvalde.Lynmaler.svg
#   share/metainfo/no.norvalde.Lynmaler.metainfo.xml
#   share/doc/lynmaler/README.md, LICENSE
# cpack -G DEB builds the package "lynmaler" from the same rules.

include(GNUInstallDirs)

set(LYN_APP_ID no.norvalde.Lynmaler)
set(_lyn_src ${CMAKE_CURRENT_LIST_DIR}/..)

install(TARGETS Lynmaler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${_lyn_src}/data/${LYN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_lyn_src}/data/${LYN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_lyn_src}/resources/icons/lynmaler-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${LYN_APP_ID}.png)
install(FILES ${_lyn_src}/resources/icons/lynmaler.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LYN_APP_ID}.svg)
install(FILES ${_lyn_src}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lynmaler OPTIONAL)
install(FILES ${_lyn_src}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lynmaler)

# Debian package
set(CPACK_PACKAGE_NAME lynmaler)
set(CPACK_PACKAGE_VENDOR "Norvalde")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${_lyn_src}/LICENSE)
set(CPACK_PACKAGE_CONTACT "Norvalde <support@norvalde.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Test av overføringshastighet for nettverksdisker (storage throughput tester)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Lynmaler measures how fast a storage location, above all a folder on a
network share or NAS, takes and gives back data. It writes a set of test
files made of fixed-size blocks, optionally reads them back, and shows the
rate in KB/s as text and as a bar against 10 Mbit/s, 100 Mbit/s and
1 Gbit/s. It also offers block-size sweeps, an interval test with a live
monitor graph, a search-time test, a system benchmark, a printer port test
and a log that can be saved and printed. The user interface is Norwegian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so dpkg-shlibdeps cannot
# see them: without qt6-qpa-plugins the program finds no display platform.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The SVG icon in the resources needs Qt's SVG image plugin to be drawn.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6")

include(CPack)
