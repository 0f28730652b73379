#!/usr/bin/env bash
# Installs the Debian 12 packages Pelmar needs to build, test and run.
# Installs nothing when everything is already there.
#   --fuzz     also clang and its libFuzzer runtime, for scripts/fuzz.sh
#   --package  also the tools that check the Debian package (tests/package)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-declarative-dev libqt6sql6-sqlite qt6-svg-dev
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-templates qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes
    qml6-module-qt-labs-folderlistmodel qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    qt6-translations-l10n
    qcoro-qt6-dev libhidapi-dev libudev-dev nlohmann-json3-dev
    xvfb xauth xdotool imagemagick trayer libgl1-mesa-dri fonts-dejavu-core fonts-noto-cjk
)

for option in "$@"; do
    case "$option" in
        --fuzz) packages+=(clang libclang-rt-14-dev) ;;
        --package) packages+=(lintian appstream desktop-file-utils dpkg-dev file) ;;
        *) echo "deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
