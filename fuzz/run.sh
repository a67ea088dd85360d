#!/bin/sh
# Builds the INI reader fuzzer with clang and libFuzzer and runs it.
#   fuzz/run.sh [seconds]   (default 180)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_OUT:-$root/build-fuzz}
secs=${1:-180}
mkdir -p "$out/corpus"
flags=$(pkg-config --cflags --libs Qt6Core)
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
    -I"$root/src" "$here/ini_fuzz.cpp" "$root/src/common/inidocument.cpp" \
    "$root/src/platform/codepage.cpp" $flags -o "$out/ini_fuzz"
# A few starting inputs so the fuzzer begins from real files.
printf '[STANDARD]\r\nLogToFile=1\r\n; c\r\n' > "$out/corpus/start1"
printf '\357\273\277[A]\nk = v\n[a]\nk=2\n' > "$out/corpus/start2"
printf '\377\376[\000A\000]\000\n\000' > "$out/corpus/start3"
"$out/ini_fuzz" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 "$out/corpus"
