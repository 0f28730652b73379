#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# Extra arguments go to cmake's configure step (CI passes -DPELMAR_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
PELMAR_BUILD_DIR=$build_dir "$root/scripts/build.sh" "$@"

# Qt's local sockets and some platform plugins want a private runtime folder.
runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-runtime.XXXXXX")
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR=$runtime_dir
export QT_QPA_PLATFORM=offscreen

cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" ${PELMAR_CTEST_ARGS:-}
