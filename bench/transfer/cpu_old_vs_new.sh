#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of lynmaler-run, in turn on the same folder, compared by the
# processor time each run takes (perf's task-clock: user and system time of
# the process, in ms) rather than by its rate: on a machine that others load
# heavily the wall time, and with it the rate, varies by a factor of two from
# run to run, while the processor time a run needs varies far less. Printed
# per configuration as the median with the lowest and highest in brackets,
# and new over old of the medians.
#
#   bench/transfer/cpu_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]
#     (default folder /dev/shm; LYN_BENCH_REPS rounds, default 15)
set -euo pipefail

old=${1:?usage: cpu_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]}
new=${2:?usage: cpu_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]}
base=${3:-/dev/shm}
reps=${LYN_BENCH_REPS:-15}
for exe in "$old/lynmaler-run" "$new/lynmaler-run"; do
    [ -x "$exe" ] || { echo "missing $exe" >&2; exit 2; }
done
command -v perf >/dev/null || { echo "needs perf (linux-perf)" >&2; exit 2; }

dir=$(mktemp -d "$base/lyncpuXXXXXX")
trap 'rm -rf -- "$dir"' EXIT
summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.1f (%.1f…%.1f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.3f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# The task-clock of one run in ms.
cpu() {
    perf stat -x, -e task-clock "$1/lynmaler-run" --files "$2" --blocks "$3" --block-size "$4" --rounds "$5" \
        "$dir" 2>&1 >/dev/null | awk -F, '$3 == "task-clock" {print $1}'
}

printf '%-20s %-26s %-26s %8s\n' configuration "old ms" "new ms" "new/old"
for c in "32 512 1024 16" "1 512 65536 16"; do
    read -r f b s r <<<"$c"
    cpu "$old" "$f" "$b" "$s" "$r" >/dev/null; cpu "$new" "$f" "$b" "$s" "$r" >/dev/null
    o=() n=()
    for ((i = 0; i < reps; i++)); do
        if ((i % 2)); then
            n+=("$(cpu "$new" "$f" "$b" "$s" "$r")"); o+=("$(cpu "$old" "$f" "$b" "$s" "$r")")
        else
            o+=("$(cpu "$old" "$f" "$b" "$s" "$r")"); n+=("$(cpu "$new" "$f" "$b" "$s" "$r")")
        fi
    done
    om=$(printf '%s\n' "${o[@]}" | median); nm=$(printf '%s\n' "${n[@]}" | median)
    printf '%-20s %-26s %-26s %8.3f\n' "${f}x${b}x${s}x${r}" "$(printf '%s\n' "${o[@]}" | summary)" \
        "$(printf '%s\n' "${n[@]}" | summary)" "$(awk -v a="$nm" -v b="$om" 'BEGIN {print a / b}')"
done
