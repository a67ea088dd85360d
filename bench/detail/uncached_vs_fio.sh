#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lynmaler-run with "Les uten hurtigbuffer" against fio on the same folder,
# in turn, with the same block size, file size and number of files:
#   read   lynmaler-run's read MB/s  / fio --rw=read  --direct=1
#   write  lynmaler-run's write MB/s / fio --rw=write --fsync_on_close=1
# fio is asked for one file after another (file_service_type=sequential),
# as the run writes and reads them, and reads right after it wrote, as the
# run does. The two take turns going first. Printed per pair, then the
# medians.
#
#   bench/detail/uncached_vs_fio.sh BUILD_DIR FOLDER [BLOCK_BYTES FILE_MB FILES]
#     (defaults: 65536 bytes, 32 MB files, 4 files; LYN_BENCH_REPS pairs, default 5)
set -euo pipefail

build=${1:?usage: uncached_vs_fio.sh BUILD_DIR FOLDER [BLOCK_BYTES FILE_MB FILES]}
folder=${2:?usage: uncached_vs_fio.sh BUILD_DIR FOLDER [BLOCK_BYTES FILE_MB FILES]}
bs=${3:-65536}
filemb=${4:-32}
files=${5:-4}
reps=${LYN_BENCH_REPS:-5}
runner=$build/lynmaler-run
command -v fio >/dev/null || { echo "fio is not installed (apt-get install fio)" >&2; exit 2; }
[ -x "$runner" ] || { echo "missing $runner" >&2; exit 2; }
blocks=$((filemb * 1024 * 1024 / bs))

dir=$(mktemp -d "$folder/lynfioXXXXXX")
trap 'rm -rf -- "$dir"' EXIT

fio_mbs() {  # fio's bandwidth of the job in MB/s (10^6 bytes)
    fio --name=lyn --directory="$dir" --ioengine=psync --bs="$bs" --filesize="${filemb}M" \
        --nrfiles="$files" --file_service_type=sequential --numjobs=1 --output-format=json "$@" |
        python3 -c 'import json,sys; j=json.load(sys.stdin)["jobs"][0]; k="read" if j["read"]["io_bytes"] else "write"; print(j[k]["bw_bytes"]/1e6)'
}

printf '%-6s %12s %12s %8s   %12s %12s %8s\n' pair "run write" "fio write" ratio "run read" "fio read" ratio
wr=() rr=()
for i in $(seq 1 "$reps"); do
    run() {
        json=$("$runner" --json --uncached --files "$files" --blocks "$blocks" --block-size "$bs" --rounds 1 "$dir")
        rw=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["write_mb_per_s"])' "$json")
        rd=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["read_mb_per_s"])' "$json")
    }
    fio_pair() {
        fw=$(fio_mbs --rw=write --fsync_on_close=1 --create_on_open=1)
        fr=$(fio_mbs --rw=read --direct=1)
        rm -f "$dir"/lyn.*
    }
    if [ $((i % 2)) -eq 1 ]; then run; fio_pair; else fio_pair; run; fi
    w=$(python3 -c "print($rw/$fw)"); r=$(python3 -c "print($rd/$fr)")
    wr+=("$w"); rr+=("$r")
    printf '%-6s %12.1f %12.1f %8.3f   %12.1f %12.1f %8.3f\n' "$i" "$rw" "$fw" "$w" "$rd" "$fr" "$r"
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print NR % 2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
echo "block $bs bytes, $files files of $filemb MB on $(stat -f -c %T "$dir"): median write ratio $(median "${wr[@]}"), median read ratio $(median "${rr[@]}")"
