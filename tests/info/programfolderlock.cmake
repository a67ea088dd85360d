# SPDX-License-Identifier: MIT
# Read by ctest after the discovered tests of test_info are defined.
#
# The updater tests look beside the running program, the test executable, and
# one of them puts an updater there for a moment. The C and Norwegian copies
# of each test run as separate processes, possibly at the same time, so these
# tests take one lock: none of them sees another's file.
foreach(_lyn_test IN LISTS test_info_C_TESTS test_info_nb_NO_TESTS)
  if(_lyn_test MATCHES "^UpdaterTest\\.")
    set_tests_properties(${_lyn_test} PROPERTIES RESOURCE_LOCK lyn_program_folder)
  endif()
endforeach()
