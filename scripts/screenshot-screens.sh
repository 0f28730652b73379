#!/usr/bin/env bash
# Renders the screens (Chinese and English) over the simulated mouse into
# docs/screenshots/, under Xvfb with OpenGL (the xcb platform, not the
# software scene graph). `--only home,dpi` renders only those sets; `--list`
# names the sets. With --measure [seconds] it prints the home screen
# animation's CPU use (window shown, hidden, minimised) and the peak memory
# instead.
#
# With --software first, the screens are drawn by Qt Quick's software
# adaptation instead (the renderer Pelmar picks where OpenGL is only a
# software rasterizer) into docs/screenshots/software/.
#
# Uses $PELMAR_BUILD_DIR (default: build/); builds the pelmar-screens tool there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja
fi
cmake --build "$build_dir" --target pelmar-screens

export QT_QPA_PLATFORM=xcb
export QSG_INFO=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
# The pictures must not depend on the user's language or grants.
PELMAR_DATA_DIR=$(mktemp -d)
export PELMAR_DATA_DIR
trap 'rm -rf "$PELMAR_DATA_DIR"' EXIT

shots="$root/docs/screenshots"
if [ "${1:-}" = "--software" ]; then
    shift
    export QT_QUICK_BACKEND=software
    shots="$root/docs/screenshots/software"
fi

tool=$(find "$build_dir" -name pelmar-screens -type f -perm -u+x | head -n 1)
if [ "${1:-}" = "--measure" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$tool" --measure "${2:-10}"
fi
if [ "${1:-}" = "--list" ]; then
    QT_QPA_PLATFORM=offscreen exec "$tool" --list
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$tool" --screenshots "$shots" "$@"
