#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the INI reader fuzzer (fuzz/CMakeLists.txt, clang and libFuzzer)
# and runs it.
#   fuzz/run.sh [seconds]   (default 180)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${FUZZ_OUT:-$(dirname "$here")/build-fuzz}
secs=${1:-180}
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}"
cmake --build "$out" --target ini_fuzz
mkdir -p "$out/corpus"
# A few starting inputs so the fuzzer begins from real files.
printf '[STANDARD]\r\nLogToFile=1\r\n; c\r\n' > "$out/corpus/start1"
printf '\357\273\277[A]\nk = v\n[a]\nk=2\n' > "$out/corpus/start2"
printf '\377\376[\000A\000]\000\n\000' > "$out/corpus/start3"
# An input that fails is kept in $out as crash-… (or leak-…, timeout-…).
"$out/ini_fuzz" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$out/" "$out/corpus"
