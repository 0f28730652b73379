#!/usr/bin/env bash
# Makes the Debian package pelmar_<version>_amd64.deb and prints its path as
# the last line of standard output.
#
# By default it configures a Release tree without tests in build-package/
# (extra arguments go to that configure step). With
# PELMAR_PACKAGE_BUILD_DIR=<dir> it packages a tree that is already
# configured instead (CI passes build/, compiled by then), building only
# what the package holds; its programs are stripped in the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PELMAR_BUILD_JOBS:-$(nproc)}

if [[ -n "${PELMAR_PACKAGE_BUILD_DIR:-}" ]]; then
    build_dir=$(cd "$PELMAR_PACKAGE_BUILD_DIR" && pwd)
    if [[ ! -f "$build_dir/CPackConfig.cmake" ]]; then
        echo "package.sh: $build_dir is not a configured Pelmar tree with the window program" >&2
        exit 1
    fi
else
    build_dir=$root/build-package
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMAR_BUILD_TESTS=OFF "$@" >&2
fi

cmake --build "$build_dir" --target pelmar pelmarctl pelmar-hid-classify pelmar_package_files --parallel "$jobs" >&2

out_dir=$build_dir/package
rm -f "$out_dir"/pelmar_*.deb
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir" >&2

debs=("$out_dir"/pelmar_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
    echo "package.sh: expected one package in $out_dir, found: ${debs[*]}" >&2
    exit 1
fi
echo "${debs[0]}"
