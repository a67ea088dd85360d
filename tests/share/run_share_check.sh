#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs lynmaler-run in each of its modes against a real SMB share, mounted
# through both FUSE clients of a Debian desktop (smbnetfs and gvfs), see
# bench/share/smb.sh. Each run gets a fresh folder of its own on the share,
# must end with status 0 and must leave that folder empty.
#
#   tests/share/run_share_check.sh [RUNNER]     (default build/lynmaler-run)
#
# Needs root, /dev/fuse and network namespaces; where one of them is missing
# it prints one line starting with "SKIP:" and exits 0 without running
# anything. Ends with "share-check: N passed, N failed" (an expected
# failure counts in neither, nor does an unsteady run listed below that
# fails in its known way) and exits 1 when a run failed that is not listed
# below as an expected failure, or when a listed one now passes (so that the
# list does not go stale).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
runner=$(readlink -f "${1:-build/lynmaler-run}")
smb=bench/share/smb.sh

# The runs, as NAME|OPTIONS. Small sizes: the whole check stays well under
# two minutes at 1 Gbit/s.
small="--files 4 --blocks 64 --block-size 16384 --rounds 2"
modes=(
  "default|$small"
  "uncached|$small --uncached"
  "direct|$small --direct"
  "verify|$small --verify"
  "streams2-rounds2|--files 4 --blocks 64 --block-size 16384 --streams 2 --rounds 2"
  "no-read-back|--files 4 --blocks 64 --block-size 16384 --no-read-back --rounds 2"
  "random|--pattern random --size 4M --block-size 4096 --read-percent 70 --threads 2 --queue-depth 8 --ops 2000"
  "random-direct|--pattern random --size 4M --block-size 4096 --read-percent 50 --queue-depth 1 --ops 500 --direct"
  "sequential|--pattern sequential --size 4M --block-size 65536 --read-percent 0 --ops 64"
)

# Expected failures, as MOUNT:MODE; a listed run that passes fails the
# check, so the list cannot go stale.
expected_failures=(
  # With O_DIRECT, gvfsd-fuse refuses the ring's writes (EOPNOTSUPP), and at
  # times one io_uring operation never completes: the run then waits for
  # ever and SIGTERM does not end it; the time limit below kills it.
  gvfs:random-direct
)

# Runs that fail at times for the client's own reason, as MOUNT:MODE|TEXT:
# such a run may fail, but only with TEXT as its last line and nothing
# left behind; any other failure fails the check.
unsteady=(
  # gvfsd-fuse cannot always switch one open file between reading and
  # writing: about one run in eight of a read/write mix gets EOPNOTSUPP on a
  # write (seen at every queue depth, never with writes alone).
  "gvfs:random|filsystemet støtter ikke operasjonen"
)

# Each run takes a few seconds; one that has not ended after this is
# counted as failed and killed.
limit=20

skip() { echo "SKIP: share check: $*"; exit 0; }

[ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces and mounts)"
[ -c /dev/fuse ] || skip "/dev/fuse is missing, so no FUSE client can mount"
if ! ip netns add lynsmb-probe 2>/dev/null; then
  skip "network namespaces cannot be made here (ip netns add failed)"
fi
# ip netns exec remounts / as a slave: in a chroot, where / is no mount
# point, no program can be started in the namespace.
if ! ip netns exec lynsmb-probe true 2>/dev/null; then
  ip netns del lynsmb-probe
  skip "no program can be started in a network namespace here (ip netns exec failed: in a chroot / is not a mount point)"
fi
ip netns del lynsmb-probe
[ -x "$runner" ] || { echo "share check: no runner at $runner" >&2; exit 1; }

log=$(mktemp -d /tmp/lyn-share-check.XXXXXX)
cleanup() {
  "$smb" down >"$log/down.log" 2>&1 || cat "$log/down.log"
  rm -rf "$log"
}
trap cleanup EXIT

# A share left over from an interrupted run is taken down first.
"$smb" down >/dev/null 2>&1 || true
if ! "$smb" up >"$log/up.log" 2>&1; then
  cat "$log/up.log"
  echo "share check: the share did not come up on both clients (see above)"
  # The runs still go on on the client that did mount; the other one counts
  # every mode as failed.
fi
cat "$log/up.log"
state=${LYN_SHARE_STATE:-/run/lynmaler-share}
LYN_SHARE_SMBNETFS="" LYN_SHARE_GVFS=""
# shellcheck disable=SC1091
[ -r "$state/mounts.env" ] && . "$state/mounts.env"

# The text a failure of an unsteady run must end with, or nothing.
unsteady_text() {
  local u
  for u in "${unsteady[@]}"; do
    [ "${u%%|*}" = "$1" ] && { echo "${u#*|}"; return 0; }
  done
  return 1
}

is_expected() {
  local e
  for e in "${expected_failures[@]}"; do
    [ "$e" = "$1" ] && return 0
  done
  return 1
}

passed=0 failed=0 xfail=0 unsteady_failed=0 n=0
declare -a problems=()
for mount in smbnetfs gvfs; do
  case $mount in
    smbnetfs) top=$LYN_SHARE_SMBNETFS ;;
    gvfs) top=$LYN_SHARE_GVFS ;;
  esac
  for entry in "${modes[@]}"; do
    name=${entry%%|*}
    opts=${entry#*|}
    n=$((n + 1))
    why=""
    if [ -z "$top" ]; then
      why="the share is not mounted through $mount"
    else
      dir="$top/check-$$-$n"
      if ! mkdir "$dir" 2>"$log/$mount-$name.out"; then
        why="could not make $dir: $(cat "$log/$mount-$name.out")"
      else
        start=$SECONDS
        # shellcheck disable=SC2086
        timeout --kill-after=3 "$limit" "$runner" $opts "$dir" >"$log/$mount-$name.out" 2>&1
        rc=$?
        left=$(cd "$dir" 2>/dev/null && find . -mindepth 1 -printf '%P ' 2>/dev/null)
        if [ "$rc" -ne 0 ]; then
          why="exit status $rc"
          [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] && why="no end after $limit s (status $rc)"
        fi
        if [ -n "$left" ]; then
          why="${why:+$why, }left behind: $left"
        fi
        rm -rf "$dir" 2>/dev/null || true
        echo "  ($mount $name: $((SECONDS - start)) s)" >>"$log/times"
      fi
    fi
    if [ -z "$why" ]; then
      if is_expected "$mount:$name"; then
        echo "XPASS $mount: $name — listed as an expected failure but passes now: take it off the list"
        problems+=("$mount:$name passes but is listed as expected to fail")
        failed=$((failed + 1))
      else
        echo "PASS  $mount: $name"
        passed=$((passed + 1))
      fi
    else
      last=$(grep -v '^ ' "$log/$mount-$name.out" 2>/dev/null | tail -1)
      if is_expected "$mount:$name"; then
        echo "XFAIL $mount: $name — $why (expected today): $last"
        xfail=$((xfail + 1))
      elif text=$(unsteady_text "$mount:$name") && [ "$why" = "exit status 1" ] && [[ "$last" == *"$text" ]]; then
        echo "UNSTEADY $mount: $name — $why, as this client does at times: $last"
        unsteady_failed=$((unsteady_failed + 1))
      else
        echo "FAIL  $mount: $name — $why"
        echo "      lynmaler-run $opts DIR"
        sed 's/^/      | /' "$log/$mount-$name.out" 2>/dev/null | tail -8
        problems+=("$mount:$name: $why")
        failed=$((failed + 1))
      fi
    fi
  done
done

if [ ${#problems[@]} -gt 0 ]; then
  echo "share check: failed:"
  printf '  %s\n' "${problems[@]}"
fi
[ "$xfail" -eq 0 ] || echo "share check: $xfail runs failed as expected (listed in $0)"
[ "$unsteady_failed" -eq 0 ] || echo "share check: $unsteady_failed runs failed as their client does at times (listed in $0)"
echo "share-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
