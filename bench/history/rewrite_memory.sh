#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of the window while it loads a results history of about 60 MB
# with one line that is not a record, so that the file is written anew
# without it (the bad line set aside), against the limit of twice the peak
# with an empty history plus the file's size. Each history in a private
# HOME / XDG data folder:
#
#   bench/history/rewrite_memory.sh BUILD [MB]
#     (BUILD has lynmaler-run and bench/history/bench_history_window; the
#     window is drawn offscreen unless QT_QPA_PLATFORM says otherwise)
#
# Prints for each history the peak resident memory as /usr/bin/time -v
# gives it (and the window's own VmHWM), then the limit, and checks that
# the rewritten file kept exactly the good lines.
set -euo pipefail

build=${1:?usage: rewrite_memory.sh BUILD [MB]}
mb=${2:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

mkdir -p "$work/target"
line=$("$build/lynmaler-run" --json --files 1 --blocks 1 --rounds 1 "$work/target")

run() {  # name, rows: that many rows with one bad line in the middle
    local home=$work/$1
    mkdir -p "$home/data/Norvalde/data" "$home/config" "$home/home"
    local file=$home/data/Norvalde/data/Lynmaler-resultater.jsonl
    : >"$file"
    local good=0
    if [ "$2" -gt 0 ]; then
        LINE=$line awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) print (i == int(n / 2) ? "{not a record" : ENVIRON["LINE"]) }' >"$file"
        good=$(( $2 - 1 ))
    fi
    printf '%s: %s rows, %s bytes\n' "$1" "$2" "$(stat -c %s "$file")"
    env -u APPDATA HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        /usr/bin/time -v -o "$work/$1.time" "$build/bench/history/bench_history_window" "$good" \
        | grep -E 'rss|load' | sed 's/^/  /'
    printf '  max_rss_kb %s\n' "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/$1.time")"
    if [ "$2" -gt 0 ]; then
        local kept
        kept=$(grep -cxF -- "$line" "$file" || true)
        printf '  good lines kept: %s of %s; lines now: %s\n' "$kept" "$good" "$(wc -l <"$file")"
    fi
}

rows=$(( mb * 1024 * 1024 / (${#line} + 1) ))
run empty 0 | tee "$work/empty.txt"
run large "$rows" | tee "$work/large.txt"
peak=$(awk '/max_rss_kb/ {print $2}' "$work/empty.txt")
size=$(awk 'NR == 1 {print $4}' "$work/large.txt")
printf 'limit for the large history: %d KB (2 x %d KB + %d KB)\n' $(( 2 * peak + size / 1024 )) "$peak" $(( size / 1024 ))
