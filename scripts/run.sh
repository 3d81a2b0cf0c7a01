#!/usr/bin/env bash
# Sets up, builds and runs the program on the drive folder ./drive (or the
# folder given as the first argument): the desktop program corvane-vaultline
# when a display is available, else a short demonstration of the vaultline
# tool.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
# Only what it runs: the program, the tool and the screenshot helper, not the tests.
BUILD_TARGETS="corvane-vaultline vaultline vl_screenshot" "$top/scripts/build.sh"
drive=${1:-$top/drive}
mkdir -p "$drive"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/win/ui/corvane-vaultline" --drive "$drive"
fi
"$top/cli/demo.sh" "$build/cli/vaultline" "$drive"
echo
echo "No display here, so the desktop program was not started. To see its window:"
echo "  xvfb-run -a -s '-screen 0 1280x900x24' $build/win/ui/corvane-vaultline --drive $drive"
echo "(and a screenshot of it with $build/win/ui/tests/vl_screenshot shot.png from inside that X server)"
