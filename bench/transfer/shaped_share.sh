#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lynmaler-run's latency figures against fio's on a share where every round
# trip costs about 10 ms: sshfs over loopback to a private sshd, through
# delay_relay.py, which holds back each direction by LYN_SHAPED_DELAY_MS
# (default 5). After a short warm-up run, per configuration,
# lynmaler-run --json --block-latency and fio doing the same in one job
# file: per round one job writing the files one after the other (psync, the
# same block size and file size, each file created when fio opens it), then
# one reading them and deleting them, so that the next round writes new
# files from empty as the run does; fio's completion latency of all the
# rounds' blocks put together. Printed side by side: count, p50, p99, mean
# and longest of every kind of operation lynmaler-run times (the file
# operations have no fio figure), then the rates: lynmaler-run's write and
# read MB/s count the block transfers only, as does fio's "blocks" figure
# (bytes over the sum of its completion times); fio's "job" figure counts
# its whole jobs, opens and closes included, as the run's KB/s does.
#
# Where the two cannot do the same: the run creates all its files, writes
# them one after the other and then closes them all, while fio closes each
# file before it opens the next. sshfs sends writes ahead without waiting
# for their answers and a close waits for them all; with several files the
# run's writes of the next file queue behind the answers still due for the
# last one, where fio's have waited for them in its close. The one-file
# configuration shows the blocks without that difference.
#
#   bench/transfer/shaped_share.sh BUILD_DIR
#     (as root; installs openssh-server, sshfs, fio if missing; touches no
#      system ssh configuration: keys, sshd and mount live in a temporary
#      folder. LYN_SHAPED_CONFIGS: "files blocks block-size rounds;..."
#      default "32 512 1024 16;8 64 4096 4;1 512 4096 4": the program's
#      default, about two and a half minutes per tool here, and two
#      smaller ones. LYN_BENCH_REPS pairs per configuration, default 1,
#      taking turns going first; the figures are their medians)
set -euo pipefail

build=${1:?usage: shaped_share.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
runner=$(cd "$build" && pwd)/lynmaler-run
delay=${LYN_SHAPED_DELAY_MS:-5}
IFS=';' read -r -a configs <<<"${LYN_SHAPED_CONFIGS:-32 512 1024 16;8 64 4096 4;1 512 4096 4}"
reps=${LYN_BENCH_REPS:-1}
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed for the relay and the JSON" >&2; exit 2; }

# The package's own sshd is not started where no init system runs;
# nothing here needs it.
. "$(dirname "$0")/../packages.sh"
bench_need_packages openssh-server openssh-client sshfs fio fuse3
[ -c /dev/fuse ] || { echo "no /dev/fuse: sshfs cannot mount here" >&2; exit 2; }

work=$(mktemp -d /tmp/lynshapedXXXXXX)
sshd_pid='' relay_pid='' made_run_dir=''
# shellcheck source=sshshare.sh
. "$here/sshshare.sh"
trap share_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
share_start "$delay"
share_mount

# One round trip: the stat of a name that is not there.
rtt=$(python3 - "$work/mnt" <<'EOF'
import os, sys, time
took = []
for i in range(21):
    t = time.perf_counter()
    try:
        os.stat(os.path.join(sys.argv[1], f"missing{i}"))
    except FileNotFoundError:
        pass
    took.append((time.perf_counter() - t) * 1000)
print(f"{sorted(took)[10]:.1f}")
EOF
)
echo "sshfs through a relay of ${delay} ms each way; one round trip (stat of a missing name): median ${rtt} ms"

# lynmaler-run into FOLDER; its JSON to FILE.
run_lyn() {
    "$runner" --json --block-latency --files "$files" --blocks "$blocks" --block-size "$bs" --rounds "$rounds" \
        "$1" >"$2" || { echo "lynmaler-run failed:" >&2; cat "$2" >&2; exit 1; }
}
# fio's rounds into FOLDER; its JSON (with the latency bins) to FILE.
run_fio() {
    {
        printf '[global]\ndirectory=%s\nioengine=psync\nbs=%s\nfilesize=%s\nnrfiles=%s\n' \
            "$1" "$bs" "$((blocks * bs))" "$files"
        # Shared by every job, as the run's FIL1 … FILn are by its rounds
        # ($filenum is fio's, not the shell's).
        # shellcheck disable=SC2016
        printf 'filename_format=lyn.$filenum\nfile_service_type=sequential\nnumjobs=1\ninvalidate=0\ncreate_on_open=1\n'
        # Every round's files are new and written from empty, as the run's,
        # which it creates with O_TRUNC: fio removes them after each read.
        for ((r = 1; r <= rounds; r++)); do
            printf '[write%d]\nrw=write\nstonewall\n[read%d]\nrw=read\nstonewall\nunlink=1\n' "$r" "$r"
        done
    } >"$work/rounds.fio"
    fio --output-format=json+ "$work/rounds.fio" >"$2" 2>"$work/fio.log" ||
        { echo "fio failed:" >&2; cat "$work/fio.log" >&2; exit 1; }
}
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN {print b - a}'; }

# A first run warms the connection up (its windows, sshfs's own state), so
# that neither tool meets it cold.
files=4 blocks=64 bs=4096 rounds=1
mkdir "$work/mnt/warm"
run_lyn "$work/mnt/warm" "$work/warm.json"
rmdir "$work/mnt/warm"

for c in "${configs[@]}"; do
    read -r files blocks bs rounds <<<"$c"
    dir=$work/mnt/lyn
    mkdir "$dir"
    rm -f "$work"/run.*.json "$work"/fio.*.json
    took_lyn=0 took_fio=0
    for ((rep = 1; rep <= reps; rep++)); do
        # Which goes first alternates, so that neither always meets the share after the other.
        order=(lyn fio)
        ((rep % 2)) || order=(fio lyn)
        for tool in "${order[@]}"; do
            t0=$(date +%s.%N)
            if [ "$tool" = lyn ]; then
                run_lyn "$dir" "$work/run.$rep.json"
                took_lyn=$(awk -v a="$took_lyn" -v b="$(seconds_since "$t0")" 'BEGIN {print a + b}')
            else
                run_fio "$dir" "$work/fio.$rep.json"
                took_fio=$(awk -v a="$took_fio" -v b="$(seconds_since "$t0")" 'BEGIN {print a + b}')
            fi
        done
    done
    left=$(find "$dir" -mindepth 1 | wc -l)
    rmdir "$dir" 2>/dev/null || true
    python3 - "$work" "$reps" "$c" "$left" "$took_lyn" "$took_fio" <<'EOF'
import json, math, statistics, sys
work, reps, config, left, took_lyn, took_fio = sys.argv[1:]
reps, left = int(reps), int(left)
files, blocks, bs, rounds = config.split()
runs = [json.load(open(f"{work}/run.{i}.json")) for i in range(1, reps + 1)]
fios = [json.load(open(f"{work}/fio.{i}.json")) for i in range(1, reps + 1)]

# fio's latency bins of every job of one direction, put together.
def merged(fio, ddir):
    bins, ios, clat_ns, runtime_ms, nbytes, most = {}, 0, 0.0, 0, 0, 0
    for job in fio["jobs"]:
        d = job[ddir]
        if not d["io_bytes"]:
            continue
        for v, n in d["clat_ns"]["bins"].items():
            bins[int(v)] = bins.get(int(v), 0) + n
        ios += d["clat_ns"]["N"]
        clat_ns += d["clat_ns"]["mean"] * d["clat_ns"]["N"]
        runtime_ms += d["runtime"]
        nbytes += d["io_bytes"]
        most = max(most, d["clat_ns"]["max"])
    return {"bins": bins, "count": ios, "clat_s": clat_ns / 1e9, "runtime_s": runtime_ms / 1e3, "bytes": nbytes,
            "max_ms": most / 1e6}

def percentile_ms(bins, p):
    rank = max(1, math.ceil(sum(bins.values()) * p / 100))
    seen = 0
    for v in sorted(bins):
        seen += bins[v]
        if seen >= rank:
            return v / 1e6
    return float("nan")

def mbs(nbytes, seconds):
    return nbytes / 1e6 / seconds if seconds > 0 else float("nan")

med = statistics.median

print(f"\n{files} files x {blocks} blocks x {bs} bytes x {rounds} rounds; {reps} pair(s), medians"
      f" (lynmaler-run {float(took_lyn):.0f} s, fio {float(took_fio):.0f} s in all; test files left: {left})")
cols = ("count", "p50 ms", "p99 ms", "mean ms", "max ms")
print(f"{'operation':<10} {'lynmaler-run':>44}   {'fio clat':>44}")
print(f"{'':<10} " + " ".join(f"{c:>8}" for c in cols) + "   " + " ".join(f"{c:>8}" for c in cols))
dirs = {d: [merged(f, d) for f in fios] for d in ("write", "read")}

def figures(count, p50, p99, mean, most):
    return f"{count:>8.0f} {p50:>8.3f} {p99:>8.3f} {mean:>8.3f} {most:>8.3f}"

for kind in ("create", "open", "close", "delete", "write", "read"):
    k = [r["latency"].get(kind, {}) for r in runs]
    # The mean from the operations per second: the count over the time spent in them.
    ours = figures(med([x.get("count", 0) for x in k]), med([x.get("p50_us", 0) for x in k]) / 1000,
                   med([x.get("p99_us", 0) for x in k]) / 1000,
                   med([1000 / x["ops_per_s"] if x.get("ops_per_s") else 0 for x in k]),
                   med([x.get("max_us", 0) for x in k]) / 1000)
    theirs = " ".join(f"{'-':>8}" for _ in cols)
    if kind in dirs:
        m = dirs[kind]
        theirs = figures(med([x["count"] for x in m]), med([percentile_ms(x["bins"], 50) for x in m]),
                         med([percentile_ms(x["bins"], 99) for x in m]),
                         med([x["clat_s"] * 1000 / x["count"] for x in m]), med([x["max_ms"] for x in m]))
    print(f"{kind:<10} {ours}   {theirs}")

w, r = dirs["write"], dirs["read"]
print(f"{'MB/s':<10} {'write':>8} {'read':>8} {'KB/s':>8}")
print(f"{'lynmaler':<10} {med([x['write_mb_per_s'] for x in runs]):>8.2f}"
      f" {med([x['read_mb_per_s'] for x in runs]):>8.2f} {med([x['kb_per_s'] for x in runs]):>8.0f}"
      "   blocks only; KB/s the whole run, both ways")
print(f"{'fio blocks':<10} {med([mbs(x['bytes'], x['clat_s']) for x in w]):>8.2f}"
      f" {med([mbs(x['bytes'], x['clat_s']) for x in r]):>8.2f} {'':>8}   bytes over the sum of the completion times")
print(f"{'fio job':<10} {med([mbs(x['bytes'], x['runtime_s']) for x in w]):>8.2f}"
      f" {med([mbs(x['bytes'], x['runtime_s']) for x in r]):>8.2f}"
      f" {med([(a['bytes'] + b['bytes']) / 1024 / (a['runtime_s'] + b['runtime_s']) for a, b in zip(w, r)]):>8.0f}"
      "   fio's job runtimes, opens and closes included")
if any(x.get("error") for x in runs) or left:
    sys.exit(1)
EOF
done
