#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per round of the whole-number, string and floating-point
# loops, counted by callgrind over the loop function and all it calls, for
# N and 2N rounds.  Usage: bench/callgrind/run.sh BUILD_DIR [N]
set -euo pipefail
build=${1:?build directory}
n=${2:-100000}
cmake --build "$build" --target bench_callgrind -j2 >/dev/null
exe="$build/bench/callgrind/bench_callgrind"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # test function rounds
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.$1.$3" \
    --toggle-collect="bench::$2*" "$exe" "$1" "$3" >/dev/null 2>&1
  sed -n 's/^summary: *//p' "$out/cg.$1.$3"
}
printf '%-8s %10s %14s %14s %10s %8s\n' test rounds "Ir(N)" "Ir(2N)" "Ir/round" "2N/N"
for t in integer:integerRounds string:stringRounds float:floatRounds; do
  name=${t%%:*}; fn=${t##*:}
  rounds=$n
  [ "$name" = string ] && rounds=$((n / 10))
  a=$(count "$name" "$fn" "$rounds")
  b=$(count "$name" "$fn" $((rounds * 2)))
  awk -v t="$name" -v r="$rounds" -v a="$a" -v b="$b" \
    'BEGIN { printf "%-8s %10d %14d %14d %10.1f %8.4f\n", t, r, a, b, (b - a) / r, b / a }'
done
