#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real SMB share for trying Lynmaler against, on this machine alone:
#
#   bench/share/smb.sh up [--rate 1gbit|100mbit]   start it and mount it
#   bench/share/smb.sh down                        unmount and stop everything
#   bench/share/smb.sh status                      what is running
#   bench/share/smb.sh rate --rate 100mbit         shape a running share anew
#
# `up` starts Samba's smbd in a network namespace of its own ("lynsmb"),
# reached from here over a veth pair on the private /30 10.231.77.0/30
# (10.231.77.1 here, 10.231.77.2 the server). Both ends of the pair are
# shaped with tc htb at the chosen rate (default 1gbit). The share "lyn" is a
# folder of its own, served to the local user "lynshare" (created as a system
# user without a login when missing) with the password below. It is then
# mounted in this namespace through two FUSE clients, the ones a Debian
# desktop uses:
#   smbnetfs  with its configuration in a private HOME
#   gvfs      gvfsd and gvfsd-fuse on a private D-Bus session bus, the share
#             mounted with `gio mount`, the credentials fed on its stdin
# and the two folders are printed and written, as shell assignments, to
# $LYN_SHARE_STATE/mounts.env:
#   LYN_SHARE_SMBNETFS=…   LYN_SHARE_GVFS=…   LYN_SHARE_VETH=…   LYN_SHARE_RATE=…
# A client that cannot be mounted is left empty there, with its reason on
# stderr and in $LYN_SHARE_STATE/<client>.why.
#
# `down` undoes whatever `up` got done, also after a half-failed `up`; `up`
# when everything is up already does nothing but print the folders. It runs
# as root (network namespaces, tc, mounts) and installs the Debian packages
# it needs through scripts/deps.sh.
#
# LYN_SHARE_STATE (default /run/lynmaler-share) holds everything: the
# server's configuration and databases, the shared folder, the clients'
# homes, the mount points, logs and the ids of the processes started here.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

STATE=${LYN_SHARE_STATE:-/run/lynmaler-share}
NS=lynsmb
VETH_HOST=lynsmb0
VETH_NS=lynsmb1
ADDR_HOST=10.231.77.1
ADDR_NS=10.231.77.2
SHARE=lyn
SMB_USER=lynshare
# A throwaway password for a test user that exists only for this share, which
# is reachable only from this machine. Not a secret.
SMB_PASS='lyn-test-only-7Q'
WORKGROUP=WORKGROUP

die() { echo "smb.sh: $*" >&2; exit 1; }
note() { echo "smb.sh: $*" >&2; }

usage() {
  echo "Bruk: smb.sh up|down|status|rate [--rate 1gbit|100mbit]" >&2
  exit 2
}

# ---------------------------------------------------------------- helpers

# The process whose id is in FILE, when it is still the one we started
# (its command line names NAME).
pid_alive() {
  local file=$1 name=$2 pid
  [ -s "$file" ] || return 1
  pid=$(cat "$file")
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$name"
}

# Stop the process whose id is in FILE (see pid_alive), waiting for it.
stop_pid() {
  local file=$1 name=$2 pid
  if pid_alive "$file" "$name"; then
    pid=$(cat "$file")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$file"
}

is_mounted() {
  # /proc/self/mountinfo's fifth field is the mount point, octal-escaped.
  awk -v mp="$1" '$5 == mp { found = 1 } END { exit !found }' /proc/self/mountinfo
}

unmount() {
  local mp=$1
  for _ in 1 2 3; do
    is_mounted "$mp" || return 0
    fusermount -u "$mp" 2>/dev/null || fusermount3 -u "$mp" 2>/dev/null || true
    is_mounted "$mp" || return 0
    sleep 0.5
  done
  # Still busy: detach it, so that down always leaves nothing mounted.
  fusermount -u -z "$mp" 2>/dev/null || umount -l "$mp" 2>/dev/null || true
}

wait_for() { # SECONDS COMMAND…
  local t=$1
  shift
  for _ in $(seq $((t * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

rate_ok() { [ "$1" = 1gbit ] || [ "$1" = 100mbit ]; }

# ---------------------------------------------------------------- network

net_up() {
  local rate=$1
  if ! ip netns list | awk '{print $1}' | grep -qx "$NS"; then
    ip netns add "$NS"
  fi
  if ! ip link show "$VETH_HOST" >/dev/null 2>&1; then
    ip link add "$VETH_HOST" type veth peer name "$VETH_NS" netns "$NS"
  fi
  ip addr replace "$ADDR_HOST/30" dev "$VETH_HOST"
  ip link set "$VETH_HOST" up
  ip netns exec "$NS" ip addr replace "$ADDR_NS/30" dev "$VETH_NS"
  ip netns exec "$NS" ip link set "$VETH_NS" up
  ip netns exec "$NS" ip link set lo up
  shape "$rate"
}

# htb on both ends: one class that all traffic falls into, at RATE.
shape() {
  local rate=$1 dev
  for dev in "$VETH_HOST" "ns:$VETH_NS"; do
    local run=()
    if [[ $dev == ns:* ]]; then
      run=(ip netns exec "$NS")
      dev=${dev#ns:}
    fi
    "${run[@]}" tc qdisc del dev "$dev" root 2>/dev/null || true
    "${run[@]}" tc qdisc add dev "$dev" root handle 1: htb default 10
    # One class, so its quantum only needs to hold a full frame.
    "${run[@]}" tc class add dev "$dev" parent 1: classid 1:10 htb rate "$rate" ceil "$rate" quantum 65536
  done
  echo "$rate" >"$STATE/rate"
}

net_down() {
  if ip netns list | awk '{print $1}' | grep -qx "$NS"; then
    # Whatever still runs in the namespace was started there by us.
    local pids
    pids=$(ip netns pids "$NS" 2>/dev/null || true)
    if [ -n "$pids" ]; then
      # shellcheck disable=SC2086
      kill $pids 2>/dev/null || true
      sleep 0.5
      pids=$(ip netns pids "$NS" 2>/dev/null || true)
      # shellcheck disable=SC2086
      [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    fi
    ip netns del "$NS"
  fi
  # Deleting the namespace takes its end of the pair, and with it ours.
  ip link del "$VETH_HOST" 2>/dev/null || true
}

# ---------------------------------------------------------------- server

server_up() {
  local srv=$STATE/server
  mkdir -p "$srv"/{private,lock,state,cache,pid,log,ncalrpc}
  chmod 0700 "$srv/private"
  if ! id -u "$SMB_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$SMB_USER"
  fi
  mkdir -p "$STATE/export"
  chown "$SMB_USER:" "$STATE/export"
  chmod 0770 "$STATE/export"
  cat >"$srv/smb.conf" <<EOF
[global]
  server role = standalone server
  workgroup = $WORKGROUP
  netbios name = LYNSMB
  interfaces = $ADDR_NS/30
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  server min protocol = SMB2_10
  passdb backend = tdbsam:$srv/private/passdb.tdb
  private dir = $srv/private
  lock directory = $srv/lock
  state directory = $srv/state
  cache directory = $srv/cache
  pid directory = $srv/pid
  ncalrpc dir = $srv/ncalrpc
  log file = $srv/log/%m.log
  max log size = 1000
  log level = 1
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = never
  restrict anonymous = 2

[$SHARE]
  path = $STATE/export
  valid users = $SMB_USER
  read only = no
  browseable = yes
  create mask = 0660
  directory mask = 0770
EOF
  if ! pdbedit -s "$srv/smb.conf" -L 2>/dev/null | grep -q "^$SMB_USER:"; then
    printf '%s\n%s\n' "$SMB_PASS" "$SMB_PASS" |
      smbpasswd -c "$srv/smb.conf" -s -a "$SMB_USER" >/dev/null
  fi
  if ! pid_alive "$srv/pid/smbd.pid" smbd; then
    rm -f "$srv/pid/smbd.pid"
    ip netns exec "$NS" smbd -D -s "$srv/smb.conf"
  fi
  wait_for 15 server_answers || die "smbd answers not on $ADDR_NS:445 (see $srv/log/)"
}

server_answers() {
  smbclient -s "$STATE/server/smb.conf" -U "$SMB_USER%$SMB_PASS" -m SMB3 \
    "//$ADDR_NS/$SHARE" -c 'ls' >/dev/null 2>&1
}

server_down() {
  local srv=$STATE/server
  stop_pid "$srv/pid/smbd.pid" smbd
}

# ---------------------------------------------------------------- smbnetfs

SMBNETFS_MNT() { echo "$STATE/mnt/smbnetfs"; }

smbnetfs_up() {
  local home=$STATE/smbnetfs-home mp
  mp=$(SMBNETFS_MNT)
  mkdir -p "$home/.smb" "$mp"
  chmod 0700 "$home"
  cat >"$home/.smb/smbnetfs.conf" <<EOF
# Only the one server, no browsing of the network.
smb_query_browsers "false"
show_hidden_hosts "true"
use_libsecret "false"
stat_workaround_depth 0
include "smbnetfs.auth"
include "smbnetfs.host"
EOF
  printf 'auth "%s/%s" "%s/%s" "%s"\n' "$ADDR_NS" "$SHARE" "$WORKGROUP" "$SMB_USER" "$SMB_PASS" \
    >"$home/.smb/smbnetfs.auth"
  printf 'host %s visible=true\n' "$ADDR_NS" >"$home/.smb/smbnetfs.host"
  # libsmbclient's own configuration: nothing of the machine's.
  printf '[global]\n  client min protocol = SMB2_10\n  workgroup = %s\n' "$WORKGROUP" \
    >"$home/.smb/smb.conf"
  chmod 0600 "$home/.smb/"*
  if ! is_mounted "$mp"; then
    # smbnetfs forks itself into the background once mounted; -f keeps it
    # in front, so that the shell knows its id.
    HOME=$home setsid smbnetfs "$mp" -f >"$STATE/smbnetfs.log" 2>&1 &
    echo $! >"$STATE/smbnetfs.pid"
    wait_for 10 is_mounted "$mp" || {
      echo "smbnetfs did not mount $mp: $(tail -3 "$STATE/smbnetfs.log" | tr '\n' ' ')" >"$STATE/smbnetfs.why"
      return 1
    }
  fi
  local dir="$mp/$ADDR_NS/$SHARE"
  if ! wait_for 20 test -d "$dir"; then
    echo "smbnetfs is mounted at $mp but $dir does not open: $(tail -3 "$STATE/smbnetfs.log" | tr '\n' ' ')" >"$STATE/smbnetfs.why"
    return 1
  fi
  rm -f "$STATE/smbnetfs.why"
  echo "$dir"
}

smbnetfs_down() {
  unmount "$(SMBNETFS_MNT)"
  stop_pid "$STATE/smbnetfs.pid" smbnetfs
}

# ---------------------------------------------------------------- gvfs

GVFS_MNT() { echo "$STATE/mnt/gvfs"; }

gvfs_env() {
  local bus
  bus=$(cat "$STATE/gvfs/bus" 2>/dev/null || true)
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$STATE/gvfs/home" \
    XDG_RUNTIME_DIR="$STATE/gvfs/run" XDG_CONFIG_HOME="$STATE/gvfs/home/.config" \
    XDG_DATA_HOME="$STATE/gvfs/home/.local/share" XDG_CACHE_HOME="$STATE/gvfs/home/.cache" \
    DBUS_SESSION_BUS_ADDRESS="$bus" GIO_USE_VFS=gvfs LANG=C.UTF-8 "$@"
}

gvfs_up() {
  local g=$STATE/gvfs mp
  mp=$(GVFS_MNT)
  mkdir -p "$g/home" "$g/run" "$mp"
  chmod 0700 "$g/home" "$g/run"
  if ! pid_alive "$g/dbus.pid" dbus-daemon; then
    rm -f "$g/bus.sock"
    dbus-daemon --session --fork --nosyslog --address="unix:path=$g/bus.sock" \
      --print-pid=3 --print-address=4 3>"$g/dbus.pid" 4>"$g/bus"
  fi
  if ! pid_alive "$g/gvfsd.pid" gvfsd; then
    gvfs_env setsid /usr/libexec/gvfsd --no-fuse >"$g/gvfsd.log" 2>&1 &
    echo $! >"$g/gvfsd.pid"
    wait_for 10 gvfs_env gdbus call --session --dest org.gtk.vfs.Daemon \
      --object-path /org/gtk/vfs/Daemon --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || {
      echo "gvfsd did not come up on the private bus: $(tail -3 "$g/gvfsd.log" | tr '\n' ' ')" >"$STATE/gvfs.why"
      return 1
    }
  fi
  if ! is_mounted "$mp"; then
    gvfs_env setsid /usr/libexec/gvfsd-fuse "$mp" -f >"$g/gvfsd-fuse.log" 2>&1 &
    echo $! >"$g/gvfsd-fuse.pid"
    wait_for 10 is_mounted "$mp" || {
      echo "gvfsd-fuse did not mount $mp: $(tail -3 "$g/gvfsd-fuse.log" | tr '\n' ' ')" >"$STATE/gvfs.why"
      return 1
    }
  fi
  local uri="smb://$ADDR_NS/$SHARE"
  if ! gvfs_env gio info "$uri" >/dev/null 2>&1; then
    # gio mount asks for the user, the domain and the password, in that order.
    printf '%s\n%s\n%s\n' "$SMB_USER" "$WORKGROUP" "$SMB_PASS" |
      gvfs_env timeout 30 gio mount "$uri" >"$g/gio-mount.log" 2>&1 || {
      echo "gio mount $uri failed: $(tr '\n' ' ' <"$g/gio-mount.log")" >"$STATE/gvfs.why"
      return 1
    }
  fi
  local dir=""
  wait_for 10 gvfs_dir_found || true
  dir=$(gvfs_dir_path)
  if [ -z "$dir" ]; then
    echo "the share is mounted in gvfs but $mp shows no folder for it: $(ls "$mp" 2>&1 | tr '\n' ' ')" >"$STATE/gvfs.why"
    return 1
  fi
  rm -f "$STATE/gvfs.why"
  echo "$dir"
}

gvfs_dir_path() {
  local d
  for d in "$(GVFS_MNT)"/smb-share:server="$ADDR_NS",share="$SHARE"*; do
    [ -d "$d" ] && { echo "$d"; return 0; }
  done
  return 0
}
gvfs_dir_found() { [ -n "$(gvfs_dir_path)" ]; }

gvfs_down() {
  local g=$STATE/gvfs
  if pid_alive "$g/dbus.pid" dbus-daemon && pid_alive "$g/gvfsd.pid" gvfsd; then
    gvfs_env timeout 10 gio mount -u "smb://$ADDR_NS/$SHARE" >/dev/null 2>&1 || true
  fi
  unmount "$(GVFS_MNT)"
  # The backends gvfsd started (gvfsd-smb, …) are its children.
  if pid_alive "$g/gvfsd.pid" gvfsd; then
    local kids
    kids=$(pgrep -P "$(cat "$g/gvfsd.pid")" || true)
    # shellcheck disable=SC2086
    [ -z "$kids" ] || kill $kids 2>/dev/null || true
  fi
  stop_pid "$g/gvfsd-fuse.pid" gvfsd-fuse
  stop_pid "$g/gvfsd.pid" gvfsd
  stop_pid "$g/dbus.pid" dbus-daemon
  rm -f "$g/bus" "$g/bus.sock"
}

# ---------------------------------------------------------------- commands

preflight() {
  [ "$(id -u)" -eq 0 ] || die "must run as root (network namespaces, tc and mounts)"
  [ -c /dev/fuse ] || die "/dev/fuse is missing: no FUSE client can mount here"
  local tool
  for tool in smbd smbclient pdbedit smbnetfs gio /usr/libexec/gvfsd /usr/libexec/gvfsd-fuse \
    /usr/libexec/gvfsd-smb dbus-daemon fusermount ip tc fio; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      # shellcheck source=scripts/deps.sh
      . "$repo/scripts/deps.sh"
      lyn_install_test_deps
      break
    fi
  done
}

cmd_up() {
  local rate=$1
  preflight
  mkdir -p "$STATE"
  chmod 0755 "$STATE"
  net_up "$rate"
  server_up
  local smbnetfs_dir="" gvfs_dir=""
  smbnetfs_dir=$(smbnetfs_up) || note "$(cat "$STATE/smbnetfs.why")"
  gvfs_dir=$(gvfs_up) || note "$(cat "$STATE/gvfs.why")"
  {
    printf 'LYN_SHARE_SMBNETFS=%q\n' "$smbnetfs_dir"
    printf 'LYN_SHARE_GVFS=%q\n' "$gvfs_dir"
    printf 'LYN_SHARE_VETH=%q\n' "$VETH_HOST"
    printf 'LYN_SHARE_RATE=%q\n' "$rate"
  } >"$STATE/mounts.env"
  echo "smbnetfs: ${smbnetfs_dir:-(not mounted)}"
  echo "gvfs:     ${gvfs_dir:-(not mounted)}"
  echo "rate:     $rate on $VETH_HOST ($ADDR_HOST) <-> $NS:$VETH_NS ($ADDR_NS)"
  echo "env:      $STATE/mounts.env"
  [ -n "$smbnetfs_dir" ] && [ -n "$gvfs_dir" ]
}

cmd_down() {
  [ "$(id -u)" -eq 0 ] || die "must run as root"
  if [ -d "$STATE" ]; then
    gvfs_down
    smbnetfs_down
    server_down
  fi
  net_down
  if [ -d "$STATE" ]; then
    # Nothing may be mounted below it any more before it goes.
    if awk -v s="$STATE/" 'index($5, s) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
      die "something is still mounted under $STATE; left it in place"
    fi
    rm -rf --one-file-system "$STATE"
  fi
  echo "down"
}

cmd_status() {
  local ok=0
  if ip netns list | awk '{print $1}' | grep -qx "$NS"; then
    echo "namespace $NS: yes, rate $(cat "$STATE/rate" 2>/dev/null || echo '?')"
  else
    echo "namespace $NS: no"; ok=1
  fi
  if pid_alive "$STATE/server/pid/smbd.pid" smbd; then echo "smbd: running"; else echo "smbd: no"; ok=1; fi
  if is_mounted "$(SMBNETFS_MNT)"; then echo "smbnetfs: mounted at $(SMBNETFS_MNT)"; else echo "smbnetfs: no"; ok=1; fi
  if is_mounted "$(GVFS_MNT)" && gvfs_dir_found; then echo "gvfs: $(gvfs_dir_path)"; else echo "gvfs: no"; ok=1; fi
  return $ok
}

cmd=${1:-}
[ $# -gt 0 ] && shift
rate=1gbit
while [ $# -gt 0 ]; do
  case $1 in
    --rate) [ $# -ge 2 ] || usage; rate=$2; shift 2 ;;
    --rate=*) rate=${1#--rate=}; shift ;;
    *) usage ;;
  esac
done
rate_ok "$rate" || usage

case $cmd in
  up) cmd_up "$rate" ;;
  down) cmd_down ;;
  status) cmd_status ;;
  rate)
    [ -d "$STATE" ] || die "the share is not up"
    shape "$rate"
    ;;
  *) usage ;;
esac
