#!/usr/bin/env bash
# The tests of the real HID path (tests/kernel/hid_path_tests.py): the
# program's hidapi backend on hidraw, with virtual mice made through uhid.
# Where /dev/uhid can be written (root on a Linux machine) they run here;
# otherwise in a small qemu guest that boots Debian's kernel (fetched by
# `scripts/deps.sh --kernel`, never installed), sees this machine's root
# read-only over 9p and writes its results to a second, writable share.
#   PELMAR_BUILD_DIR     the build to test (default: build)
#   PELMAR_KERNEL_GUEST  1: use the guest even where /dev/uhid is writable
#   PELMAR_KERNEL_TESTS  names of tests to run (space separated; default all)
# Ends with the suite's line "N passed, N failed"; exit status 0 when none
# failed, 1 when some did, 77 when the guest cannot be started at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${PELMAR_BUILD_DIR:-$root/build}" && pwd)
suite=$root/tests/kernel/hid_path_tests.py

for program in src/ctl/pelmarctl bench/virtualmouse/pelmar-virtual-mouse; do
    if [[ ! -x $build_dir/$program ]]; then
        echo "test-kernel.sh: $build_dir/$program is missing; build first" >&2
        exit 1
    fi
done

if [[ -w /dev/uhid && ${PELMAR_KERNEL_GUEST:-0} != 1 ]]; then
    exec /usr/bin/python3 "$suite" --build "$build_dir" ${PELMAR_KERNEL_TESTS:-}
fi

skip() {
    echo "test-kernel.sh: SKIPPED, the guest cannot be started: $*"
    exit 77
}

bash "$root/scripts/deps.sh" --kernel
kernel_root=$root/.cache/kernel/root
vmlinuz=$(compgen -G "$kernel_root/boot/vmlinuz-*" | head -n 1 || true)
[[ -n "$vmlinuz" ]] || skip "no kernel in $kernel_root"
modules=$(compgen -G "$kernel_root/lib/modules/*" | head -n 1)
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not installed"
[[ -x /bin/busybox ]] || skip "/bin/busybox is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-kernel.XXXXXX")
trap 'rm -rf "$work"' EXIT
results=$work/results
mkdir -p "$results" "$work/initramfs/bin" "$work/initramfs/modules"

# The initramfs: busybox, the modules the guest needs (in load order), and an
# init that mounts this machine's root and runs the suite in a chroot of it.
cp /bin/busybox "$work/initramfs/bin/busybox"
module_order=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci
              netfs fscache 9pnet 9pnet_virtio 9p hid uhid hid-generic)
for name in "${module_order[@]}"; do
    file=$(find "$modules/kernel" -name "$name.ko*" | head -n 1)
    [[ -n "$file" ]] || skip "the kernel package has no module $name"
    case "$file" in
        *.ko.xz) xz -dc "$file" >"$work/initramfs/modules/$name.ko" ;;
        *.ko.zst) zstd -qdc "$file" >"$work/initramfs/modules/$name.ko" ;;
        *) cp "$file" "$work/initramfs/modules/$name.ko" ;;
    esac
done
printf '%s\n' "${module_order[@]}" >"$work/initramfs/modules/order"
cp "$root/tests/kernel/guest-init.sh" "$work/initramfs/init"
chmod +x "$work/initramfs/init"
(cd "$work/initramfs" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initrd"

# What the chroot runs: the suite, its output kept on the results share.
cat >"$work/guest-command" <<GUEST
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp LANG=C.UTF-8
/usr/bin/python3 '$suite' --build '$build_dir' ${PELMAR_KERNEL_TESTS:-} 2>&1 | tee /run/results/output
echo "\${PIPESTATUS[0]}" >/run/results/status
GUEST
cp "$work/guest-command" "$results/command"
# The guest's /tmp is a fresh tmpfs: a checkout or build below the host's
# /tmp is bound into it from the host's view.
: >"$results/binds"
for path in "$root" "$build_dir"; do
    if [[ $path == /tmp/* ]]; then
        echo "$path" >>"$results/binds"
    fi
done

# Boots the guest with accelerator $1 and processor model $2; the console
# goes to $work/console. With a boot limit ($3 seconds), gives up with
# status 125 when the guest has not come up by then.
run_guest() {
    local accel=$1 cpu=$2 boot_limit=${3:-0}
    echo "== booting the guest ($accel, 1 vCPU, 1 GB)"
    : >"$work/console"
    timeout --kill-after=10 "${PELMAR_KERNEL_TIMEOUT:-280}" qemu-system-x86_64 \
        -machine q35,accel=$accel -cpu "$cpu" -smp 1 -m 1024 \
        -kernel "$vmlinuz" -initrd "$work/initrd" \
        -append "console=ttyS0 quiet panic=-1 loglevel=3" \
        -nographic -no-reboot -nic none \
        -fsdev local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap \
        -device virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot \
        -fsdev local,id=results,path="$results",security_model=none \
        -device virtio-9p-pci,fsdev=results,mount_tag=results \
        </dev/null >"$work/console" 2>&1 &
    local qemu=$!
    if ((boot_limit > 0)); then
        local waited=0
        until grep -q "pelmar-guest: up" "$work/console" || ! kill -0 "$qemu" 2>/dev/null; do
            if ((waited >= boot_limit * 10)); then
                kill "$qemu" 2>/dev/null || true
                wait "$qemu" 2>/dev/null || true
                return 125
            fi
            sleep 0.1
            ((waited += 1))
        done
    fi
    wait "$qemu"
}

set +e
qemu_status=125
# KVM where the machine offers it; a nested KVM can stop early in the boot,
# and then the guest runs on TCG after all.
if [[ -w /dev/kvm ]]; then
    run_guest kvm host 60
    qemu_status=$?
    if ((qemu_status == 125)); then
        echo "== the guest did not come up under KVM within 60 s; TCG instead"
        rm -f "$results/status" "$results/output"
    fi
fi
if ((qemu_status == 125)); then
    run_guest tcg max
    qemu_status=$?
fi
set -e

if [[ ! -s "$results/status" ]]; then
    cat "$work/console"
    if ! grep -q "pelmar-guest:" "$work/console"; then
        skip "qemu ended with status $qemu_status before the guest was up"
    fi
    echo "test-kernel.sh: the guest ended (qemu status $qemu_status) before the suite did"
    exit 1
fi
grep "^pelmar-guest:" "$work/console" || true
cat "$results/output"
exit "$(cat "$results/status")"
