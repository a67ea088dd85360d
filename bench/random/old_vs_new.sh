#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of lynmaler-run --pattern random (an older and a newer one), in
# turn on the same folder with the same settings, so that both see the same
# machine. Per round the ratio new / old of the IOPS (read and write
# together) and each build's peak resident memory, printed as the median
# with the lowest and highest in brackets. For the figures against fio see
# vs_fio.sh.
#
#   bench/random/old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]
#     (default folders: /dev/shm and /var/tmp; LYN_BENCH_REPS rounds, default 5;
#      LYN_BENCH_SECONDS counted seconds per run, default 2)
set -euo pipefail

old=${1:?usage: old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]}
new=${2:?usage: old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]}
shift 2
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/dev/shm /var/tmp)
reps=${LYN_BENCH_REPS:-5}
seconds=${LYN_BENCH_SECONDS:-2}
for exe in "$old/lynmaler-run" "$new/lynmaler-run" /usr/bin/time; do
    [ -x "$exe" ] || { echo "missing $exe" >&2; exit 2; }
done

# name: threads, queue depth, read percent
cases=("Q1T1-read 1 1 100" "Q32T1-read 1 32 100" "Q8T4-mix 4 8 70")
summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

dirs=()
cleanup() { for d in "${dirs[@]}"; do rm -rf -- "$d"; done; }
trap cleanup EXIT
tmp=$(mktemp)
dirs+=("$tmp" "$tmp.rss")

# One run: its IOPS (read + write) on standard output, its peak RSS (KiB) in $tmp.rss.
runner() {
    /usr/bin/time -f %M -o "$tmp.rss" "$1/lynmaler-run" "${@:2}" |
        python3 -c 'import json, sys
o = json.loads(sys.stdin.readline())
print(o.get("read_iops", 0) + o.get("write_iops", 0))'
}

printf '%-14s %-10s %-26s %10s %10s\n' case folder "new / old IOPS" "old RSS" "new RSS"
for base in "${folders[@]}"; do
    dir=$(mktemp -d "$base/lynrandomXXXXXX")
    dirs+=("$dir")
    for c in "${cases[@]}"; do
        read -r name threads depth read <<<"$c"
        args=(--pattern random --json --size 64M --block-size 4096 --threads "$threads" --queue-depth "$depth"
              --read-percent "$read" --duration "$seconds" "$dir")
        runner "$old" "${args[@]}" >/dev/null
        ratios=() oldm=() newm=()
        for ((i = 0; i < reps; i++)); do
            if ((i % 2)); then
                n=$(runner "$new" "${args[@]}"); nm=$(cat "$tmp.rss")
                o=$(runner "$old" "${args[@]}"); om=$(cat "$tmp.rss")
            else
                o=$(runner "$old" "${args[@]}"); om=$(cat "$tmp.rss")
                n=$(runner "$new" "${args[@]}"); nm=$(cat "$tmp.rss")
            fi
            ratios+=("$(awk -v a="$n" -v b="$o" 'BEGIN {print a / b}')")
            oldm+=("$om")
            newm+=("$nm")
        done
        printf '%-14s %-10s %-26s %10s %10s\n' "$name" "$base" "$(printf '%s\n' "${ratios[@]}" | summary)" \
            "$(printf '%s\n' "${oldm[@]}" | median)" "$(printf '%s\n' "${newm[@]}" | median)"
    done
done
