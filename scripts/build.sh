#!/usr/bin/env bash
# Configures and builds into $PELMAR_BUILD_DIR (default: build/). Extra
# arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}
# A compiler cache, where there is one, keyed by paths relative to the clone,
# so that another clone of the same sources (CI's) reuses what was compiled.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S "$root" -B "$build_dir" -G Ninja "${launcher[@]}" "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
