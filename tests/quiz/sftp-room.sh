# shellcheck shell=bash
# Sourced by the computer-room tests: an SFTP server of their own
# (openssh-server on the loopback address, with a host key and a
# configuration of its own) and the computers that mount its folder with
# sshfs, each in a mount namespace of its own where unshare can make one.
# The caller sets "work" (its temporary folder), "share" (the server's
# folder) and "room_logs" (what to show on a failure, the server's own log
# always among them); room_cleanup is for its exit trap.

room_logs=()
fail() {
    echo "FAIL: $*"
    for log in "${room_logs[@]}" "${work:-}/sshd.log"; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}

# Runs the calling script again in a network namespace of its own, so that
# the server's loopback is the test's alone, and learns whether each
# computer can have a mount namespace of its own; where unshare cannot make
# one, says so and goes on with the machine's own. The script's first call:
#   room_namespaces "$0" "$@"
room_namespaces() {
    if [ -z "${ROOM_NETWORK:-}" ]; then
        # ip brings the new namespace's loopback up.
        if command -v ip >/dev/null && unshare -n true 2>/dev/null; then
            ROOM_NETWORK=own exec unshare -n -- bash "$@"
        fi
        echo "no network namespace here (unshare -n fails, or no ip): the SFTP server on the machine's own loopback"
        export ROOM_NETWORK=host
    fi
    if [ "$ROOM_NETWORK" = own ]; then
        ip link set lo up || { echo "FAIL: no loopback in the new network namespace"; exit 1; }
    fi
    if unshare -m --propagation private true 2>/dev/null; then
        room_mounts=own
    else
        room_mounts=shared
        echo "no mount namespaces here (unshare -m fails): every computer's sshfs mount on the machine's own"
    fi
}

sftp_listener=
# The server's keys and configuration, the client's key, and a port nobody
# listens on.
sftp_prepare() {
    ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
    cp "$work/client_key.pub" "$work/authorized_keys"
    chmod 600 "$work/authorized_keys"
    sftp_port=
    for _ in $(seq 50); do
        local candidate=$((20000 + RANDOM % 40000))
        if ! ss -Htln "sport = :$candidate" | grep -q .; then sftp_port=$candidate; break; fi
    done
    [ -n "$sftp_port" ] || fail "no free port"
    cat >"$work/sshd_config" <<CONFIG
Port $sftp_port
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile $work/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
MaxSessions 100
Subsystem sftp internal-sftp
CONFIG
    # What the computers' mounts are made with. reconnect: a mount whose
    # server went away comes back on its next use once the server is back.
    export ROOM_SSHFS_OPTIONS="IdentityFile=$work/client_key,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,port=$sftp_port,reconnect,ServerAliveInterval=1,ServerAliveCountMax=2"
    export ROOM_SSHFS_REMOTE="root@127.0.0.1:$share"
    # sshd's privilege separation needs its empty folder.
    mkdir -p /run/sshd
}

sftp_start() {
    "$(command -v sshd)" -D -f "$work/sshd_config" -E "$work/sshd.log" &
    sftp_listener=$!
    for _ in $(seq 100); do ss -Htln "sport = :$sftp_port" | grep -q . && break; sleep 0.1; done
    ss -Htln "sport = :$sftp_port" | grep -q . || fail "sshd does not listen on port $sftp_port"
}

# The server killed as a crash kills it: the listener and every session
# under it (each connection's sshd and its internal-sftp), at once.
sftp_kill() {
    local pids=$sftp_listener children
    children=$(pgrep -P "$sftp_listener" || true)
    for child in $children; do pids="$pids $child $(pgrep -P "$child" | tr '\n' ' ' || true)"; done
    # shellcheck disable=SC2086
    kill -9 $pids
    wait "$sftp_listener" 2>/dev/null || true
    # Gone, or a zombie that nobody has reaped yet.
    for pid in $pids; do
        while ps -o stat= -p "$pid" | grep -qv Z; do sleep 0.05; done
    done
    sftp_listener=
}

# One computer: the share mounted at MOUNT (by sshfs in the foreground),
# COMMAND run while it is, the mount undone after it; COMMAND's status.
# MOUNT.pids names its processes for room_cleanup.
room_mounted() {
    local mount=$1 status=0 sshfs program
    shift
    sshfs -f -o "$ROOM_SSHFS_OPTIONS" "$ROOM_SSHFS_REMOTE" "$mount" 2>"$mount.sshfs.log" &
    sshfs=$!
    echo "$sshfs" >"$mount.pids"
    for _ in $(seq 200); do mountpoint -q "$mount" && break; sleep 0.05; done
    mountpoint -q "$mount" || { echo "sshfs did not mount $mount:"; cat "$mount.sshfs.log"; return 90; }
    "$@" &
    program=$!
    echo "$program" >>"$mount.pids"
    wait "$program" || status=$?
    fusermount3 -u "$mount" 2>/dev/null || umount -l "$mount"
    wait "$sshfs" || true
    return "$status"
}

# Runs room_mounted MOUNT COMMAND... in a mount namespace of its own, where
# no other computer sees the mount; else on the machine's own mounts.
room_computer() {
    mkdir -p "$1"
    if [ "$room_mounts" = own ]; then
        unshare -m --propagation private -- bash -c "$(declare -f room_mounted); room_mounted \"\$@\"" room "$@"
    else
        room_mounted "$@"
    fi
}

# Runs COMMAND in the mount namespace of the computer at MOUNT (that of its
# program), or on the machine's own mounts where it has none of its own.
#   room_at MOUNT COMMAND...
room_at() {
    local mount=$1
    shift
    if [ "$room_mounts" = own ]; then
        nsenter -t "$(sed -n 2p "$mount.pids")" -m -- "$@"
    else
        "$@"
    fi
}

# The computer at MOUNT mounts the share again, as its user or desktop
# would once the server is back, after its sshfs ended.
room_remount() {
    local mount=$1
    local enter=()
    [ "$room_mounts" = own ] && enter=(nsenter -t "$(sed -n 2p "$mount.pids")" -m --)
    # nsenter becomes sshfs: the id kept is sshfs's.
    "${enter[@]}" sshfs -f -o "$ROOM_SSHFS_OPTIONS" "$ROOM_SSHFS_REMOTE" "$mount" 2>>"$mount.sshfs.log" &
    echo $! >>"$mount.pids"
    for _ in $(seq 200); do room_at "$mount" mountpoint -q "$mount" && return 0; sleep 0.05; done
    cat "$mount.sshfs.log"
    fail "sshfs did not mount $mount again"
}

# Ends what the computers and the server left running, by their ids.
room_cleanup() {
    for list in "$work"/*.pids; do
        [ -f "$list" ] || continue
        # shellcheck disable=SC2046
        kill -9 $(cat "$list") 2>/dev/null || true
        local mount=${list%.pids}
        fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done
    if [ -n "$sftp_listener" ]; then kill "$sftp_listener" 2>/dev/null || true; fi
}
