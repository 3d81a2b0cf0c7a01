#!/usr/bin/env bash
# Sets up, builds and runs a program on the drive folder ./drive (or the
# folder given as the first argument): the desktop program corvane-vaultline
# (or, with --usbenc first, corvane-usbenc) when a display is available,
# else a short demonstration of the vaultline tool.
#
#   scripts/run.sh [--usbenc] [DRIVE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
program=$build/win/ui/corvane-vaultline
target=corvane-vaultline
if [ "${1:-}" = --usbenc ]; then
  shift
  program=$build/mac/ui/corvane-usbenc
  target=corvane-usbenc
fi
# Only what it runs: the program, the tool and the screenshot helper, not the tests.
BUILD_TARGETS="$target vaultline vl_screenshot" "$top/scripts/build.sh"
drive=${1:-$top/drive}
mkdir -p "$drive"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" --drive "$drive"
fi
"$top/cli/demo.sh" "$build/cli/vaultline" "$drive"
echo
echo "No display here, so the desktop program was not started. To see its window:"
echo "  xvfb-run -a -s '-screen 0 1280x900x24' $program --drive $drive"
echo "(and a screenshot of it with $build/platform/journey/vl_screenshot shot.png from inside that X server)"
