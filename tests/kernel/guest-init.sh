#!/bin/busybox sh
# The guest's init (scripts/test-kernel.sh): loads the modules, mounts the
# host's root read-only with what a program needs around it, runs the
# command the host left on the results share in a chroot, and powers off.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev /host
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules/order); do
    insmod "/modules/$module.ko" || echo "pelmar-guest: cannot load $module"
done
options=trans=virtio,version=9p2000.L,msize=512000
if ! mount -t 9p -o "$options,ro,cache=loose" hostroot /host; then
    echo "pelmar-guest: cannot mount the host's root"
    poweroff -f
fi
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t devtmpfs devtmpfs /host/dev
# The host's /tmp stays reachable under the fresh one, for what the host
# asks to bind (a checkout below /tmp).
mkdir -p /hosttmp
mount -o bind /host/tmp /hosttmp
mount -t tmpfs -o mode=1777 tmpfs /host/tmp
mount -t tmpfs -o mode=755 tmpfs /host/run
mkdir -p /host/dev/shm /host/run/results /host/run/user/0
mount -t tmpfs -o mode=1777 tmpfs /host/dev/shm
chmod 700 /host/run/user/0
mount -t 9p -o "$options" results /host/run/results
while read -r path; do
    [ -n "$path" ] || continue
    mkdir -p "/host$path"
    mount -o bind "/hosttmp${path#/tmp}" "/host$path" || echo "pelmar-guest: cannot bind $path"
done </host/run/results/binds
echo "pelmar-guest: up after $(cut -d' ' -f1 /proc/uptime) s"
XDG_RUNTIME_DIR=/run/user/0 chroot /host /bin/bash /run/results/command
echo "pelmar-guest: done after $(cut -d' ' -f1 /proc/uptime) s"
sync
poweroff -f
