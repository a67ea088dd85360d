#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's first show and its memory with an empty results history and
# with one of about 40 MB, each in a private HOME / XDG data folder:
#
#   bench/history/window_start.sh BUILD [MB]
#     (BUILD has lynmaler-run and bench/history/bench_history_window; the
#     window is drawn offscreen unless QT_QPA_PLATFORM says otherwise)
#
# Prints, for each history, the time to the first frame, the time until
# the rows are in the table, what one run's row then costs the window's
# thread (run_row_ms; size_all_columns_ms beside it is one sizing of every
# column from all rows), the resident memory (after the show, after the
# load, peak), and the limit the large one must stay within: twice the
# empty history's peak plus the file's size.
set -euo pipefail

build=${1:?usage: window_start.sh BUILD [MB]}
mb=${2:-40}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# One real run's line, repeated: the history of many runs.
mkdir -p "$work/target"
line=$("$build/lynmaler-run" --json --files 1 --blocks 1 --rounds 1 "$work/target")

run() {  # name, rows: the history of that many rows, then the window
    local home=$work/$1
    mkdir -p "$home/data/Norvalde/data" "$home/config" "$home/home"
    local file=$home/data/Norvalde/data/Lynmaler-resultater.jsonl
    : >"$file"
    if [ "$2" -gt 0 ]; then
        LINE=$line awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) print ENVIRON["LINE"] }' >"$file"
    fi
    printf '%s: %s rows, %s bytes\n' "$1" "$2" "$(stat -c %s "$file")"
    env -u APPDATA HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        "$build/bench/history/bench_history_window" "$2" | sed 's/^/  /'
}

rows=$(( mb * 1024 * 1024 / (${#line} + 1) ))
run empty 0 | tee "$work/empty.txt"
run large "$rows" | tee "$work/large.txt"
peak=$(awk '/rss_peak_kb/ {print $2}' "$work/empty.txt")
size=$(awk 'NR == 1 {print $4}' "$work/large.txt")
printf 'limit for the large history: %d KB (2 x %d KB + %d KB)\n' $(( 2 * peak + size / 1024 )) "$peak" $(( size / 1024 ))
