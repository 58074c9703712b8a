#!/bin/bash
# A real UDisks2 for tests, with real polkit and udev, on a private system bus inside a
# private mount and network namespace. Nothing of the machine's own buses, daemons, rules,
# mounts or devices is touched: the daemons see only what the namespace shows them, udev
# handles only loop devices backed by images in the state folder, and every mount they make
# exists only inside the namespace.
#
#   udisks-test-bus.sh up STATE OWNER_PID   start; prints nothing, fails with a reason
#                                           (exit status 3: a piece is not installed here)
#   udisks-test-bus.sh down STATE           stop and remove everything it made
#
# Inside: users bftest (uid 4242), whom a polkit rule allows every UDisks2 action, and
# bfother (uid 4243), whom no rule names. The bus is unix:path=STATE/bus/system_bus_socket.
set -u

readonly TEST_USER=bftest TEST_UID=4242 OTHER_USER=bfother OTHER_UID=4243

inside() { nsenter -t "$NS" -m -n -- "$@"; }

fail() {
    echo "$*" >&2
    exit 1
}

# A piece this machine does not have: the tests skip rather than fail.
missing() {
    echo "$*" >&2
    exit 3
}

# Mount points of the namespace whose source or type matches, deepest first.
namespace_mounts() {
    awk -v want="$1" '{
        for (i = 7; i <= NF; i++) if ($i == "-") break;
        type = $(i + 1); source = $(i + 2); point = $5
        if ((want == "foreign" && (type ~ /^fuse/ || source ~ /^\/dev\/loop/)) ||
            (want == "media" && point ~ /^\/media\//)) print point
    }' "/proc/$NS/mountinfo" | sort -r
}

namespace_is_own() {
    [ "$(readlink "/proc/$NS/ns/mnt")" != "$(readlink /proc/self/ns/mnt)" ] && grep -q sleep "/proc/$NS/cmdline"
}

wait_for() { # tries, then the test command
    local tries=$1; shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}

name_on_bus() {
    dbus-send --bus="unix:path=$S/bus/system_bus_socket" --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

write_config() {
    mkdir -p "$S"/{bus,img,rules,polkit,etc,helpers,log,empty,home}
    chmod 755 "$S" "$S/img"
    chmod 1777 "$S/home"
    # Each user's runtime folder, so that Qt programs run as them leave nothing in /tmp.
    install -d -o "$TEST_UID" -g "$TEST_UID" -m 700 "$S/home/run-$TEST_USER"
    install -d -o "$OTHER_UID" -g "$OTHER_UID" -m 700 "$S/home/run-$OTHER_USER"
    install -d -m 700 "$S/home/run-root"
    cat >"$S/bus/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type>
 <listen>unix:path=$S/bus/system_bus_socket</listen>
 <listen>unix:path=/run/dbus/system_bus_socket</listen>
 <auth>EXTERNAL</auth>
 <policy context="default"><allow user="*"/><deny own="*"/><deny send_type="method_call"/>
  <allow send_type="signal"/><allow send_requested_reply="true" send_type="method_return"/>
  <allow send_requested_reply="true" send_type="error"/><allow receive_type="method_call"/>
  <allow receive_type="method_return"/><allow receive_type="error"/><allow receive_type="signal"/>
  <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
  <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
  <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/></policy>
 <includedir>/usr/share/dbus-1/system.d</includedir></busconfig>
EOF
    cat >"$S/polkit/50-udisks-test-user.rules" <<EOF
polkit.addRule(function(action, subject) {
  if (action.id.indexOf("org.freedesktop.udisks2.") == 0 && subject.user == "$TEST_USER") return polkit.Result.YES; });
EOF
    chmod 755 "$S/polkit"
    chmod 644 "$S/polkit/50-udisks-test-user.rules"

    # udev handles only loop devices backed by our images; the stock rules it needs run
    # only for those.
    local stock=/usr/lib/udev/rules.d
    cat >"$S/rules/00-mine.rules" <<EOF
SUBSYSTEM=="block", KERNEL=="loop*", ENV{DEVTYPE}=="disk", ATTR{loop/backing_file}=="$S/img/*", ENV{UDF_MINE}="1"
SUBSYSTEM=="block", KERNEL=="loop*", ENV{DEVTYPE}=="partition", ATTRS{loop/backing_file}=="$S/img/*", ENV{UDF_MINE}="1"
EOF
    for rules in 60-block.rules 60-persistent-storage.rules 80-udisks2.rules; do
        [ -f "$stock/$rules" ] || missing "$stock/$rules is missing"
        { echo 'ENV{UDF_MINE}!="1", GOTO="udf_end"'; cat "$stock/$rules"; echo 'LABEL="udf_end"'; } >"$S/rules/$rules"
    done
    echo 'ENV{UDF_MINE}=="1", ENV{UDISKS_SYSTEM}="0"' >"$S/rules/90-hints.rules"

    # The test users exist only inside the namespace.
    cp /etc/passwd /etc/group /etc/shadow "$S/etc/"
    echo "$TEST_USER:x:$TEST_UID:$TEST_UID::$S/home:/bin/sh" >>"$S/etc/passwd"
    echo "$OTHER_USER:x:$OTHER_UID:$OTHER_UID::$S/home:/bin/sh" >>"$S/etc/passwd"
    echo "$TEST_USER:x:$TEST_UID:" >>"$S/etc/group"
    echo "$OTHER_USER:x:$OTHER_UID:" >>"$S/etc/group"
    echo "$TEST_USER:*:19000:0:99999:7:::" >>"$S/etc/shadow"
    echo "$OTHER_USER:*:19000:0:99999:7:::" >>"$S/etc/shadow"

    # Mount helpers for kernels without exFAT and FAT drivers: libmount looks for
    # mount.<type>, and UDisks2 then mounts through the FUSE drivers.
    ln -s mount.exfat-fuse "$S/helpers/mount.exfat"
    cat >"$S/helpers/mount.vfat" <<'EOF'
#!/bin/sh
dev=$1; dir=$2; shift 2; opts=""
while [ $# -gt 0 ]; do case "$1" in -o) opts=$2; shift 2;; -o*) opts=${1#-o}; shift;; *) shift;; esac; done
keep="allow_other,fsname=$dev"; rw="rw+"
IFS=,; for o in $opts; do case "$o" in ro) rw=ro;; uid=*|gid=*|umask=*|nosuid|nodev|noexec) keep="$keep,$o";; esac; done; unset IFS
exec /usr/bin/fusefat -o "$rw,$keep,blkdev" "$dev" "$dir"
EOF
    chmod 755 "$S/helpers/mount.vfat"
}

# A folder of the machine that a namespace mount needs as its mount point; made only when
# missing, and noted so that down removes only what up made.
need_dir() {
    [ -d "$1" ] && return 0
    mkdir -p "$1" && echo "$1" >>"$S/created-dirs"
}

up() {
    [ -z "$(ls -A "$S" 2>/dev/null)" ] || fail "$S is in use"
    for tool in /usr/libexec/udisks2/udisksd /usr/lib/polkit-1/polkitd /lib/systemd/systemd-udevd \
        /usr/bin/dbus-daemon /usr/bin/dbus-send /usr/bin/nsenter /usr/bin/unshare /usr/sbin/runuser \
        /usr/bin/udevadm /usr/sbin/mount.exfat-fuse /usr/bin/fusefat; do
        [ -x "$tool" ] || missing "$tool is not installed"
    done
    mkdir -p "$S" || fail "cannot make $S"
    echo "$OWNER" >"$S/owner.pid"
    write_config

    unshare --mount --net --propagation private sleep infinity </dev/null >/dev/null 2>&1 &
    NS=$!
    echo "$NS" >"$S/ns.pid"
    wait_for 100 namespace_is_own ||
        fail "the namespace did not come up"

    # The namespace's copies of other people's FUSE and loop mounts would keep their
    # devices busy after they unmount them: let go of them at once.
    namespace_mounts foreign | while read -r point; do inside umount -l "$(printf '%b' "$point")"; done

    need_dir /dev/disk && need_dir /dev/block && need_dir /var/lib/udisks2 || fail "cannot make mount points"
    inside sh -e -c "
        mount -t tmpfs -o mode=755 tmpfs /run
        mkdir -p /run/udev /run/mount /run/udisks2 /run/dbus
        mount -t tmpfs -o mode=755 tmpfs /media
        mount -t tmpfs -o mode=755 tmpfs /dev/disk
        mount -t tmpfs -o mode=755 tmpfs /dev/block
        mount -t tmpfs -o mode=700 tmpfs /var/lib/udisks2
        mount --bind '$S/rules' /usr/lib/udev/rules.d
        mount --bind '$S/empty' /etc/udev/rules.d
        mount --bind '$S/polkit' /etc/polkit-1/rules.d
        for f in passwd group shadow; do mount --bind '$S/etc/'\$f /etc/\$f; done
        mkdir -p '$S/overlay'
        mount -t tmpfs tmpfs '$S/overlay'
        mkdir '$S/overlay/upper' '$S/overlay/work'
        cp -a '$S/helpers/.' '$S/overlay/upper/'
        mount -t overlay overlay -o 'lowerdir=/usr/sbin,upperdir=$S/overlay/upper,workdir=$S/overlay/work' /usr/sbin
    " >"$S/log/setup.log" 2>&1 || fail "setting up the namespace failed: $(tr '\n' ' ' <"$S/log/setup.log")"

    local bus="DBUS_SYSTEM_BUS_ADDRESS=unix:path=$S/bus/system_bus_socket"
    nsenter -t "$NS" -m -n -- /lib/systemd/systemd-udevd </dev/null >"$S/log/udevd.log" 2>&1 &
    echo $! >"$S/udevd.pid"
    nsenter -t "$NS" -m -n -- /usr/bin/dbus-daemon --nofork --nopidfile --config-file="$S/bus/system.conf" \
        </dev/null >"$S/log/dbus.log" 2>&1 &
    echo $! >"$S/dbus.pid"
    wait_for 200 test -S "$S/bus/system_bus_socket" || fail "the bus did not start: $(cat "$S/log/dbus.log")"
    wait_for 200 inside udevadm control --ping || fail "udevd did not start: $(cat "$S/log/udevd.log")"
    nsenter -t "$NS" -m -n -- env "$bus" /usr/lib/polkit-1/polkitd --no-debug </dev/null >"$S/log/polkitd.log" 2>&1 &
    echo $! >"$S/polkitd.pid"
    wait_for 200 name_on_bus org.freedesktop.PolicyKit1 || fail "polkitd did not start: $(cat "$S/log/polkitd.log")"
    nsenter -t "$NS" -m -n -- env "$bus" /usr/libexec/udisks2/udisksd </dev/null >"$S/log/udisksd.log" 2>&1 &
    echo $! >"$S/udisksd.pid"
    wait_for 200 name_on_bus org.freedesktop.UDisks2 || fail "udisksd did not start: $(cat "$S/log/udisksd.log")"
}

# Gone, or a zombie that only waits for its new parent to reap it.
has_ended() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}

stop_pid() {
    local file=$S/$1.pid pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    # Only a process that still runs the program we started is ours to end.
    if [ -d "/proc/$pid" ] && grep -q "$2" "/proc/$pid/cmdline" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait_for 100 has_ended "$pid" || kill -9 "$pid" 2>/dev/null
    fi
    rm -f "$file"
}

down() {
    [ -d "$S" ] || return 0
    NS=$(cat "$S/ns.pid" 2>/dev/null || true)
    if [ -n "$NS" ] && [ -d "/proc/$NS" ] && grep -q sleep "/proc/$NS/cmdline" 2>/dev/null; then
        namespace_mounts media | while read -r point; do
            point=$(printf '%b' "$point")
            inside umount "$point" 2>/dev/null || inside umount -l "$point" 2>/dev/null
        done
    fi
    for image in "$S"/img/*; do
        [ -f "$image" ] || continue
        for device in $(losetup --noheadings --output NAME --associated "$image" 2>/dev/null); do
            losetup -d "$device" 2>/dev/null
        done
    done
    stop_pid udisksd udisksd
    stop_pid polkitd polkitd
    stop_pid udevd systemd-udevd
    stop_pid dbus dbus-daemon
    stop_pid ns sleep
    if [ -f "$S/created-dirs" ]; then
        # Removing a folder that another stack still mounts on would take its mount away:
        # the last stack to stop removes them.
        local heir=""
        for other in "$(dirname "$S")"/bf-udisks-*; do
            [ "$other" != "$S" ] && [ -f "$other/owner.pid" ] && kill -0 "$(cat "$other/owner.pid")" 2>/dev/null &&
                heir=$other && break
        done
        if [ -n "$heir" ]; then
            cat "$S/created-dirs" >>"$heir/created-dirs"
        else
            tac "$S/created-dirs" | while read -r dir; do rmdir "$dir" 2>/dev/null; done
        fi
    fi
    rm -rf "$S"
}

[ $# -ge 2 ] || fail "usage: $0 up STATE OWNER_PID | down STATE"
S=$2
case "$1" in
up)
    OWNER=${3:-$PPID}
    # Stacks left by test programs that died before they could stop them go first.
    for stale in "$(dirname "$S")"/bf-udisks-*; do
        [ -f "$stale/owner.pid" ] || continue
        kill -0 "$(cat "$stale/owner.pid")" 2>/dev/null && continue
        (S=$stale; down)
    done
    (up)
    status=$?
    [ $status -eq 0 ] || { down; exit $status; }
    ;;
down) down ;;
*) fail "unknown command $1" ;;
esac
