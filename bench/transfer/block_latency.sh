#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What timing every block costs: lynmaler-run with --block-latency against
# lynmaler-run without it, in turn on the same folder, pair by pair. Per
# pair the ratio of the KB/s each reports (with / without), and the ratio of
# the CPU seconds (user + system) each process used (without / with), which
# holds still on a machine that is busy with other work where the rates do
# not; printed as the median with the lowest and highest pair in brackets. Then the peak memory
# (maximum resident set, from /usr/bin/time -v) of runs with 10 times as many
# operations as each other, with the option on: the histograms are of fixed
# size, so the memory stays flat.
#
#   bench/transfer/block_latency.sh BUILD_DIR [FOLDER ...]
#     (default folder: /dev/shm; LYN_BENCH_REPS pairs, default 7)
set -euo pipefail

build=${1:?usage: block_latency.sh BUILD_DIR [FOLDER ...]}
shift
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/dev/shm)
reps=${LYN_BENCH_REPS:-7}
runner=$build/lynmaler-run
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 2; }

# files blocks block-size rounds: the default configuration, small blocks.
configs=("32 512 1024 16" "8 4096 1024 8")

summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
cpuFile=$(mktemp)
# Prints "KB/s CPU-seconds" of one run.
rate() {
    local kbs
    kbs=$(/usr/bin/time -f '%U %S' -o "$cpuFile" "$runner" "$@" | sed -n 's/.*"kb_per_s":\([0-9]*\).*/\1/p')
    echo "$kbs $(awk '{print $1 + $2}' "$cpuFile")"
}

dirs=()
cleanup() { for d in "${dirs[@]}"; do rm -rf -- "$d"; done; rm -f -- "$cpuFile"; }
trap cleanup EXIT

printf '%-22s %-10s %14s %14s  %-22s %s\n' configuration folder "timed KB/s" "untimed KB/s" "rate timed/untimed" \
    "CPU untimed/timed"
for base in "${folders[@]}"; do
    dir=$(mktemp -d "$base/lynlatbenchXXXXXX")
    dirs+=("$dir")
    for c in "${configs[@]}"; do
        read -r f b s r <<<"$c"
        args=(--json --files "$f" --blocks "$b" --block-size "$s" --rounds "$r" "$dir")
        rate "${args[@]}" >/dev/null
        rate --block-latency "${args[@]}" >/dev/null
        on=() off=() ratio=() cpu=()
        for ((i = 0; i < reps; i++)); do
            # Alternate which goes first, so that neither always meets a warm cache.
            if ((i % 2)); then
                read -r x xc <<<"$(rate "${args[@]}")"; read -r y yc <<<"$(rate --block-latency "${args[@]}")"
            else
                read -r y yc <<<"$(rate --block-latency "${args[@]}")"; read -r x xc <<<"$(rate "${args[@]}")"
            fi
            on+=("$y") off+=("$x")
            ratio+=("$(awk -v a="$y" -v b="$x" 'BEGIN {print a / b}')")
            cpu+=("$(awk -v a="$xc" -v b="$yc" 'BEGIN {print (b > 0) ? a / b : 1}')")
        done
        printf '%-22s %-10s %14s %14s  %-22s %s\n' "${f}x${b}x${s}x${r}" "$base" \
            "$(printf '%s\n' "${on[@]}" | median)" "$(printf '%s\n' "${off[@]}" | median)" \
            "$(printf '%s\n' "${ratio[@]}" | summary)" "$(printf '%s\n' "${cpu[@]}" | summary)"
    done
done

if [ -x /usr/bin/time ]; then
    dir=${dirs[0]}
    printf '\n%-40s %s\n' "run with --block-latency" "peak memory (KB)"
    for blocks in 64 640 6400; do
        kb=$( { /usr/bin/time -v "$runner" --json --block-latency --files 8 --blocks "$blocks" --rounds 4 "$dir" \
                >/dev/null; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')
        printf '%-40s %s\n' "8 files x $blocks blocks x 4 rounds" "$kb"
    done
fi
