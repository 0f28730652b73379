#!/usr/bin/env bash
# Drives Pelmar through the desktop's accessibility bus (AT-SPI), as a screen
# reader, voice control or switch access does: starts `pelmar --demo=full`
# under Xvfb with a session bus and the accessibility bus of its own, then
# runs scripts/atspi_walk.py, which presses and toggles controls through
# their accessible actions and checks each against the simulated mouse's
# memory (read with pelmarctl from the same data folder).
# Needs python3-pyatspi, at-spi2-core and dbus-daemon (scripts/deps.sh --atspi).
# Uses $PELMAR_BUILD_DIR (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh --atspi)" >&2; exit 1; }
done
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || { echo "at-spi2-core is missing (scripts/deps.sh --atspi)" >&2; exit 1; }
cmake --build "$build_dir" --target pelmar pelmarctl >/dev/null

work=$(mktemp -d)
export PELMAR_DATA_DIR=$work/data
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$PELMAR_DATA_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 100))
# -noreset: without it the server resets when its last client leaves, and a
# client connecting during that reset (right after the probe below) fails.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Everything below shares one session bus, which the accessibility bus is
# found through.
exec_walk() {
    "$launcher" --launch-immediately &
    # Qt speaks to the accessibility bus only when asked to, or when a
    # screen reader has said it runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    export QT_QPA_PLATFORM=xcb
    export PELMAR_NO_REAL_HID=1
    "$build_dir/src/app/pelmar" --demo=full >"$work/pelmar.log" 2>&1 &
    local app=$!
    local status=0
    # The system's Python, which has the distribution's pyatspi.
    PELMARCTL="$build_dir/src/ctl/pelmarctl" /usr/bin/python3 "$root/scripts/atspi_walk.py" "$@" || status=$?
    kill "$app" 2>/dev/null || true
    if ((status != 0)); then
        echo "--- pelmar's log" >&2
        tail -n 40 "$work/pelmar.log" >&2
    fi
    return "$status"
}
export -f exec_walk
export root build_dir launcher work
dbus-run-session -- bash -c 'exec_walk "$@"' walk "$@"
