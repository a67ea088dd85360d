#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lynmaler-run --pattern random against fio with the same file size, block
# size, read/write mix, threads and queue depth, in turn on the same folder
# so that both see the same machine: io_uring with O_DIRECT, and the
# threaded form (LYNMALER_ACCESS_THREADS=1 against fio's psync with as many
# jobs sharing one file). Per case and pair the ratios runner / fio of the
# IOPS and of the latency percentiles p50, p99 and p99.9 (fio's total
# latency, submission to completion, as the runner times it), printed as the
# median with the lowest and highest pair in brackets, and the CPU time per
# operation of each (the median).
#
#   bench/random/vs_fio.sh BUILD_DIR [FOLDER ...]
#     default folders: /dev/shm (tmpfs) and /var/tmp (the disk)
#     LYN_BENCH_REPS pairs (default 3), LYN_BENCH_SECONDS counted seconds
#     (default 3), LYN_BENCH_SIZE file size per thread (default 256M)
#     LYN_BENCH_CASES to pick cases by name (a grep pattern)
#     LYN_BENCH_CONTROL=1 runs fio a second time in each pair and prints,
#     under each case, the same ratios of fio against itself: how far apart
#     two runs of one program fall on this machine
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../packages.sh
source "$here/../packages.sh"
bench_need_packages fio python3

build=${1:?usage: vs_fio.sh BUILD_DIR [FOLDER ...]}
shift
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/dev/shm /var/tmp)
reps=${LYN_BENCH_REPS:-3}
secs=${LYN_BENCH_SECONDS:-3}
size=${LYN_BENCH_SIZE:-256M}
runner=$build/lynmaler-run
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
# The runner's ramp: a fifth of the time, at most a second.
ramp_ms=$(awk -v s="$secs" 'BEGIN {r = s / 5; if (r > 1) r = 1; printf "%d", r * 1000}')

# name engine read% threads depth block
cases=(
    "4K-Q1T1-read      io_uring 100 1 1  4096"
    "4K-Q32T1-read     io_uring 100 1 32 4096"
    "4K-Q32T1-mix70    io_uring 70  1 32 4096"
    "4K-Q1T1-read      threads  100 1 1  4096"
    "4K-Q32T1-read     threads  100 1 32 4096"
)

dirs=()
cleanup() { for d in "${dirs[@]}"; do rm -rf -- "$d"; done; }
trap cleanup EXIT

# Medians of the ratios of one case, from lines "iops p50 p99 p999 cpu" of
# the runner and of fio, pair by pair.
summarise() {
    python3 - "$1" "$2" <<'PY'
import sys, statistics
ours = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
theirs = [list(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
def fig(i):
    r = sorted(a[i] / b[i] for a, b in zip(ours, theirs) if b[i] > 0)
    return "%.3f (%.3f-%.3f)" % (statistics.median(r), r[0], r[-1]) if r else "-"
iops = statistics.median(a[0] for a in ours)
fio_iops = statistics.median(b[0] for b in theirs)
print("%10.0f %10.0f  %-20s %-20s %-20s %-20s %6.2f %6.2f" % (
    iops, fio_iops, fig(0), fig(1), fig(2), fig(3),
    statistics.median(a[4] for a in ours), statistics.median(b[4] for b in theirs)))
PY
}

# Figures of the direction that has the operations: reads unless there are none.
ours_line() {
    python3 -c '
import json, sys
j = json.loads(sys.stdin.readline())
d = "read" if j["read_percent"] > 0 else "write"
l = j["latency"][d]
iops = j["read_iops"] + j["write_iops"]
print(iops, l["p50_us"], l["p99_us"], l["p99.9_us"], j["cpu_us_per_op"], j["io_engine"], j["direct"], j["read_method"] or j["write_method"])'
}
fio_line() {
    python3 -c '
import json, sys
j = json.load(sys.stdin)
job = j["jobs"][0]
ios = iops = 0
for d in ("read", "write"):
    iops += job[d]["iops"]
    ios += job[d]["total_ios"]
d = "read" if job["read"]["total_ios"] > 0 else "write"
p = job[d]["lat_ns"]["percentile"]
runtime = job["job_runtime"] / 1000.0
cpu = (job["usr_cpu"] + job["sys_cpu"]) / 100.0 * runtime
print(iops, p["50.000000"] / 1000, p["99.000000"] / 1000, p["99.900000"] / 1000, cpu * 1e6 / max(ios, 1))'
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $reps pairs of ${secs} s (+${ramp_ms} ms ramp), files of $size"
printf '%-18s %-9s %-10s %10s %10s  %-20s %-20s %-20s %-20s %6s %6s\n' case engine folder "ours IOPS" "fio IOPS" \
    "IOPS ratio" "p50 ratio" "p99 ratio" "p99.9 ratio" "us/op" "fio"
for base in "${folders[@]}"; do
    dir=$(mktemp -d "$base/lynfiobenchXXXXXX")
    dirs+=("$dir")
    for c in "${cases[@]}"; do
        read -r name engine pct threads depth bs <<<"$c"
        if [ -n "${LYN_BENCH_CASES:-}" ] && ! grep -qE -- "$LYN_BENCH_CASES" <<<"$name $engine"; then
            continue
        fi
        ours=(--pattern random --json --size "$size" --block-size "$bs" --read-percent "$pct" --threads "$threads"
              --queue-depth "$depth" --duration "$secs" --direct --seed 1 "$dir")
        rw=randread
        [ "$pct" -lt 100 ] && rw=randrw
        # --thread: fio's jobs are threads of one process, as the runner's are
        # (by default fio forks a process per job; with 32 of them on this
        # machine's 2 cores, switching between them cost fio a quarter of
        # its IOPS in the threaded case).
        fio_args=(--name=lyn --thread --directory="$dir" --size="$size" --bs="$bs" --rw="$rw" --rwmixread="$pct"
                  --direct=1 --time_based --runtime="${secs}s" --ramp_time="${ramp_ms}ms" --lat_percentiles=1
                  --group_reporting --output-format=json --randrepeat=1)
        env_ours=()
        if [ "$engine" = io_uring ]; then
            # The runner reaps what has completed (up to the depth) and submits
            # their successors with one io_uring_enter; fio by default submits
            # and reaps one at a time, a system call per operation. Its batch
            # options make the same calls as the runner.
            fio_args+=(--ioengine=io_uring --iodepth="$depth" --numjobs="$threads"
                       --iodepth_batch_submit="$depth" --iodepth_batch_complete_min=1
                       --iodepth_batch_complete_max="$depth")
        else
            # The runner's threaded form: depth threads per file, one file per thread.
            env_ours=(LYNMALER_ACCESS_THREADS=1)
            fio_args+=(--ioengine=psync --numjobs=$((threads * depth)) --filename="$dir/fio.shared")
        fi
        o=$(mktemp) f=$(mktemp) g=$(mktemp)
        note=""
        for ((i = 0; i < reps; i++)); do
            line=$(env "${env_ours[@]}" "$runner" "${ours[@]}" | ours_line)
            read -r a b c2 d e used direct method <<<"$line"
            echo "$a $b $c2 $d $e" >>"$o"
            note="$used, direct=$direct ($method)"
            fio "${fio_args[@]}" 2>/dev/null | fio_line >>"$f"
            if [ "${LYN_BENCH_CONTROL:-0}" = 1 ]; then
                fio "${fio_args[@]}" 2>/dev/null | fio_line >>"$g"
            fi
            rm -f "$dir"/lyn.* "$dir"/fio.shared
        done
        printf '%-18s %-9s %-10s ' "$name" "$engine" "$base"
        summarise "$o" "$f"
        if [ -s "$g" ]; then
            printf '%-18s %-9s %-10s ' "  fio against fio" "" ""
            summarise "$g" "$f"
        fi
        echo "    runner: $note"
        rm -f "$o" "$f" "$g"
    done
done
