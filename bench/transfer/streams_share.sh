#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Parallel streams on a link a single stream cannot fill: sshfs over
# loopback to a private sshd, with several connections (-o max_conns), its
# traffic shaped to LYN_LINK_MBIT (default 1000) by an htb class on lo that
# only the sshd's port goes through, and delay_relay.py between sshfs and
# sshd holding back each direction by LYN_LINK_DELAY_MS (default 1, so 2 ms
# a round trip). Side by side on the same files and block size:
# lynmaler-run --streams 1, lynmaler-run --streams N and fio --numjobs=N
# (psync, each job its share of the files, written, then read back), write
# and read MB/s and their share of the link and of fio's figure. Then the
# cost of lynmaler-mpi's meetings: mpirun -np 3 on a tmpfs, the time in the
# meetings against the phases'.
#
#   bench/transfer/streams_share.sh BUILD_DIR
#     (as root; installs openssh-server, sshfs, fio if missing; touches no
#      system ssh configuration. LYN_STREAMS: N, default 4. LYN_STREAMS_CONFIG:
#      "files blocks block-size rounds", default "16 256 65536 2". LYN_BENCH_REPS
#      rounds of the three, default 3, taking turns going first; medians.
#      LYN_MPI_CONFIG: the same four numbers for the ranks on tmpfs, default
#      "16 512 65536 2", phases of half a GiB per rank.)
set -euo pipefail

build=${1:?usage: streams_share.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
runner=$(cd "$build" && pwd)/lynmaler-run
mpi=$(cd "$build" && pwd)/lynmaler-mpi
streams=${LYN_STREAMS:-4}
mbit=${LYN_LINK_MBIT:-1000}
delay=${LYN_LINK_DELAY_MS:-1}
read -r files blocks bs rounds <<<"${LYN_STREAMS_CONFIG:-16 256 65536 2}"
reps=${LYN_BENCH_REPS:-3}
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "tc and sshd need root" >&2; exit 2; }
((files % streams == 0)) || { echo "the files ($files) must deal evenly to $streams streams" >&2; exit 2; }

. "$here/../packages.sh"
bench_need_packages openssh-server openssh-client sshfs fio fuse3 iproute2
[ -c /dev/fuse ] || { echo "no /dev/fuse: sshfs cannot mount here" >&2; exit 2; }

work=$(mktemp -d /tmp/lynstreamsXXXXXX)
sshd_pid='' relay_pid='' made_run_dir='' shaped=''
# shellcheck source=sshshare.sh
. "$here/sshshare.sh"
cleanup() {
    # Only the shaping this script put on lo.
    [ -n "$shaped" ] && tc qdisc del dev lo root 2>/dev/null || true
    share_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "$(tc qdisc show dev lo | head -1 | awk '{print $2}')" != noqueue ]; then
    echo "lo already has a queueing discipline; not touching it:" >&2
    tc qdisc show dev lo >&2
    exit 2
fi

share_start "$delay" -o MaxStartups=64 -o MaxSessions=64

# The link: everything to and from the sshd's port through one htb class;
# the rest of lo (other programs' traffic) through a class without a limit.
tc qdisc add dev lo root handle 1: htb default 20
shaped=1
tc class add dev lo parent 1: classid 1:10 htb rate "${mbit}mbit" ceil "${mbit}mbit"
tc class add dev lo parent 1: classid 1:20 htb rate 100gbit ceil 100gbit
tc filter add dev lo parent 1: protocol ip prio 1 u32 match ip dport "$port" 0xffff flowid 1:10
tc filter add dev lo parent 1: protocol ip prio 1 u32 match ip sport "$port" 0xffff flowid 1:10

share_mount -o max_conns="$streams"

echo "link: ${mbit} Mbit/s ($(awk -v m="$mbit" 'BEGIN {printf "%.1f", m / 8}') MB/s), ${delay} ms each way; sshfs max_conns=$streams"
echo "files $files, blocks $blocks of $bs bytes, rounds $rounds; $reps repetitions, medians"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

run_lyn() {  # STREAMS FILE
    mkdir "$work/mnt/lyn"
    "$runner" --json --streams "$1" --files "$files" --blocks "$blocks" --block-size "$bs" --rounds "$rounds" \
        "$work/mnt/lyn" >"$2" || { echo "lynmaler-run failed" >&2; cat "$2" >&2; exit 1; }
    rmdir "$work/mnt/lyn"
}
run_fio() {  # FILE
    mkdir "$work/mnt/fio"
    {
        printf '[global]\ndirectory=%s\nioengine=psync\nbs=%s\nfilesize=%s\nnrfiles=%s\nnumjobs=%s\n' \
            "$work/mnt/fio" "$bs" "$((blocks * bs))" "$((files / streams))" "$streams"
        # The write and the read jobs of a round share their files ($jobnum
        # and $filenum are fio's); each section is one group of N jobs.
        # shellcheck disable=SC2016
        printf 'filename_format=lyn.$jobnum.$filenum\n'
        printf 'file_service_type=sequential\ninvalidate=0\ncreate_on_open=1\ngroup_reporting=1\n'
        for ((r = 1; r <= rounds; r++)); do
            printf '[write%d]\nrw=write\nstonewall\nnew_group\n[read%d]\nrw=read\nstonewall\nnew_group\n' "$r" "$r"
            ((r < rounds)) || printf 'unlink=1\n'
        done
    } >"$work/jobs.fio"
    fio --output-format=json "$work/jobs.fio" >"$1" 2>"$work/fio.log" || { cat "$work/fio.log" >&2; exit 1; }
    rm -rf "$work/mnt/fio"
}

for ((rep = 1; rep <= reps; rep++)); do
    order=(one many fio)
    ((rep % 2)) || order=(fio many one)
    for t in "${order[@]}"; do
        case $t in
            one) run_lyn 1 "$work/one.$rep.json" ;;
            many) run_lyn "$streams" "$work/many.$rep.json" ;;
            fio) run_fio "$work/fio.$rep.json" ;;
        esac
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$reps" "$mbit" "$streams" <<'PY'
import json, statistics, sys
work, reps, mbit, streams = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
link = mbit / 8
def lyn(name):
    runs = [json.load(open(f"{work}/{name}.{i}.json")) for i in range(1, reps + 1)]
    return (statistics.median(r["write_mb_per_s"] for r in runs), statistics.median(r["read_mb_per_s"] for r in runs),
            statistics.median(r.get("stream_slowest_mb_per_s", 0) for r in runs),
            statistics.median(r.get("stream_fastest_mb_per_s", 0) for r in runs))
def fio():
    w, r = [], []
    for i in range(1, reps + 1):
        jobs = json.load(open(f"{work}/fio.{i}.json"))["jobs"]
        # Each write job's and read job's bytes over its run time, MB/s.
        wb = sum(j["write"]["io_bytes"] for j in jobs); wt = sum(j["write"]["runtime"] for j in jobs if j["write"]["io_bytes"])
        rb = sum(j["read"]["io_bytes"] for j in jobs); rt = sum(j["read"]["runtime"] for j in jobs if j["read"]["io_bytes"])
        w.append(wb / 1e6 / (wt / 1000)); r.append(rb / 1e6 / (rt / 1000))
    return statistics.median(w), statistics.median(r)
one, many, f = lyn("one"), lyn("many"), fio()
print(f"{'':24}{'write MB/s':>12}{'read MB/s':>12}{'write/link':>12}{'read/link':>12}")
for name, w, r in ((f"lynmaler-run 1 stream", one[0], one[1]), (f"lynmaler-run {streams} streams", many[0], many[1]),
                   (f"fio --numjobs={streams}", f[0], f[1])):
    print(f"{name:24}{w:12.1f}{r:12.1f}{w / link:12.2f}{r / link:12.2f}")
print(f"{streams} streams against fio: write {many[0] / f[0]:.2f}, read {many[1] / f[1]:.2f}; "
      f"against 1 stream: write {many[0] / one[0]:.2f}, read {many[1] / one[1]:.2f}")
print(f"{streams} streams, slowest and fastest stream: {many[2]:.1f} and {many[3]:.1f} MB/s")
PY

# The meetings' own cost, where the storage is quickest: three ranks on a tmpfs.
if [ -x "$mpi" ] && command -v mpirun >/dev/null; then
    shm=$(mktemp -d /dev/shm/lynmpiXXXXXX)
    read -r mfiles mblocks mbs mrounds <<<"${LYN_MPI_CONFIG:-16 512 65536 2}"
    mpirun -np 3 --oversubscribe --allow-run-as-root "$mpi" --json --files "$mfiles" --blocks "$mblocks" \
        --block-size "$mbs" --rounds "$mrounds" "$shm" >"$work/mpi.json"
    rmdir "$shm"
    python3 - "$work/mpi.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))["aggregate"]
phases = a["write_seconds"] + a["read_seconds"]
print(f"lynmaler-mpi -np 3 on tmpfs: {a['phases']} phases in {phases:.3f} s, write {a['write_mb_per_s']:.0f} MB/s, "
      f"read {a['read_mb_per_s']:.0f} MB/s; meetings {a['barrier_seconds'] * 1000:.2f} ms "
      f"= {100 * a['barrier_seconds'] / phases:.3f} % of the phases")
PY
fi
