#!/usr/bin/env bash
# The Debian package, end to end on this machine: its desktop entry and
# AppStream metadata validate, lintian reports no error, it installs with
# dpkg, both programs run from /usr/bin, the udev rule's helper tells the
# mouse's configuration interface from a keyboard of the same vendor, every
# file it promises is in place, the bash completion completes, and removing
# it removes every file again.
#
#   package_test.sh [pelmar_<version>_amd64.deb]
#
# Without an argument scripts/package.sh makes the package first. Needs root
# (exit status 77, "skipped", without it) and refuses to run where pelmar is
# already installed, so it never replaces or removes a real installation.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: the package test installs and removes a package; run it as root"
    exit 77
fi
if dpkg-query -W -f='${Status}' pelmar 2>/dev/null | grep -q 'installed'; then
    echo "FAIL: pelmar is already installed here; remove it first (dpkg -r pelmar)" >&2
    exit 1
fi
for tool in appstreamcli desktop-file-validate lintian dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/deps.sh --package)" >&2; exit 1; }
done

deb=${1:-}
if [[ -z "$deb" ]]; then
    deb=$(bash "$root/scripts/package.sh" | tail -n 1)
fi
[[ -f "$deb" ]] || { echo "FAIL: no package at \"$deb\"" >&2; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

work=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-package-test.XXXXXX")
installed_by_us=0
cleanup() {
    if [[ $installed_by_us -eq 1 ]]; then
        dpkg -P pelmar >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() { echo "== $*"; }

version=$(dpkg-deb -f "$deb" Version)
step "package $(basename "$deb"), version $version, $(du -k "$deb" | cut -f1) KiB"
[[ "$(basename "$deb")" == "pelmar_${version}_amd64.deb" ]] || fail "file name is not pelmar_${version}_amd64.deb"
dpkg-deb -x "$deb" "$work/tree"

# Everything the package promises, as absolute paths once installed.
app_id=io.pelmar.Pelmar
expected=(
    /usr/bin/pelmar
    /usr/bin/pelmarctl
    /usr/share/applications/$app_id.desktop
    /usr/share/metainfo/$app_id.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/$app_id.svg
    /usr/lib/udev/rules.d/70-pelmar.rules
    /usr/lib/udev/pelmar-hid-classify
    /usr/share/man/man1/pelmar.1.gz
    /usr/share/man/man1/pelmarctl.1.gz
    /usr/share/bash-completion/completions/pelmarctl
    /usr/share/doc/pelmar/copyright
    /usr/share/doc/pelmar/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done

step "contents"
for path in "${expected[@]}"; do
    [[ -f "$work/tree$path" ]] || fail "$path is not in the package"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ -f "$png" ]] && ! file "$png" | grep -q "PNG image data, $size x $size," &&
        fail "the ${size}x${size} icon is $(file -b "$png")"
done

step "desktop-file-validate"
desktop-file-validate "$work/tree/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"

step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# The metadata's screenshots are the pictures in docs/screenshots, published.
step "screenshots named in the metadata exist"
shots=$(sed -n 's|.*<image>.*/\([^/<]*\.png\)</image>.*|\1|p' "$work/tree/usr/share/metainfo/$app_id.metainfo.xml")
[[ -n "$shots" ]] || fail "the metadata names no screenshot"
for shot in $shots; do
    [[ -f "$root/docs/screenshots/$shot" ]] || fail "screenshot $shot is not in docs/screenshots"
done

# Software centres offer the package for exactly the mice the udev rule opens.
step "modaliases match the udev rule"
rule_vendors=$(grep -v '^#' "$work/tree/usr/lib/udev/rules.d/70-pelmar.rules" |
    sed -n 's/.*KERNELS=="0003:\([0-9a-fA-F]*\):.*/\1/p' | tr 'a-f' 'A-F' | sort -u)
metainfo_vendors=$(sed -n 's|.*<modalias>usb:v\([0-9A-F]*\)p\*</modalias>.*|\1|p' \
    "$work/tree/usr/share/metainfo/$app_id.metainfo.xml" | sort -u)
[[ -n "$rule_vendors" && "$rule_vendors" == "$metainfo_vendors" ]] ||
    fail "udev rule vendors [${rule_vendors//$'\n'/ }] but metainfo modaliases [${metainfo_vendors//$'\n'/ }]"

# The maintainer scripts, run as dpkg runs them, against a stand-in udevadm
# that records its calls: with udev running (its control socket present, in a
# private mount namespace) and without; udevadm failing must not fail dpkg.
step "maintainer scripts"
dpkg-deb -e "$deb" "$work/control"
mkdir "$work/shim"
cat >"$work/shim/udevadm" <<'SHIM'
#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
exit "${UDEVADM_STATUS:-0}"
SHIM
chmod 755 "$work/shim/udevadm"
reload_calls="control --reload-rules
trigger --subsystem-match=hidraw --action=change"
# script, argument, udev running (1/0), udevadm exit status, expected calls
cases=(
    "postinst|configure|1|0|$reload_calls"
    "postinst|configure|1|1|$reload_calls"
    "postinst|configure|0|0|"
    "postinst|abort-upgrade|1|0|"
    "postrm|remove|1|0|$reload_calls"
    "postrm|purge|1|0|$reload_calls"
    "postrm|remove|0|0|"
    "postrm|upgrade|1|0|"
)
if unshare --mount true 2>/dev/null; then
    for case_line in "${cases[@]}"; do
        IFS='|' read -r script argument udev_running udevadm_status expected_calls <<<"${case_line%%$'\n'*}"
        expected_calls=${case_line#*|*|*|*|}
        log=$work/udevadm.log
        : >"$log"
        status=0
        UDEVADM_LOG=$log UDEVADM_STATUS=$udevadm_status PATH="$work/shim:/usr/sbin:/usr/bin:/sbin:/bin" \
            unshare --mount sh -c '
                mount -t tmpfs tmpfs /run
                if [ "$1" = 1 ]; then
                    mkdir /run/udev
                    python3 -c "import socket; socket.socket(socket.AF_UNIX).bind(\"/run/udev/control\")"
                fi
                sh "$2" "$3"' sh "$udev_running" "$work/control/$script" "$argument" || status=$?
        [[ $status -eq 0 ]] || fail "$script $argument (udev running: $udev_running) exited with $status"
        [[ "$(cat "$log")" == "$expected_calls" ]] ||
            fail "$script $argument (udev running: $udev_running, udevadm status $udevadm_status) called udevadm with [$(cat "$log")]"
    done
else
    echo "SKIP: no private mount namespace here (unshare --mount), the maintainer scripts run only under dpkg below"
fi

# Qt loads QML modules at run time, so shlibdeps cannot see them: every module
# the screens import (and what those modules import in turn) must come from a
# package named in Depends.
step "QML imports are covered by Depends"
qml_dir=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/,/ /g') "
pending=$(grep -rhoE '^[[:space:]]*import [A-Z][A-Za-z0-9.]*' "$root/src/ui" --include='*.qml' | awk '{print $2}' | sort -u)
seen=" Pelmar "
while [[ -n "$pending" ]]; do
    next=
    for module in $pending; do
        [[ "$seen" == *" $module "* ]] && continue
        seen+="$module "
        qmldir=$qml_dir/${module//.//}/qmldir
        owner=$(dpkg -S "$qmldir" 2>/dev/null | head -n 1 | cut -d: -f1)
        if [[ -z "$owner" ]]; then
            fail "QML module $module: no package holds $qmldir"
            continue
        fi
        [[ "$depends" == *" $owner "* ]] || fail "QML module $module comes from $owner, which Depends does not name"
        next+=" $(sed -nE 's/^(import|depends) ([A-Za-z][A-Za-z0-9.]*).*/\2/p' "$qmldir")"
    done
    pending=$next
done
echo "modules:$seen"

step "lintian"
lintian --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then
    fail "lintian reports errors"
fi

step "dpkg -i"
installed_by_us=1
dpkg -i "$deb" || fail "dpkg -i"

step "installed files"
for path in "${expected[@]}"; do
    [[ -f "$path" ]] || { fail "$path missing after dpkg -i"; continue; }
    owner=$(dpkg -S "$path" 2>/dev/null | cut -d: -f1)
    [[ "$owner" == "pelmar" ]] || fail "$path belongs to \"$owner\", not pelmar"
done

runtime=$work/runtime
mkdir -m 700 "$runtime"
step "/usr/bin/pelmar --version"
got=$(cd / && env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
    PELMAR_DATA_DIR="$work/data" /usr/bin/pelmar --version 2>&1) || fail "pelmar --version exited with $?"
echo "$got"
[[ "$got" == "Pelmar ${version%%-*}" ]] || fail "pelmar --version printed \"$got\""

step "/usr/bin/pelmarctl --simulate info"
got=$(cd / && env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" \
    PELMAR_DATA_DIR="$work/data" /usr/bin/pelmarctl --simulate --lang en_US info 2>&1) || fail "pelmarctl --simulate info exited with $?"
echo "$got"
grep -q '1\.0\.3' <<<"$got" || fail "pelmarctl info shows no firmware version"

# The helper as udev runs it (the rule names it without a path: udev's own
# program folder), on the sysfs folders of two hidraw nodes: the mouse's
# configuration interface and the boot keyboard of one of its vendors.
step "/usr/lib/udev/pelmar-hid-classify"
helper=/usr/lib/udev/pelmar-hid-classify
[[ -x $helper && "$(stat -c %a "$helper")" == 755 ]] || fail "$helper is not a program (mode $(stat -c %a "$helper" 2>&1))"
grep -qx 'IMPORT{program}="pelmar-hid-classify %S%p"' /usr/lib/udev/rules.d/70-pelmar.rules ||
    fail "the installed rule does not run pelmar-hid-classify"
hidraw_node() { # folder, vendor ID (4 hex digits), report descriptor (printf escapes)
    mkdir -p "$1/device"
    printf 'DRIVER=hid-generic\nHID_ID=0003:0000%s:00005A01\nHID_NAME=Test device\n' "$2" >"$1/device/uevent"
    printf '%b' "$3" >"$1/device/report_descriptor"
}
hidraw_node "$work/sys/hidraw0" A8A4 '\x06\x01\xff\x09\x10\xa1\x01\x15\x00\x26\xff\x00\x75\x08\x95\x40\x09\x10\x81\x02\x95\x40\x09\x10\x91\x02\xc0'
hidraw_node "$work/sys/hidraw1" 3837 '\x05\x01\x09\x06\xa1\x01\x05\x07\x19\xe0\x29\xe7\x15\x00\x25\x01\x75\x01\x95\x08\x81\x02\xc0'
for case_line in "hidraw0|PELMAR_MOUSE_CONFIG=1" "hidraw1|PELMAR_MOUSE_CONFIG=0"; do
    node=${case_line%%|*}
    got=$(env -i "$helper" "$work/sys/$node" 2>&1) || fail "$helper $node exited with $?: $got"
    echo "$node: $got"
    [[ "$got" == "${case_line#*|}" ]] || fail "$helper $node printed \"$got\", not ${case_line#*|}"
done

step "bash completion"
completions=$(bash --norc --noprofile -c '
    source /usr/share/bash-completion/completions/pelmarctl
    COMP_WORDS=(pelmarctl --simulate in); COMP_CWORD=2; COMP_LINE="pelmarctl --simulate in"; COMP_POINT=${#COMP_LINE}
    _pelmarctl pelmarctl in --simulate
    printf "%s\n" "${COMPREPLY[@]}"' 2>&1) || fail "the completion script failed: $completions"
[[ "$completions" == "info" ]] || fail "\"pelmarctl --simulate in<Tab>\" completed to \"$completions\""

step "dpkg -r"
dpkg -r pelmar || fail "dpkg -r"
while IFS= read -r path; do
    [[ -e "$path" || -L "$path" ]] && fail "$path is still there after dpkg -r"
done < <(cd "$work/tree" && find . ! -type d | sed 's|^\.||')
# dpkg keeps the postrm for a purge; the purge must leave no trace.
dpkg -P pelmar >/dev/null || fail "dpkg -P"
state=$(dpkg-query -W -f='${db:Status-Status}' pelmar 2>/dev/null || true)
[[ -z "$state" || "$state" == "not-installed" ]] ||
    fail "dpkg still knows pelmar after dpkg -r and -P: $(dpkg-query -W -f='${Status}' pelmar 2>&1)"
installed_by_us=0

if ((failures > 0)); then
    echo "package test: $failures failure(s)" >&2
    exit 1
fi
echo "package test: passed"
