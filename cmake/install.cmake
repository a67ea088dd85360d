# SPDX-License-Identifier: MIT
# Install rules and Debian packaging for Lynmaler.
#
# cmake --install lays out the program and its desktop integration the way
# the freedesktop conventions expect under the prefix, in two install
# components, one Debian package each:
#   window (package lynmaler):
#     bin/Lynmaler
#     share/applications/no.norvalde.Lynmaler.desktop
#     share/icons/hicolor/48x48/apps/no.norvalde.Lynmaler.png
#     share/icons/hicolor/scalable/apps/no.norvalde.Lynmaler.svg
#     share/metainfo/no.norvalde.Lynmaler.metainfo.xml
#     share/doc/lynmaler/README.md, copyright, changelog.gz
#     share/man/man1/Lynmaler.1.gz
#   runner (package lynmaler-run), when the command-line runner is part of
#   the build:
#     bin/lynmaler-run
#     share/doc/lynmaler-run/copyright, changelog.gz
#     share/man/man1/lynmaler-run.1.gz
# cpack -G DEB builds the packages "lynmaler" and "lynmaler-run" from the
# same rules; scripts/package.sh makes them from a release build with
# Debian's hardening flags. Neither needs the other: lynmaler-run needs Qt
# Core alone, and no display.

include(GNUInstallDirs)
include(CheckPIESupported)

set(LYN_APP_ID no.norvalde.Lynmaler)
set(_lyn_src ${CMAKE_CURRENT_LIST_DIR}/..)
set(_lyn_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# The executables are position-independent (linked with -pie), so that
# address-space randomisation covers them too.
check_pie_supported(LANGUAGES C CXX)
set_property(TARGET Lynmaler PROPERTY POSITION_INDEPENDENT_CODE ON)

# Manual pages and the Debian changelog are compressed the way Debian wants
# them: gzip -9, without the file name and time stamp, so that the same
# source gives the same bytes.
find_program(LYN_GZIP gzip REQUIRED)
set(_lyn_compressed)
function(_lyn_gzip source output)
  add_custom_command(OUTPUT ${output}.gz
    COMMAND ${LYN_GZIP} -n -9 -f -k ${output}
    DEPENDS ${output} ${source}
    VERBATIM)
  set(_lyn_compressed ${_lyn_compressed} ${output}.gz PARENT_SCOPE)
endfunction()

# The manual pages carry the project's version.
foreach(_lyn_page Lynmaler lynmaler-run lynmaler-mpi)
  configure_file(${_lyn_src}/data/man/${_lyn_page}.1 ${_lyn_gen}/man/${_lyn_page}.1 @ONLY)
  _lyn_gzip(${_lyn_src}/data/man/${_lyn_page}.1 ${_lyn_gen}/man/${_lyn_page}.1)
endforeach()

# The packages are native, so their changelog is changelog.gz. Its newest
# entry must be this version, or the packages would describe an older
# release.
set(_lyn_changelog ${_lyn_src}/packaging/changelog)
file(STRINGS ${_lyn_changelog} _lyn_changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "^lynmaler \\(([^)]*)\\)" _lyn_changelog_match "${_lyn_changelog_top}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
    "packaging/changelog: the newest entry is \"${CMAKE_MATCH_1}\", the project is ${PROJECT_VERSION}: "
    "add an entry \"lynmaler (${PROJECT_VERSION}) unstable; urgency=medium\" at the top.")
endif()
configure_file(${_lyn_changelog} ${_lyn_gen}/changelog COPYONLY)
_lyn_gzip(${_lyn_changelog} ${_lyn_gen}/changelog)

add_custom_target(lyn_packaging_docs ALL DEPENDS ${_lyn_compressed})

# An executable with its install rule, in an install component. A stripped
# install (the package's) also drops the compiler's version notes, as
# Debian's own strip step does.
function(_lyn_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT ${component})
  endif()
endfunction()

# Each package has its own documentation folder with the copyright file and
# the changelog. The copyright file holds the text of LICENSE word for word,
# in the form Debian reads; a second copy would only be a duplicate.
function(_lyn_install_package_docs component package)
  install(FILES ${_lyn_src}/data/copyright ${_lyn_gen}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

_lyn_install_program(Lynmaler window)
install(FILES ${_lyn_gen}/man/Lynmaler.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)

install(FILES ${_lyn_src}/data/${LYN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${_lyn_src}/data/${LYN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
install(FILES ${_lyn_src}/resources/icons/lynmaler-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${LYN_APP_ID}.png COMPONENT window)
install(FILES ${_lyn_src}/resources/icons/lynmaler.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LYN_APP_ID}.svg COMPONENT window)
install(FILES ${_lyn_src}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lynmaler COMPONENT window OPTIONAL)
_lyn_install_package_docs(window lynmaler)

# The command-line runner may be defined after this file is read, so its
# rules are added once the whole top directory has been read.
function(_lyn_install_runner)
  if(TARGET lynmaler-run)
    set_property(TARGET lynmaler-run PROPERTY POSITION_INDEPENDENT_CODE ON)
    _lyn_install_program(lynmaler-run runner)
    install(FILES ${_lyn_gen}/man/lynmaler-run.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runner)
    _lyn_install_package_docs(runner lynmaler-run)
  endif()
  if(TARGET lynmaler-mpi)
    set_property(TARGET lynmaler-mpi PROPERTY POSITION_INDEPENDENT_CODE ON)
    _lyn_install_program(lynmaler-mpi mpi)
    install(FILES ${_lyn_gen}/man/lynmaler-mpi.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT mpi)
    _lyn_install_package_docs(mpi lynmaler-mpi)
  endif()
endfunction()
cmake_language(DEFER CALL _lyn_install_runner)

# Debian packages: one per install component, both from the source
# "lynmaler".
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(LYN_MPI)
  set(CPACK_COMPONENTS_ALL window runner mpi)
else()
  set(CPACK_COMPONENTS_ALL window runner)
endif()
set(CPACK_PACKAGE_NAME lynmaler)
set(CPACK_PACKAGE_VENDOR "Norvalde")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${_lyn_src}/LICENSE)
set(CPACK_PACKAGE_CONTACT "Norvalde <support@norvalde.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE lynmaler)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line of each description is its package's summary. (There is no
# common CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it in front of
# both descriptions.)

# The window.
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME lynmaler)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
"Test av overføringshastighet for nettverksdisker (storage throughput tester)
Lynmaler measures how fast a storage location, above all a folder on a
network share or NAS, takes and gives back data. It writes a set of test
files made of fixed-size blocks, optionally reads them back, and shows the
rate in KB/s as text and as a bar against 10 Mbit/s, 100 Mbit/s and
1 Gbit/s. It also offers block-size sweeps, an interval test with a live
monitor graph, a search-time test, a system benchmark, a printer port test
and a log that can be saved and printed. The user interface is Norwegian.
.
The same transfer test without a window is in the package lynmaler-run.")
# Qt loads its window-system plugins at run time, so dpkg-shlibdeps cannot
# see them: without qt6-qpa-plugins the program finds no display platform.
# The window asks for Arial and Courier New, whose sizes its layout is made
# for; the Liberation faces have the same metrics. With other fonts captions
# are cut short and the "Manuell" tab scrolls.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# The SVG icon in the resources needs Qt's SVG image plugin to be drawn.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "libqt6svg6")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "lynmaler-run")

# The command-line runner. What dpkg-shlibdeps finds (Qt Core, the C and
# C++ libraries) is all it needs: no display, no platform plugin, no fonts.
set(CPACK_DEBIAN_RUNNER_PACKAGE_NAME lynmaler-run)
set(CPACK_DEBIAN_RUNNER_DESCRIPTION
"storage throughput test without a window (Lynmaler)
lynmaler-run runs the block transfer test of Lynmaler from the command
line: it writes a set of test files made of fixed-size blocks into a
folder, above all one on a network share or NAS, optionally reads them
back, deletes them and reports the rate, as text or as one JSON object per
run. It also runs the block-size sweep, adds its result line to a log file
on request and can wait for a common start time, so that runs from several
machines start together. It needs no display: it is made for cron, ssh
loops and servers.")

# Many clients at once over MPI, when the build has it. mpirun, which starts
# it, is in openmpi-bin; dpkg-shlibdeps finds Open MPI's library.
set(CPACK_DEBIAN_MPI_PACKAGE_NAME lynmaler-mpi)
set(CPACK_DEBIAN_MPI_PACKAGE_DEPENDS "openmpi-bin")
set(CPACK_DEBIAN_MPI_DESCRIPTION
"storage throughput test from many clients over MPI (Lynmaler)
lynmaler-mpi runs the block transfer test of lynmaler-run on every
process mpirun starts, each in a folder of its own on the same share. The
processes meet before each phase, so that they write together and read
together without their clocks having to agree, and the first one prints
each client's figures and their sum over the common time as one JSON
object.")

include(CPack)
