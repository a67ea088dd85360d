#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Lynmaler and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
lyn_install_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYN_TESTS=OFF -DLYN_BENCH=OFF
cmake --build build --target Lynmaler
exec ./build/Lynmaler "$@"
