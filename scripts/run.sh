#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelmar on the simulated mouse.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${PELMAR_BUILD_DIR:-$root/build}/src/app/pelmar" --demo "$@"
