#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages lynmaler_<version>_<arch>.deb (the window),
# lynmaler-run_<version>_<arch>.deb (the command-line runner) and, where
# Open MPI's development files are installed, lynmaler-mpi_<version>_<arch>.deb
# (many clients over MPI) in build-pkg/:
# a release build with Debian's hardening flags (format checks, fortify,
# strong stack protector, relro and bind-now, PIE), made into packages by
# CPack.
# Usage: scripts/package.sh [build-dir]   (default: build-pkg)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
# dpkg-dev gives dpkg-buildflags and dpkg-shlibdeps, which fills in the
# package's library dependencies; dpkg-shlibdeps needs file.
lyn_install_deps dpkg-dev file
build=${1:-build-pkg}
jobs=${LYN_JOBS:-$(nproc)}

# The flags are given to CMake explicitly rather than through the
# environment, which CMake only reads when a build folder is first
# configured. CMake ignores CPPFLAGS, where fortify is, so they go in front
# of the compiler flags.
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cppflags=$(flag CPPFLAGS)
# Also stack-clash protection, which later Debian releases add to these
# flags themselves. (Their -fcf-protection is left out: Debian 12's C start
# files are not marked for it, so the linker would drop the marking anyway.)
extra="-fstack-clash-protection"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYN_TESTS=OFF -DLYN_BENCH=OFF \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_C_FLAGS="$cppflags $(flag CFLAGS) $extra" \
  -DCMAKE_CXX_FLAGS="$cppflags $(flag CXXFLAGS) $extra" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)"
cmake --build "$build" -j "$jobs"
rm -f "$build"/lynmaler_*.deb "$build"/lynmaler-run_*.deb "$build"/lynmaler-mpi_*.deb
(cd "$build" && cpack -G DEB)
ls -l "$build"/lynmaler_*.deb "$build"/lynmaler-run_*.deb
if [ -e "$build/lynmaler-mpi" ]; then ls -l "$build"/lynmaler-mpi_*.deb; fi
