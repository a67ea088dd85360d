#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What "Kontroller data" costs: lynmaler-run with --verify against the same
# run without it, in turn on the same folder (tmpfs by default, where the
# storage costs least and the check shows most). Per pair two ratios,
# verified / plain:
#   rate  the KB/s each reports from its own timing of the run
#   wall  the whole processes, start-up and exit included (plain wall / verified wall)
# Printed as the median, with the lowest and highest pair in brackets. Then
# the peak resident memory of a verified run of 4 files and of 64 (16 times
# more), each the highest of its runs, from /usr/bin/time.
#
#   bench/verify/verified_vs_plain.sh BUILD_DIR [FOLDER]
#     (default folder /dev/shm; LYN_BENCH_REPS pairs, default 7)
set -euo pipefail

build=${1:?usage: verified_vs_plain.sh BUILD_DIR [FOLDER]}
base=${2:-/dev/shm}
reps=${LYN_BENCH_REPS:-7}
runner=$build/lynmaler-run
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 2; }

# files blocks block-size rounds: 64 KiB blocks, 1 GiB each way, and 1 KiB blocks, 256 MiB each way.
configs=("4 256 65536 16" "32 512 1024 16")

now() { date +%s.%N; }
summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
rateOf() { sed -n 's/.*"kb_per_s":\([0-9]*\).*/\1/p'; }

dir=$(mktemp -d "$base/lynverifybenchXXXXXX")
trap 'rm -rf -- "$dir"' EXIT

printf '%-20s %-12s %14s %12s  %-22s %s\n' configuration folder "verified KB/s" "plain KB/s" "rate ratio" "wall ratio"
for c in "${configs[@]}"; do
    read -r f b s r <<<"$c"
    args=(--json --files "$f" --blocks "$b" --block-size "$s" --rounds "$r")
    "$runner" "${args[@]}" --verify "$dir" >/dev/null  # warm-up of both
    "$runner" "${args[@]}" "$dir" >/dev/null
    ours=() theirs=() rate=() wall=()
    for ((i = 0; i < reps; i++)); do
        # Which goes first alternates, so that neither always meets a warmer machine.
        if ((i % 2 == 0)); then
            t0=$(now); v=$("$runner" "${args[@]}" --verify "$dir" | rateOf); t1=$(now)
            p=$("$runner" "${args[@]}" "$dir" | rateOf); t2=$(now)
            vw=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'); pw=$(awk -v a="$t1" -v b="$t2" 'BEGIN {print b - a}')
        else
            t0=$(now); p=$("$runner" "${args[@]}" "$dir" | rateOf); t1=$(now)
            v=$("$runner" "${args[@]}" --verify "$dir" | rateOf); t2=$(now)
            pw=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'); vw=$(awk -v a="$t1" -v b="$t2" 'BEGIN {print b - a}')
        fi
        ours+=("$v")
        theirs+=("$p")
        rate+=("$(awk -v a="$v" -v b="$p" 'BEGIN {print a / b}')")
        wall+=("$(awk -v a="$pw" -v b="$vw" 'BEGIN {print a / b}')")
    done
    printf '%-20s %-12s %14s %12s  %-22s %s\n' "${f}x${b}x${s}x${r}" "$base" \
        "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${theirs[@]}" | median)" \
        "$(printf '%s\n' "${rate[@]}" | summary)" "$(printf '%s\n' "${wall[@]}" | summary)"
done

# Peak memory: nothing is kept per block or per file beyond the file slots.
peak() {
    local most=0 kb
    for ((i = 0; i < 3; i++)); do
        kb=$({ /usr/bin/time -f '%M' "$runner" --json --verify --files "$1" --blocks 256 --block-size 4096 \
                   --rounds 2 "$dir" >/dev/null; } 2>&1 | tail -1)
        ((kb > most)) && most=$kb
    done
    echo "$most"
}
few=$(peak 4)
many=$(peak 64)
printf 'peak RSS, verified, 4 files: %s KiB; 64 files: %s KiB; ratio %s\n' "$few" "$many" \
    "$(awk -v a="$many" -v b="$few" 'BEGIN {printf "%.3f", a / b}')"
