#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lynmaler-run against the bare loop of the same system calls in the same
# order (bench_transfer --bare), in turn on the same folder so that both see
# the same machine. Per pair two ratios, runner / bare loop:
#   rate  the KB/s each reports from its own timing of the run
#   wall  the whole processes, start-up and exit included (bare wall / runner wall)
# Printed as the median, with the lowest and highest pair in brackets.
#
#   bench/transfer/cli_vs_bare.sh BUILD_DIR [FOLDER ...]
#     (default folders: /dev/shm and the current folder; LYN_BENCH_REPS pairs, default 5)
set -euo pipefail

build=${1:?usage: cli_vs_bare.sh BUILD_DIR [FOLDER ...]}
shift
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/dev/shm "$PWD")
reps=${LYN_BENCH_REPS:-5}
runner=$build/lynmaler-run
bare=$build/bench/transfer/bench_transfer
for exe in "$runner" "$bare"; do
    [ -x "$exe" ] || { echo "missing $exe (build the targets lynmaler-run and bench_transfer)" >&2; exit 2; }
done

# files blocks block-size rounds: the default configuration and "Stor blokk".
configs=("32 512 1024 16" "1 512 65536 16")

now() { date +%s.%N; }
# Median, lowest and highest of the numbers on standard input.
summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

dirs=()
cleanup() { for d in "${dirs[@]}"; do rm -rf -- "$d"; done; }
trap cleanup EXIT

printf '%-26s %-16s %12s %12s  %-22s %s\n' configuration folder "runner KB/s" "bare KB/s" "rate ratio" "wall ratio"
for base in "${folders[@]}"; do
    dir=$(mktemp -d "$base/lynclibenchXXXXXX")
    dirs+=("$dir")
    for c in "${configs[@]}"; do
        read -r f b s r <<<"$c"
        args=(--json --files "$f" --blocks "$b" --block-size "$s" --rounds "$r" "$dir")
        # Warm-up of both.
        "$runner" "${args[@]}" >/dev/null
        "$bare" --bare "$dir" "$f" "$b" "$s" "$r" >/dev/null
        ours=() theirs=() rate=() wall=()
        for ((i = 0; i < reps; i++)); do
            t0=$(now)
            o=$("$runner" "${args[@]}" | sed -n 's/.*"kb_per_s":\([0-9]*\).*/\1/p')
            t1=$(now)
            x=$("$bare" --bare "$dir" "$f" "$b" "$s" "$r")
            t2=$(now)
            ours+=("$o")
            theirs+=("$x")
            rate+=("$(awk -v a="$o" -v b="$x" 'BEGIN {print a / b}')")
            wall+=("$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {print (c - b) / (b - a)}')")
        done
        printf '%-26s %-16s %12s %12s  %-22s %s\n' "${f}x${b}x${s}x${r}" "$base" \
            "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${theirs[@]}" | median)" \
            "$(printf '%s\n' "${rate[@]}" | summary)" "$(printf '%s\n' "${wall[@]}" | summary)"
    done
done
