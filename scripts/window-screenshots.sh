#!/usr/bin/env bash
# Draws the main window and the dialogs under a virtual X server, in the packs named (English and
# German when none is), and saves them as PNGs. The layout test does the drawing (it builds the windows with a throw-away
# settings folder and checks that no text is cut off), so the program needs no extra code path.
# Usage: scripts/window-screenshots.sh [build-dir] [output-dir] [pack...]
set -euo pipefail
build_dir=${1:-build}
output=${2:-docs/screenshots}
shift $(( $# > 2 ? 2 : $# ))
packs=("$@")
[ ${#packs[@]} -gt 0 ] || packs=(English Deutsch)
tester="$build_dir/bin/tst_translatedlayouts"
[ -x "$tester" ] || { echo "no layout test at $tester; build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/virtual-display.sh"
start_virtual_display 1024x768x24

mkdir -p "$output"
rows=()
for pack in "${packs[@]}"; do rows+=("textsFit:$pack"); done
DISPLAY=$virtual_display XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb QUAVERLY_SCREENSHOT_DIR=$(realpath "$output") \
  "$tester" "${rows[@]}"
ls "$output"
