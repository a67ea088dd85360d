#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs each test binary of a build once as one whole process, all its tests
# in a row, under offscreen and C.UTF-8, besides ctest's one process a test:
# a test must not lean on running alone (a data folder of its own, nothing
# left running behind it). The binaries run side by side, JOBS at a time;
# the output of each that fails is printed.
#   scripts/whole-process-tests.sh BUILD [JOBS]
set -euo pipefail
build=${1:?usage: whole-process-tests.sh BUILD [JOBS]}
jobs=${2:-$(nproc)}
logs=$build/whole-process
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.rc
mapfile -t bins < <(find "$build/tests" -maxdepth 1 -type f -name 'test_*' -perm -u+x | sort)
if [ ${#bins[@]} -eq 0 ]; then
  echo "whole-process-tests.sh: no test binaries in $build/tests" >&2
  exit 1
fi
printf '%s\n' "${bins[@]}" | xargs -P "$jobs" -I{} sh -c '
  log=$2/$(basename "$1")
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$1" --gtest_brief=1 >"$log.log" 2>&1 </dev/null
  echo $? >"$log.rc"' sh {} "$logs"
failed=0
for b in "${bins[@]}"; do
  n=$(basename "$b")
  rc=$(cat "$logs/$n.rc" 2>/dev/null || echo "?")
  if [ "$rc" = 0 ]; then
    echo "$n as one process: $(grep -h '^\[  PASSED  \]' "$logs/$n.log" || echo passed)"
  else
    failed=1
    echo "$n as one process failed ($rc):"
    cat "$logs/$n.log"
  fi
done
exit "$failed"
