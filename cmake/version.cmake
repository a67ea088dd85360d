# SPDX-License-Identifier: MIT
# The version is set once, in project() of the top CMakeLists.txt. The
# program's texts read it from the generated header lynversion.h (target
# lyn_version); the Debian package takes PROJECT_VERSION directly.

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/lynversion.h @ONLY)
add_library(lyn_version INTERFACE)
target_include_directories(lyn_version INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The AppStream file keeps the release history by hand, each release with
# its date, and is validated as it stands in data/. Its newest release must
# be this version, or software centres would offer the package under an old
# one.
set(_lyn_metainfo ${CMAKE_CURRENT_LIST_DIR}/../data/no.norvalde.Lynmaler.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_lyn_metainfo})
file(READ ${_lyn_metainfo} _lyn_metainfo_text)
string(REGEX MATCH "<release[^>]* version=\"([^\"]*)\"" _lyn_release "${_lyn_metainfo_text}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
    "data/no.norvalde.Lynmaler.metainfo.xml: the newest <release> is \"${CMAKE_MATCH_1}\", "
    "the project is ${PROJECT_VERSION}: add a <release version=\"${PROJECT_VERSION}\" date=\"…\"/> "
    "at the top of <releases>.")
endif()
