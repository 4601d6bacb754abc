#!/usr/bin/env bash
# Starts Quaverly under a virtual X server with a throw-away settings folder and saves a PNG of
# its main window. Usage: scripts/screenshot.sh [build-dir] [output.png]
set -euo pipefail
build_dir=${1:-build}
output=${2:-docs/screenshot.png}
program="$build_dir/bin/quaverly"
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/virtual-display.sh"
start_virtual_display 1024x700x24

export DISPLAY=$virtual_display HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
mkdir -p "$work/Documents"
"$program" "${@:3}" >/dev/null 2>&1 &
app_pid=$!
sleep "${SCREENSHOT_DELAY:-3}"
mkdir -p "$(dirname "$output")"
import -window root -crop 760x560+0+0 "$output"
echo "saved $output"
