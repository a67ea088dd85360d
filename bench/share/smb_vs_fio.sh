#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lynmaler-run against fio on the SMB share of bench/share/smb.sh, through
# smbnetfs, at 1 Gbit/s and at 100 Mbit/s: each case run by both programs
# in turn (runner, fio, runner, fio, …), PAIRS times (default 5), and the
# medians compared. For each run the bytes that crossed the veth pair are
# read from /sys/class/net/VETH/statistics/{tx,rx}_bytes before and after,
# so that a reported rate can be held against what went over the wire.
#
#   bench/share/smb_vs_fio.sh [RUNNER] [--pairs N] [--rates 1gbit,100mbit] [--cases a,b]
#
# Columns, per direction (W: written, R: read back):
#   runner, fio   the medians of the reported rates, MB/s (10^6 bytes)
#   r/f           runner ÷ fio
#   wire          the median of (veth bytes in that direction ÷ the time the
#                 program reported for the phase), MB/s: what went over the
#                 wire while it measured, protocol overhead included
#   r/wire        runner ÷ wire: about 1 (a little under, for the SMB and
#                 TCP headers) when the figure is true; far above 1 when the
#                 data came from a cache and never crossed the wire
# The veth bytes of a run also hold its file operations and, for the
# random cases, the laying out of the file and the warm-up; wire therefore
# errs high there.
#
# Not a test: it takes some 20 minutes and does not run in CI. Root only.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
runner=$repo/build/lynmaler-run
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
  runner=$(readlink -f "$1")
  shift
fi
[ -x "$runner" ] || { echo "smb_vs_fio.sh: no runner at $runner" >&2; exit 1; }
command -v fio >/dev/null || { echo "smb_vs_fio.sh: fio is missing (scripts/deps.sh installs it)" >&2; exit 1; }

state=${LYN_SHARE_STATE:-/run/lynmaler-share}
started_here=0
if ! "$here/smb.sh" status >/dev/null 2>&1; then
  "$here/smb.sh" up >/dev/null || true
  started_here=1
fi
# shellcheck disable=SC1091
. "$state/mounts.env"
[ -n "$LYN_SHARE_SMBNETFS" ] || { echo "smb_vs_fio.sh: the share is not mounted through smbnetfs" >&2; exit 1; }
finish() {
  if [ "$started_here" -eq 1 ]; then
    "$here/smb.sh" down >/dev/null 2>&1 || true
  else
    "$here/smb.sh" rate --rate "${LYN_SHARE_RATE:-1gbit}" >/dev/null 2>&1 || true
  fi
}
trap finish EXIT

RUNNER=$runner SMB_SH=$here/smb.sh TOP=$LYN_SHARE_SMBNETFS VETH=$LYN_SHARE_VETH \
  python3 - "$@" <<'EOF'
import argparse, json, os, shutil, statistics, subprocess, sys, time

ap = argparse.ArgumentParser(prog="smb_vs_fio.sh")
ap.add_argument("--pairs", type=int, default=5)
ap.add_argument("--rates", default="1gbit,100mbit")
ap.add_argument("--cases", default="")
args = ap.parse_args()

runner, smb_sh, top, veth = (os.environ[k] for k in ("RUNNER", "SMB_SH", "TOP", "VETH"))

def fio_seq(files, blocks, bs, rounds, jobs=1, direct=False, uncached=False):
    """fio's write, then (a second fio: one that is set up before the files
    exist would lay them out with ftruncate, which smbnetfs refuses) its read
    of the same files, as the runner's rounds do."""
    common = [f"--nrfiles={files // jobs}", f"--filesize={blocks * bs}", f"--bs={bs}",
              "--ioengine=psync", f"--numjobs={jobs}", "--group_reporting",
              f"--loops={rounds}", "--file_service_type=sequential", "--openfiles=1",
              f"--direct={1 if direct else 0}"]
    w = ["--name=lyn", "--rw=write"] + common
    if uncached:
        w.append("--fsync_on_close=1")
    r = ["--name=lyn", "--rw=read", f"--invalidate={1 if (uncached or direct) else 0}"] + common
    return [w, r]

# NAME: (runner options, fio job options)
L64 = ["--files", "4", "--blocks", "64", "--block-size", "65536", "--rounds", "1"]
CASES = {
    "default": (["--rounds", "1"], fio_seq(32, 512, 1024, 1)),
    "64KiB": (L64, fio_seq(4, 64, 65536, 1)),
    "streams4": (["--files", "8", "--blocks", "32", "--block-size", "65536", "--rounds", "1", "--streams", "4"],
                 fio_seq(8, 32, 65536, 1, jobs=4)),
    "uncached": (L64 + ["--uncached"], fio_seq(4, 64, 65536, 1, uncached=True)),
    "direct": (L64 + ["--direct"], fio_seq(4, 64, 65536, 1, direct=True)),
}
for qd in (1, 32):
    CASES[f"rand4k-qd{qd}"] = (
        ["--pattern", "random", "--size", "16M", "--block-size", "4096", "--queue-depth", str(qd),
         "--duration", "3", "--direct"],
        # fio cannot lay the file out itself on smbnetfs (see fio_seq).
        [["--name=prefill", "--rw=write", "--bs=1M", "--size=16M", "--filename=lyn.0.0"],
         ["--name=lyn", "--filename=lyn.0.0", "--rw=randread", "--bs=4096", "--size=16M", "--ioengine=io_uring",
         f"--iodepth={qd}", "--direct=1", "--time_based", "--runtime=3", "--ramp_time=0.5",
         "--randrepeat=1"]])
names = [c for c in args.cases.split(",") if c] or list(CASES)

def veth_bytes():
    base = f"/sys/class/net/{veth}/statistics/"
    return tuple(int(open(base + f).read()) for f in ("tx_bytes", "rx_bytes"))

def fresh_dir(tag):
    d = os.path.join(top, f"bench-{os.getpid()}-{tag}")
    os.mkdir(d)
    return d

def run_runner(opts):
    d = fresh_dir("r")
    tx0, rx0 = veth_bytes()
    p = subprocess.run([runner, "--json"] + opts + [d], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=600)
    tx1, rx1 = veth_bytes()
    shutil.rmtree(d, ignore_errors=True)
    if p.returncode != 0:
        raise SystemExit(f"lynmaler-run {' '.join(opts)}: status {p.returncode}: {p.stderr.strip()[-300:]}")
    j = json.loads(p.stdout.strip().splitlines()[-1])
    w, r = j["write_mb_per_s"], j["read_mb_per_s"]
    ws, rs = j.get("write_seconds") or 0, j.get("read_seconds") or 0
    if j.get("pattern"):          # random: one phase of reads, timed as read_seconds
        ws = 0
    return (w, r, (tx1 - tx0) / ws / 1e6 if ws else None, (rx1 - rx0) / rs / 1e6 if rs else None)

def run_fio(invocations):
    d = fresh_dir("f")
    tx0, rx0 = veth_bytes()
    jobs = []
    for opts in invocations:
        p = subprocess.run(["fio", "--output-format=json", f"--directory={d}"] + opts,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        if p.returncode != 0:
            shutil.rmtree(d, ignore_errors=True)
            raise SystemExit(f"fio {' '.join(opts)}: status {p.returncode}: {p.stderr.strip()[-300:]}")
        jobs += [jb for jb in json.loads(p.stdout[p.stdout.index("{"):])["jobs"]
                 if jb["jobname"] != "prefill"]
    tx1, rx1 = veth_bytes()
    shutil.rmtree(d, ignore_errors=True)
    w = sum(jb["write"]["bw_bytes"] for jb in jobs) / 1e6
    r = sum(jb["read"]["bw_bytes"] for jb in jobs) / 1e6
    wt = sum(jb["write"]["runtime"] for jb in jobs if jb["write"]["io_bytes"]) / 1e3
    rt = sum(jb["read"]["runtime"] for jb in jobs if jb["read"]["io_bytes"]) / 1e3
    return (w, r, (tx1 - tx0) / wt / 1e6 if wt else None, (rx1 - rx0) / rt / 1e6 if rt else None)

def med(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None

def f(x, nd=1):
    return "-" if x is None or x == 0 else f"{x:.{nd}f}"

def ratio(a, b):
    return f(a / b, 2) if a and b else "-"

print(f"runner: {runner}\nshare:  {top} (smbnetfs), veth {veth}, {args.pairs} pairs per case")
for rate in args.rates.split(","):
    subprocess.run([smb_sh, "rate", "--rate", rate], check=True, stdout=subprocess.DEVNULL)
    print(f"\n== {rate}")
    print(f"{'case':<12} {'dir':<3} {'runner':>8} {'fio':>8} {'r/f':>5} {'wire(r)':>8} {'r/wire':>6} {'wire(f)':>8} {'f/wire':>6}")
    for name in names:
        ropts, fopts = CASES[name]
        rr, ff = [], []
        for _ in range(args.pairs):
            rr.append(run_runner(ropts))
            ff.append(run_fio(fopts))
        for k, dname in ((0, "W"), (1, "R")):
            rv = med([x[k] for x in rr])
            fv = med([x[k] for x in ff])
            if not rv and not fv:
                continue
            rw = med([x[k + 2] for x in rr])
            fw = med([x[k + 2] for x in ff])
            print(f"{name:<12} {dname:<3} {f(rv):>8} {f(fv):>8} {ratio(rv, fv):>5} {f(rw):>8} "
                  f"{ratio(rv, rw):>6} {f(fw):>8} {ratio(fv, fw):>6}", flush=True)
EOF
