#!/bin/sh
# Runs the whole integration suite while volumes that belong to no test are mounted where
# drives are mounted, and checks afterwards that every one of them is still mounted from
# its own image. The tests must act only on what they made. Needs root (loop devices, FUSE).
#
#   scripts/run-integration-beside-foreign-volumes.sh [build folder] [number of volumes]
set -u
build=${1:-build}
count=${2:-16}
work=$(mktemp -d /tmp/brindleaf-foreign-XXXXXX)
folder=/media/$(id -un)
mkdir -p "$folder"

cleanup() {
    for entry in "$work"/*.entry; do
        [ -e "$entry" ] || continue
        read -r node image point < "$entry"
        umount "$point" 2>/dev/null
        # Only the loop device still backed by this script's image is detached.
        if [ "$(losetup --noheadings --output BACK-FILE "$node" 2>/dev/null)" = "$image" ]; then
            losetup -d "$node"
        fi
        rmdir "$point" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

i=1
while [ "$i" -le "$count" ]; do
    image="$work/foreign-$i.img"
    point="$folder/FOREIGN-$i-$$"
    truncate -s 16M "$image" && mkfs.exfat -L "FOREIGN$i" "$image" >/dev/null || exit 1
    node=$(losetup --find --show "$image") || exit 1
    mkdir -p "$point"
    echo "$node $image $point" > "$work/$i.entry"
    mount.exfat-fuse "$node" "$point" || exit 1
    echo "foreign-$i" > "$point/owner.txt"
    i=$((i + 1))
done
echo "== $count unrelated volumes mounted in $folder"

ctest --test-dir "$build" -L integration -j 4 --output-on-failure > "$work/ctest.log" 2>&1
suite=$?
grep -E "tests passed|Total Test time|\(Failed\)|\(SEGFAULT\)|\(Timeout\)|Skipped|Not Run" "$work/ctest.log"
cp "$work/ctest.log" "${build}/integration-beside-foreign-volumes.log"

lost=0
for entry in "$work"/*.entry; do
    read -r node image point < "$entry"
    source=$(findmnt --noheadings --output SOURCE --mountpoint "$point" 2>/dev/null)
    backing=$(losetup --noheadings --output BACK-FILE "$node" 2>/dev/null)
    if [ "$source" != "$node" ] || [ "$backing" != "$image" ] || [ ! -f "$point/owner.txt" ]; then
        echo "LOST: $point (was $node over $image)"
        lost=$((lost + 1))
    fi
done
echo "== $((count - lost)) of $count unrelated volumes still mounted afterwards"
[ "$lost" -eq 0 ] && exit $suite
exit 3
