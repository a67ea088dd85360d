# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# A private sshfs share on loopback for the bench scripts, sourced by them:
# an sshd of its own (its own keys, no system configuration read) in the
# folder $work, a delaying relay (delay_relay.py) in front of it, and sshfs
# mounting $work/remote on $work/mnt through the relay. The caller sets
# $work and $here, and sshd_pid='' relay_pid='' made_run_dir='' before it
# traps its exit with share_stop.
# shellcheck disable=SC2154  # work and here are the caller's

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Starts the sshd (extra sshd options as arguments) and the relay holding
# back each direction by DELAY_MS; sets sshd_pid, relay_pid, port (the
# sshd's) and relay_port (the one to mount through).
share_start() {  # DELAY_MS [-o OPTION ...]
    local delay=$1
    shift
    ssh-keygen -q -t ed25519 -N '' -C lynmaler-bench-host -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -C lynmaler-bench-client -f "$work/id"
    cp "$work/id.pub" "$work/authorized_keys"
    mkdir "$work/remote" "$work/mnt"
    # sshd will not start without its privilege separation folder.
    [ -d /run/sshd ] || { mkdir -p /run/sshd && made_run_dir=1; }
    port=$(free_port)
    # No configuration file but these options: the system's sshd_config is never read.
    /usr/sbin/sshd -D -e -f /dev/null -o Port="$port" -o ListenAddress=127.0.0.1 -o HostKey="$work/host_key" \
        -o AuthorizedKeysFile="$work/authorized_keys" -o PasswordAuthentication=no -o KbdInteractiveAuthentication=no \
        -o PermitRootLogin=prohibit-password -o StrictModes=no -o UsePAM=no -o PidFile=none \
        -o "Subsystem=sftp internal-sftp" "$@" 2>"$work/sshd.log" &
    sshd_pid=$!
    python3 "$here/delay_relay.py" 127.0.0.1 "$port" "$delay" "$work/relay.port" 2>"$work/relay.log" &
    relay_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/relay.port" ] && grep -q 'Server listening' "$work/sshd.log" && break
        if ! kill -0 "$sshd_pid" 2>/dev/null || ! kill -0 "$relay_pid" 2>/dev/null; then break; fi
        sleep 0.05
    done
    if ! [ -s "$work/relay.port" ] || ! grep -q 'Server listening' "$work/sshd.log"; then
        echo "sshd or the relay did not start:" >&2
        cat "$work/sshd.log" "$work/relay.log" >&2
        exit 2
    fi
    relay_port=$(cat "$work/relay.port")
}

# Mounts the share (extra sshfs options as arguments). -F /dev/null: no
# ssh_config of root's either; the host key is learnt into $work.
share_mount() {  # [-o OPTION ...]
    if ! sshfs -F /dev/null -p "$relay_port" -o IdentityFile="$work/id" -o UserKnownHostsFile="$work/known_hosts" \
            -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=accept-new -o BatchMode=yes \
            "$@" "root@127.0.0.1:$work/remote" "$work/mnt" 2>"$work/sshfs.log"; then
        echo "sshfs did not mount:" >&2
        cat "$work/sshfs.log" "$work/sshd.log" >&2
        exit 2
    fi
}

# Unmounts, stops the relay and the sshd and removes $work.
share_stop() {
    mountpoint -q "$work/mnt" 2>/dev/null && { fusermount3 -u "$work/mnt" 2>/dev/null || umount -l "$work/mnt" || true; }
    # The session's own sshd ends with the connection; its parent must still
    # be there to collect it, or it lingers as a zombie under init.
    if [ -n "$sshd_pid" ]; then
        for _ in $(seq 40); do
            pgrep -P "$sshd_pid" >/dev/null || break
            sleep 0.05
        done
    fi
    for p in $relay_pid $sshd_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf -- "$work"
    if [ -n "$made_run_dir" ]; then rmdir /run/sshd 2>/dev/null || true; fi
}
