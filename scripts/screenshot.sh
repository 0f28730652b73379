#!/usr/bin/env bash
# Renders the main window under Xvfb (xcb, OpenGL through Mesa) and saves
# docs/screenshots/home.png and docs/screenshots/settings.png.
# Needs a built tree ($PELMAR_BUILD_DIR, default build/), xvfb-run, xdotool
# and ImageMagick's import.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELMAR_BUILD_DIR:-$root/build}
exe=$build_dir/src/app/pelmar
out_dir=${PELMAR_SCREENSHOT_DIR:-$root/docs/screenshots}
[[ -x "$exe" ]] || { echo "build first: $exe not found" >&2; exit 1; }
mkdir -p "$out_dir"

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-shot.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/data"

cat > "$work/shoot.sh" <<'INNER'
set -euo pipefail
exe=$1 work=$2 out_dir=$3
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime PELMAR_DATA_DIR=$work/data PELMAR_REPORT_FIRST_FRAME=1
"$exe" > "$work/out.log" 2> "$work/err.log" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
    grep -q "first frame" "$work/out.log" && break
    kill -0 $pid 2>/dev/null || { cat "$work/err.log" >&2; exit 1; }
    sleep 0.1
done
grep -q "first frame" "$work/out.log" || { echo "no frame within 30 s" >&2; cat "$work/err.log" >&2; exit 1; }
# Let animations that start with the page settle.
sleep 1
import -window root "$out_dir/home.png"

# Open a device's settings page through the home page's name field, which
# has the keyboard focus.
xdotool type --delay 20 'USB DONGLE'
xdotool key Return
sleep 1
import -window root "$out_dir/settings.png"
INNER

xvfb-run -a -s "-screen 0 1550x810x24" bash "$work/shoot.sh" "$exe" "$work" "$out_dir"
cat "$work/out.log"
echo "saved $out_dir/home.png and $out_dir/settings.png"
