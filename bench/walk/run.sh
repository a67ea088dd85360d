#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the search walk against `find` and a bare readdir walk on a tree of
# about 100000 entries on tmpfs.  Usage: bench/walk/run.sh BUILD_DIR [TREE]
set -euo pipefail
build=${1:?build directory}
tree=${2:-/dev/shm/lyn-walk-tree}
cmake --build "$build" --target bench_walk -j2 >/dev/null
"$build/bench/walk/bench_walk" "$tree" 1 >/dev/null  # makes the tree, warms the cache
echo "find:"
for i in 1 2 3 4 5; do
  /usr/bin/time -f "  %e s" find "$tree" | wc -l
done
"$build/bench/walk/bench_walk" "$tree" 5
