#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's run against the bare loop (bench_transfer, which runs both in
# one process), for two builds in turn: OLD, NEW, OLD, NEW, … so that both
# see the same machine. Prints, per configuration, the median of each
# build's own pair ratios (program / bare loop) over the turns, with the
# lowest and highest in brackets, and each build's peak resident memory.
#
#   bench/transfer/window_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]
#     (default folder /dev/shm; LYN_BENCH_TURNS turns, default 3; the window
#     is drawn offscreen unless QT_QPA_PLATFORM says otherwise)
set -euo pipefail

old=${1:?usage: window_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]}
new=${2:?usage: window_old_vs_new.sh OLD_BUILD NEW_BUILD [FOLDER]}
folder=${3:-/dev/shm}
turns=${LYN_BENCH_TURNS:-3}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$(mktemp -d)
trap 'rm -rf -- "$out"' EXIT

for ((i = 0; i < turns; i++)); do
    for which in old new; do
        dir=$old
        [ "$which" = new ] && dir=$new
        "$dir/bench/transfer/bench_transfer" "$folder" 2>/dev/null >"$out/$which.$i"
    done
done

summary() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
                                              printf "%.3f (%.3f…%.3f)", m, a[1], a[NR]}'; }
printf '%-32s %-24s %-24s\n' configuration "old / bare" "new / bare"
# The lines of a configuration: its name up to the folder, the pair-ratio median after it.
grep -h '^default\|^Stor blokk' "$out/old.0" | while IFS= read -r line; do
    name=${line%% /*}
    name=$(echo "$name" | sed 's/ *$//')
    # The name, then the folder: "default …" is not "default … vis".
    # A build whose bench does not know a configuration (or LYN_BENCH_ONLY) shows "-".
    ratios() { { grep -h "^$name  */" "$out/$1".* || true; } |
               awk '{for (i = 1; i <= NF; i++) if ($i ~ /^\(/) print $(i - 1)}'; }
    o=$(ratios old | summary)
    n=$(ratios new | summary)
    [ -n "$(ratios old)" ] || o=-
    [ -n "$(ratios new)" ] || n=-
    printf '%-32s %-24s %-24s\n' "$name" "$o" "$n"
done
for which in old new; do
    printf '%s peak resident memory: ' "$which"
    grep -h 'peak resident' "$out/$which".* | sed -n 's/.*, \([0-9]*\) KB after all runs.*/\1 KB/p' | tr '\n' ' '
    echo
done
