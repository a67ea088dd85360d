#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether "Kontroller data" catches corruption that really comes through the
# kernel: lynmaler-run --verify --json on a FUSE file system
# (fuse_corrupt/fuse_corrupt.c, built here) that passes everything through to
# a temporary folder but hands back wrong data for block 17 of FIL3, once per
# way of being wrong:
#   none       nothing altered                      exit 0
#   flip       one bit flipped                      exit 1, kind innhold
#   zeros      the block read as zeros              exit 1, kind innhold
#   otherfile  the same block of FIL4               exit 1, kind plass
#   oldround   the block as written the round before exit 1, kind plass
#   oldround   again, in a second run on the mount:  exit 1, kind kjøring
#              its first round gets the last round of the run before
# 4 files of 32 blocks of 4096 bytes, 2 rounds. Each row checks the exit
# status, the error text ("Feil i data: fil 3, blokk 17 (byte 69632): …")
# with the kind of the first bad block and of every block it lists, the
# count of bad blocks, that the file system altered the reads it was told
# to, and that no test file was left behind.
#
# Three mounts, for what the page cache of a FUSE mount does:
#   open-drop   the defaults: the kernel drops a file's pages when it is
#               opened, so the read-back after the reopen comes to the file
#               system, in the kernel's own sizes (16 to 64 KiB here, not the
#               run's 4096-byte blocks; fuse_corrupt alters by file offset)
#   direct_io   every read comes to the file system, in the run's sizes
#   keep_cache  the pages written are kept: a run that reads back what it
#               just wrote gets them from memory and no read comes, so the
#               corruption cannot be seen; the run says so in its warnings.
#               With --uncached the reads go past the pages and it is caught.
#
#   bench/verify/fuse_corrupt.sh BUILD_DIR
#     (as root; installs fuse3, libfuse3-dev, pkg-config and gcc if missing;
#      exits 1 if any row is not as expected)
set -euo pipefail

build=${1:?usage: fuse_corrupt.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
runner=$(cd "$build" && pwd)/lynmaler-run
[ -x "$runner" ] || { echo "missing $runner (build the target lynmaler-run)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed to read the JSON" >&2; exit 2; }

. "$(dirname "$0")/../packages.sh"
bench_need_packages fuse3 libfuse3-dev pkg-config gcc
[ -c /dev/fuse ] || { echo "no /dev/fuse: FUSE cannot be used here" >&2; exit 2; }

work=$(mktemp -d /tmp/lynfusecorruptXXXXXX)
mounts=() pids=()
cleanup() {
    for m in "${mounts[@]}"; do
        mountpoint -q "$m" && { fusermount3 -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; }
    done
    for p in "${pids[@]}"; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

read -r -a fuse_flags <<<"$(pkg-config --cflags --libs fuse3)"
gcc -std=c11 -O2 -Wall -Wextra -Wpedantic -o "$work/fuse_corrupt" "$here/fuse_corrupt/fuse_corrupt.c" "${fuse_flags[@]}"

files=4 blocks=32 bs=4096 rounds=2
config=(--files "$files" --blocks "$blocks" --block-size "$bs" --rounds "$rounds")

# mount NAME [fuse_corrupt options]: a mount over NAME/back at NAME/mnt.
mount_as() {
    local name=$1
    shift
    mkdir -p "$work/$name/back" "$work/$name/mnt"
    : >"$work/$name/control"
    "$work/fuse_corrupt" -f "$@" --control="$work/$name/control" --file=FIL3 --block=17 --block-size="$bs" \
        --other=FIL4 "$work/$name/back" "$work/$name/mnt" 2>"$work/$name/log" &
    pids+=($!)
    mounts+=("$work/$name/mnt")
    for _ in $(seq 100); do
        mountpoint -q "$work/$name/mnt" && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.05
    done
    if ! mountpoint -q "$work/$name/mnt"; then
        echo "fuse_corrupt did not mount $name:" >&2
        cat "$work/$name/log" >&2
        exit 2
    fi
    mkdir "$work/$name/mnt/lyn"
}

failures=0
printf '%-10s %-16s %4s  %-8s %-29s %-11s %7s %5s  %s\n' \
    cache mode exit kind "first bad block" bad/checked altered left result

# check NAME MODE LABEL EXPECTATION [runner options]: one run, one row.
#   EXPECTATION: clean | hidden | "KIND BAD DETAIL" (DETAIL the text after
#   the place of the first bad block, up to its full stop)
check() {
    local name=$1 mode=$2 label=$3 expect=$4
    shift 4
    local log=$work/$name/log
    printf 'mode=%s\n' "$mode" >"$work/$name/control"
    local before
    before=$(wc -l <"$log")
    local json rc=0
    json=$("$runner" --json --verify "${config[@]}" "$@" "$work/$name/mnt/lyn" 2>/dev/null) || rc=$?
    local altered
    altered=$(tail -n +"$((before + 1))" "$log" | grep -c "^fuse_corrupt: $mode " || true)
    local left
    left=$(find "$work/$name/back/lyn" "$work/$name/mnt/lyn" -mindepth 1 | wc -l)
    local row
    if row=$(python3 - "$name" "$label" "$rc" "$json" "$expect" "$altered" "$left" \
                 "$((files * blocks * rounds))" <<'EOF'
import json, re, sys
name, label, rc, text, expect, altered, left, total = sys.argv[1:]
rc, altered, left, total = int(rc), int(altered), int(left), int(total)
problems = []
try:
    j = json.loads(text)
except ValueError:
    j = {}
    problems.append("no JSON from the run")
error = j.get("error") or ""
kind, where, bad, detail = "-", "-", "-", ""
m = re.match(r"Feil i data: (fil \d+, blokk \d+ \(byte \d+\)): (.*?)\. (\d+) av (\d+) kontrollerte", error)
words = {"innholdet stemmer ikke med kontrollsummen": "innhold",
         "blokken er skrevet av en annen kjøring": "kjøring"}
if m:
    where, detail = m.group(1), m.group(2)
    kind = words.get(detail, "plass" if detail.startswith("blokken ble skrevet som ") else "?")
    bad = f"{m.group(3)}/{m.group(4)}"
if left != 0:
    problems.append(f"{left} test files left")
if j.get("verified_blocks") != total and j:
    problems.append(f"verified_blocks {j.get('verified_blocks')}, not {total}")
if expect in ("clean", "hidden"):
    if rc != 0:
        problems.append(f"exit {rc}, not 0")
    if error:
        problems.append("an error where none was made")
    if expect == "clean" and altered != 0:
        problems.append("reads were altered in mode none")
    if expect == "hidden":
        if altered != 0:
            problems.append(f"{altered} reads came through the page cache")
        if not any("kontrollert mot lesing fra hurtigbufferen" in w for w in j.get("warnings", [])):
            problems.append("no warning that the check read from the page cache")
else:
    want_kind, want_bad, want_detail = expect.split(" ", 2)
    if rc != 1:
        problems.append(f"exit {rc}, not 1")
    if j.get("error_code") != 23:
        problems.append(f"error code {j.get('error_code')}, not 23")
    if where != "fil 3, blokk 17 (byte 69632)":
        problems.append(f"first bad block {where}")
    if kind != want_kind:
        problems.append(f"kind {kind}, not {want_kind}")
    if detail != want_detail:
        problems.append(f"detail «{detail}»")
    if not m or m.group(3) != want_bad:
        problems.append(f"{bad} bad blocks, not {want_bad}")
    # With more than one bad block the text lists them, each with its kind.
    listed = re.findall(r"fil (\d+), blokk (\d+) \(byte (\d+), (\w+)\)", error)
    if m and int(m.group(3)) > 1 and (not listed or listed[0][3] != want_kind
                                      or any(l[:3] != ("3", "17", "69632") for l in listed)):
        problems.append(f"listed {listed}")
    if altered < int(want_bad):
        problems.append(f"only {altered} reads altered")
result = "ok" if not problems else "WRONG: " + "; ".join(problems)
print(f"{name:<10} {label:<16} {rc:>4}  {kind:<8} {where:<29} {bad:<11} {altered:>7} {left:>5}  {result}")
if error:
    print(f"{'':<10} {error}")
elif expect == "hidden":
    print(f"{'':<10} " + " / ".join(w for w in j.get("warnings", []) if "kontrollert mot lesing" in w))
sys.exit(0 if not problems else 1)
EOF
    ); then
        printf '%s\n' "$row"
    else
        printf '%s\n' "$row"
        failures=$((failures + 1))
    fi
}

flip='innhold 2 innholdet stemmer ikke med kontrollsummen'
zeros=$flip
other='plass 2 blokken ble skrevet som fil 4, blokk 17 i runde 1'
oldround='plass 1 blokken ble skrevet som fil 3, blokk 17 i runde 1'
oldrun='kjøring 2 blokken er skrevet av en annen kjøring'

for cache in open-drop direct_io; do
    if [ "$cache" = direct_io ]; then mount_as "$cache" --direct-io; else mount_as "$cache"; fi
    check "$cache" none none clean
    check "$cache" flip flip "$flip"
    check "$cache" zeros zeros "$zeros"
    check "$cache" otherfile otherfile "$other"
    check "$cache" oldround oldround "$oldround"
    check "$cache" oldround "oldround, again" "$oldrun"
done
mount_as keep_cache --keep-cache
check keep_cache flip flip hidden
check keep_cache flip "flip --uncached" "$flip" --uncached

# What the kernel handed the file system: the sizes of the altered reads.
for cache in open-drop direct_io keep_cache; do
    sizes=$(sed -n 's/.*(read of \([0-9]*\) bytes at.*/\1/p' "$work/$cache/log" | sort -n | uniq -c |
            awk '{printf "%s%d x %d", (NR > 1 ? ", " : ""), $1, $2}')
    printf '%-10s altered reads by size (bytes): %s\n' "$cache" "${sizes:-none}"
done

if ((failures > 0)); then
    echo "$failures rows not as expected" >&2
    exit 1
fi
echo "every mode caught as expected"
