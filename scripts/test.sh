#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Lynmaler with its tests and runs them: once as a normal build (by
# ctest, one process a test, and each test binary once more as one whole
# process), once under AddressSanitizer and UBSan, the fuzz targets for a
# minute each, and the engine, benchmark and window tests once more under
# ThreadSanitizer. LYN_JOBS sets how many jobs build and test at once (all
# cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
lyn_install_test_deps
jobs=${LYN_JOBS:-$(nproc)}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
# The same tests, each binary as one process.
scripts/whole-process-tests.sh build "$jobs"
# The real program driven from outside over the accessibility bus.
tests/a11y/run_atspi_check.sh build/Lynmaler
# The window comes back where it was under a real window manager.
scripts/placement-check.sh build/Lynmaler
# The installed tree, and the release packages (build-pkg/) under lintian.
scripts/validate-install.sh build

# Every mode of the runner against a real SMB share (Samba in a network
# namespace), mounted through smbnetfs and through gvfs.
tests/share/run_share_check.sh build/lynmaler-run

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYN_SANITIZE=ON -DLYN_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs")

# The fuzz targets (clang and libFuzzer), a minute each.
FUZZ_OUT=$PWD/build-fuzz sh fuzz/run.sh 60

# Threads: the tests that run the engine, the benchmarks and the window.
# tests/tsan.supp names only Qt's and Open MPI's own code, which is not
# built for it. One test is left out: the quit under the search walk,
# which runs in a forked child, where ThreadSanitizer does not follow
# threads. Threads do not change with the locale, so each test runs once,
# under C.UTF-8.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYN_TSAN=ON -DLYN_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target test_engine test_kinds test_benchmarks test_main test_cli
supp=$PWD/tests/tsan.supp
(cd build-tsan && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="suppressions=$supp second_deadlock_stack=1" \
  ctest --output-on-failure -j "$jobs" -E '_NOT_BUILT|[.]nb_NO$|^SearchTabTest[.]QuittingEndsTheWalkAfterTheEntryInProgress')
