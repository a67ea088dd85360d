#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of lynmaler-run (an older and a newer one) against the bare loop
# of the same system calls, in turn on the same folder, so that all three see
# the same machine. Per round of three runs two ratios, each runner's KB/s
# over the bare loop's, and each runner's peak resident memory.
# Printed as the median, with the lowest and highest in brackets.
#
#   bench/transfer/old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]
#     (default folders: /dev/shm and the current folder; LYN_BENCH_REPS rounds, default 7)
#
# The bare loop comes from NEW_BUILD (build the targets lynmaler-run and
# bench_transfer in both; for the older one a worktree at its commit will do).
set -euo pipefail

old=${1:?usage: old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]}
new=${2:?usage: old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER ...]}
shift 2
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/dev/shm "$PWD")
reps=${LYN_BENCH_REPS:-7}
bare=$new/bench/transfer/bench_transfer
for exe in "$old/lynmaler-run" "$new/lynmaler-run" "$bare" /usr/bin/time; do
    [ -x "$exe" ] || { echo "missing $exe" >&2; exit 2; }
done

configs=("32 512 1024 16" "1 512 65536 16")
summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }

dirs=()
cleanup() { for d in "${dirs[@]}"; do rm -rf -- "$d"; done; }
trap cleanup EXIT

# One runner: its KB/s on the first line of $tmp.out, its peak RSS (KiB) in $tmp.rss.
tmp=$(mktemp)
dirs+=("$tmp")
runner() {
    /usr/bin/time -f %M -o "$tmp.rss" "$1/lynmaler-run" "${@:2}" | sed -n 's/.*"kb_per_s":\([0-9]*\).*/\1/p' >"$tmp.out"
    dirs+=("$tmp.rss" "$tmp.out")
}

printf '%-20s %-12s %-24s %-24s %10s %10s\n' configuration folder "old / bare" "new / bare" "old RSS" "new RSS"
for base in "${folders[@]}"; do
    dir=$(mktemp -d "$base/lynoldnewXXXXXX")
    dirs+=("$dir")
    for c in "${configs[@]}"; do
        read -r f b s r <<<"$c"
        args=(--json --files "$f" --blocks "$b" --block-size "$s" --rounds "$r" "$dir")
        runner "$old" "${args[@]}"; runner "$new" "${args[@]}"; "$bare" --bare "$dir" "$f" "$b" "$s" "$r" >/dev/null
        oldr=() newr=() oldm=() newm=()
        for ((i = 0; i < reps; i++)); do
            # The order turns each round, so that neither build always follows the other.
            if ((i % 2)); then
                runner "$new" "${args[@]}"; n=$(cat "$tmp.out"); nm=$(cat "$tmp.rss")
                runner "$old" "${args[@]}"; o=$(cat "$tmp.out"); om=$(cat "$tmp.rss")
            else
                runner "$old" "${args[@]}"; o=$(cat "$tmp.out"); om=$(cat "$tmp.rss")
                runner "$new" "${args[@]}"; n=$(cat "$tmp.out"); nm=$(cat "$tmp.rss")
            fi
            x=$("$bare" --bare "$dir" "$f" "$b" "$s" "$r")
            oldr+=("$(ratio "$o" "$x")")
            newr+=("$(ratio "$n" "$x")")
            oldm+=("$om")
            newm+=("$nm")
        done
        printf '%-20s %-12s %-24s %-24s %10s %10s\n' "${f}x${b}x${s}x${r}" "$base" \
            "$(printf '%s\n' "${oldr[@]}" | summary)" "$(printf '%s\n' "${newr[@]}" | summary)" \
            "$(printf '%s\n' "${oldm[@]}" | median)" "$(printf '%s\n' "${newm[@]}" | median)"
    done
done
