# SPDX-License-Identifier: MIT
# The libFuzzer targets (LYN_FUZZ=ON). libFuzzer comes with clang: when the
# build itself uses clang, fuzz/ is part of it; otherwise fuzz/ is built as
# a project of its own with clang++, when there is one. Without clang the
# targets are skipped and the rest of the build is unchanged.

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  return()
endif()

find_program(LYN_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(NOT LYN_CLANGXX)
  message(STATUS "LYN_FUZZ: no clang++ found, the fuzz target ini_fuzz is skipped")
  return()
endif()

message(STATUS "LYN_FUZZ: ini_fuzz is built with ${LYN_CLANGXX} in ${CMAKE_CURRENT_BINARY_DIR}/fuzz")
include(ExternalProject)
set(_lyn_fuzz_args
  -DCMAKE_CXX_COMPILER=${LYN_CLANGXX}
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DQt6_DIR=${Qt6_DIR})
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND _lyn_fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(lyn_fuzz
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../fuzz
  BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/fuzz
  CMAKE_ARGS ${_lyn_fuzz_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
