#!/usr/bin/env bash
# Installs, only where missing and without questions, every Debian 12 package that building,
# testing and running Brindleaf needs.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev qtkeychain-qt6-dev
  libmount-dev libblkid-dev libudev-dev libxcb1-dev libxcb-keysyms1-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # updates: the release image's signature check
  libssl-dev
  # benchmarks: the start timing watches the first drawing into a window
  libxcb-damage0-dev
  # benchmarks: the multi-threaded file finder the leftover walk is compared with
  fd-find
  # file-system and system tools the program runs
  ntfs-3g exfatprogs exfat-fuse dosfstools fusefat lsof sudo zsh util-linux mount fuse3 kmod
  # the application icon, rendered at build time
  librsvg2-bin
  # updates: release images (make, attach, detach), the relaunch, the tests' certificates
  squashfs-tools squashfuse util-linux openssl
  # tests: a display for widgets and the hot key, fonts for both languages, a mock system bus,
  # a window manager and a tray host for the end-to-end run of the application
  xvfb xdotool fonts-noto-cjk dbus python3-dbusmock openbox trayer x11-utils
  # benchmarks: the idle figures name the timers that wake the program
  strace
  # tests: a throw-away user with a password for the administrator runner
  passwd
  # tests: crafted ext4 volumes (set-user-ID files, device nodes) and partition tables
  e2fsprogs fdisk
  # the desktop's disk daemon, which brindleaf-diskutil uses where it runs; the tests start
  # their own with polkit and udev on a private bus (tests/support/udisks-test-bus.sh)
  udisks2 polkitd dbus-daemon dbus-bin udev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # Installing udev where systemd does not run ("A chroot environment has been detected")
  # loosens the modes of a few device nodes; they are put back as they were.
  nodes=(/dev/loop-control /dev/fuse /dev/kvm)
  declare -A before=()
  for node in "${nodes[@]}"; do
    [ -e "$node" ] && before[$node]=$(stat -c '%a %u:%g' "$node")
  done
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  for node in "${!before[@]}"; do
    read -r mode owner <<<"${before[$node]}"
    if [ "$(stat -c '%a %u:%g' "$node")" != "$mode $owner" ]; then
      "${sudo_cmd[@]}" chmod "$mode" "$node"
      "${sudo_cmd[@]}" chown "$owner" "$node"
    fi
  done
fi
