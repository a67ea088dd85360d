#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the whole test command (scripts/test.sh, as `bash .ci/run` does) on a
# fresh Debian 12: a minbase root made with debootstrap from this machine's
# own apt source, with a clone of this checkout's HEAD in /root/lynmaler, as
# root, as in a new container or a package builder's chroot. Needs root.
#   scripts/fresh-debian.sh [ROOT]
# ROOT (default /var/tmp/lynmaler-fresh-debian) is made when it does not
# exist. A ROOT this script made before is used again as it is (only the
# clone is new), so a second run skips debootstrap; remove it by hand to
# start from nothing. Nothing outside ROOT is written or removed.
# Environment: LYN_FRESH_COMMAND (default "bash .ci/run") is what runs in the
# clone; LYN_JOBS is handed on to scripts/test.sh (default: all cores).
# Everything mounted into ROOT is unmounted on the way out, also on failure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=$(realpath -m "${1:-/var/tmp/lynmaler-fresh-debian}")
command=${LYN_FRESH_COMMAND:-bash .ci/run}
suite=bookworm
marker=.lynmaler-fresh-debian

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-debian.sh: must run as root (debootstrap, chroot and mount need it)" >&2
  exit 1
fi
. "$here/scripts/deps.sh"
command -v debootstrap >/dev/null 2>&1 || _lyn_install "" debootstrap
command -v git >/dev/null 2>&1 || _lyn_install "" git

# This machine's Debian sources, one "URI SUITE" a line, from the one-line
# format of sources.list and the deb822 format of sources.list.d/*.sources.
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i+1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk 'function flush() { if (deb && enabled) for (u in uris) for (s in suites) print uris[u], suites[s]
                            deb = 0; enabled = 1; delete uris; delete suites }
         BEGIN { enabled = 1 }
         /^[ \t]*$/ { flush(); next }
         /^#/ { next }
         tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
         tolower($1) == "enabled:" { enabled = (tolower($2) != "no") }
         tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uris[i] = $i }
         tolower($1) == "suites:" { for (i = 2; i <= NF; i++) suites[i] = $i }
         END { flush() }' "$f"
  done
}
mapfile -t sources < <(apt_sources | awk -v s="$suite" '$2 == s || index($2, s "-") == 1' | sort -u)
mirror=
for line in "${sources[@]}"; do
  [ "${line#* }" = "$suite" ] && { mirror=${line%% *}; break; }
done
if [ -z "$mirror" ]; then
  echo "fresh-debian.sh: no apt source for Debian $suite on this machine (/etc/apt/sources.list, sources.list.d)" >&2
  exit 1
fi

mounted=()
cleanup() {
  local rc=$? i pid link
  trap - EXIT
  # Whatever the tests left running inside the root (a display, a bus)
  # holds its mounts: those processes, and only those, are ended.
  while read -r link; do
    pid=${link#/proc/}
    pid=${pid%/root}
    kill -KILL "$pid" 2>/dev/null || true
  done < <(find /proc -mindepth 2 -maxdepth 2 -path '/proc/[0-9]*/root' -lname "$root" 2>/dev/null)
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || rc=1
  done
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if [ -e "$root" ] && [ ! -e "$root/$marker" ]; then
  if [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
    echo "fresh-debian.sh: $root exists and was not made by this script; name another folder" >&2
    exit 1
  fi
fi
if [ ! -e "$root/$marker" ]; then
  echo "== debootstrap --variant=minbase $suite $root $mirror"
  mkdir -p "$root"
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  # The same Debian sources as this machine: the suite and its updates.
  for line in "${sources[@]}"; do
    echo "deb ${line%% *} ${line#* } main"
  done > "$root/etc/apt/sources.list"
  touch "$root/$marker"
fi

# What a chroot needs: the kernel's file systems, devices, shared memory
# for Qt and the sanitizers, and the name server for apt.
bind() {
  local what=$1 where=$root$2
  shift 2
  mountpoint -q "$where" && { echo "fresh-debian.sh: $where is mounted already" >&2; exit 1; }
  mount "$@" "$what" "$where"
  mounted+=("$where")
  # Mounts made under it later do not reach this machine's own tree.
  mount --make-rslave "$where"
}
bind proc /proc -t proc
bind /sys /sys --bind -o ro
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
bind tmpfs /dev/shm -t tmpfs -o mode=1777,nosuid,nodev
if [ -e /etc/resolv.conf ]; then
  rm -f "$root/etc/resolv.conf"
  touch "$root/etc/resolv.conf"
  bind "$(readlink -f /etc/resolv.conf)" /etc/resolv.conf --bind -o ro
fi

# A clone of HEAD, made new each time, in root's home folder (0700 on
# Debian 12, as a fresh container has it).
head=$(git -C "$here" rev-parse HEAD)
clone=$root/root/lynmaler
if [ -e "$clone" ]; then
  rm -rf --one-file-system "$clone"
fi
git clone -q --no-hardlinks "$here" "$clone"
git -C "$clone" checkout -q --detach "$head"
echo "== $head in $clone; running: $command"

set +e
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb CI="${CI:-true}" ${LYN_JOBS:+LYN_JOBS=$LYN_JOBS} \
  /bin/bash -c 'cd /root/lynmaler && exec '"$command" </dev/null
rc=$?
set -e
echo "== fresh-debian.sh: \"$command\" ended with $rc"
exit "$rc"
