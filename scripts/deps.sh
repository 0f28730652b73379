#!/usr/bin/env bash
# Installs the Debian 12 packages Pelmar needs to build, test and run.
# Installs nothing when everything is already there.
#   --fuzz     also clang and its libFuzzer runtime, for scripts/fuzz.sh
#   --package  also the tools that check the Debian package (tests/package)
#   --atspi    also the accessibility bus and Python's client of it, for
#              scripts/atspi-walk.sh
#   --kernel   also qemu and busybox, and the Debian kernel package fetched
#              (not installed) and unpacked into .cache/kernel, for
#              scripts/test-kernel.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fetch_kernel=false

packages=(
    build-essential cmake ninja-build pkg-config git ccache
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools libqt6sql6-sqlite qt6-svg-dev
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-templates qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
    qml6-module-qt-labs-folderlistmodel qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    qt6-translations-l10n
    qcoro-qt6-dev libhidapi-dev libudev-dev nlohmann-json3-dev
    xvfb xauth xdotool imagemagick trayer libgl1-mesa-dri fonts-dejavu-core fonts-noto-cjk
    libxcb1-dev openbox dbus-daemon
)

for option in "$@"; do
    case "$option" in
        --fuzz) packages+=(clang libclang-rt-14-dev) ;;
        --package) packages+=(lintian appstream desktop-file-utils dpkg-dev file) ;;
        --atspi) packages+=(at-spi2-core python3-pyatspi dbus-x11) ;;
        --kernel) packages+=(qemu-system-x86 busybox-static python3 udev); fetch_kernel=true ;;
        *) echo "deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
updated=false
if ((${#missing[@]} > 0)); then
    echo "Installing missing packages: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    updated=true
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The guest's kernel: the image that linux-image-amd64 points at, unpacked
# beside the project and never installed on this machine.
if $fetch_kernel; then
    kernel_dir=$root/.cache/kernel
    if ! compgen -G "$kernel_dir/root/boot/vmlinuz-*" >/dev/null; then
        $updated || "${sudo_cmd[@]}" apt-get update -qq
        image=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
        [[ -n "$image" ]] || { echo "deps.sh: no kernel image package behind linux-image-amd64" >&2; exit 1; }
        rm -rf "$kernel_dir"
        mkdir -p "$kernel_dir/root"
        (cd "$kernel_dir" && apt-get download -qq "$image")
        dpkg-deb -x "$kernel_dir"/"$image"_*.deb "$kernel_dir/root"
        rm -f "$kernel_dir"/"$image"_*.deb
        echo "Kernel $image unpacked in $kernel_dir/root"
    fi
fi
