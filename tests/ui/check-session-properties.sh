#!/usr/bin/env bash
# The screens take the page's session as the QML type DeviceSession; every
# property they read from it, or from its profile and macro stores, must
# exist, so that a renamed property fails here instead of reading undefined
# on the screen. qmllint resolves the types from the module's type
# information; a probe file with a wrong property shows that it does.
# Usage: check-session-properties.sh QMLLINT MODULE_DIR SOURCE_DIR
set -euo pipefail
qmllint=$1 module_dir=$2 source_dir=$3
cd "$module_dir"

# Only the check that finds unknown properties and types; the others are
# for a person reading qmllint's output.
args=()
for category in alias compiler controls-sanity deferred-property-id deprecated import inheritance-cycle \
    multiline-strings multiple-attached-objects plugin property required signal unqualified unused-imports with; do
    args+=("--$category" disable)
done
args+=(--type warning)
session_types='pelmar::(DeviceSession|ProfileStore|MacroStore)'

probe=settings/SessionPropertyProbe.qml
trap 'rm -f "$probe"' EXIT
cat > "$probe" <<'QML'
import QtQuick
import Pelmar

Item {
    required property DeviceSession session
    readonly property bool wrong: session.noSuchProperty
}
QML
probe_report=$("$qmllint" -I .. "${args[@]}" "$probe" 2>&1 || true)
if ! grep -Eq "\"noSuchProperty\" not found on type \"$session_types\"" <<<"$probe_report"; then
    echo "qmllint does not know the session's properties: the check would pass whatever the screens read"
    exit 1
fi
rm -f "$probe"

mapfile -t files < <(cd "$source_dir" && find . -name '*.qml' | sed 's|^\./||' | sort)
report=$("$qmllint" -I .. "${args[@]}" "${files[@]}" 2>&1 || true)
missing=$(grep -E -A2 "not found on type \"$session_types\"" <<<"$report" || true)
if [[ -n "$missing" ]]; then
    echo "The screens read properties the session does not have:"
    echo "$missing"
    exit 1
fi
echo "checked ${#files[@]} QML files: every property read from the session exists"
