#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package lynmaler_<version>_<arch>.deb in build-pkg/.
# Usage: scripts/package.sh [build-dir]   (default: build-pkg)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
# dpkg-shlibdeps (dpkg-dev) fills in the dependencies of the package.
lyn_install_deps dpkg-dev file
build=${1:-build-pkg}
jobs=${LYN_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYN_TESTS=OFF -DLYN_BENCH=OFF
cmake --build "$build" --target Lynmaler -j "$jobs"
(cd "$build" && cpack -G DEB)
ls -l "$build"/lynmaler_*.deb
