#!/usr/bin/env bash
# Pictures the tray under Xvfb with a tray host (trayer), in both languages,
# into docs/screenshots/: the battery tooltip (pelmar --demo --hidden, so the
# window stays hidden), the low-battery notification after the demo mouse's
# battery is set to 5 % from the tray's simulated-mouse menu, the tooltip of
# the charging mouse, and the tray menu with its start-at-login item.
#
# Uses $PELMAR_BUILD_DIR (default: build/); builds the pelmar target there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}
shots="$root/docs/screenshots"

for tool in Xvfb trayer xdotool import sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
cmake --build "$build_dir" --target pelmar
program="$build_dir/src/app/pelmar"

width=640
height=360
# The icon is the only one in the tray, at the right end of the top edge.
icon_x=$((width - 12))
icon_y=16

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
# -noreset: the probe below is the server's only client, and a server that
# resets as it leaves turns the next client away.
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x2d3748 >/dev/null 2>&1 &
pids+=($!)
sleep 1

export QT_QPA_PLATFORM=xcb
shoot() { import -window root "$shots/$1"; echo "wrote docs/screenshots/$1"; }
hover_icon() {
    xdotool mousemove $((icon_x - 1)) $((icon_y - 1))
    sleep 0.3
    xdotool mousemove "$icon_x" "$icon_y"
    sleep 2
}
park_pointer() { xdotool mousemove 20 $((height - 20)); sleep 0.5; }
# Opens the tray menu and its simulated-mouse submenu (its first item chosen).
open_demo_menu() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    xdotool key Down Right
    sleep 0.5
}

for lang in zh_CN en_US; do
    data="$work/$lang"
    mkdir -p "$data/config" "$data/runtime"
    chmod 700 "$data/runtime"
    sqlite3 "$data/pelmar.db" \
        "CREATE TABLE items (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
         INSERT INTO items VALUES ('language', '$lang');"
    PELMAR_DATA_DIR=$data XDG_CONFIG_HOME=$data/config XDG_RUNTIME_DIR=$data/runtime \
        "$program" --demo --hidden >"$work/pelmar-$lang.log" 2>&1 &
    pelmar=$!
    pids+=($pelmar)
    sleep 4

    hover_icon
    shoot "tray-tooltip-$lang.png"
    park_pointer

    # Battery level > 5 %: the third row of the submenu opens the levels.
    open_demo_menu
    xdotool key Down Down Down Right
    sleep 0.5
    xdotool key Return
    sleep 1.5
    shoot "tray-low-battery-$lang.png"
    park_pointer
    sleep 6 # the notification goes by itself

    # Charging, the row after the levels.
    open_demo_menu
    xdotool key Down Down Down Down Return
    sleep 1
    hover_icon
    shoot "tray-tooltip-charging-$lang.png"
    park_pointer

    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    shoot "tray-menu-$lang.png"
    xdotool key Escape
    kill "$pelmar"
    wait "$pelmar" 2>/dev/null || true
done
