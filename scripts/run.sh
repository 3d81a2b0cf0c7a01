#!/usr/bin/env bash
# Sets up, builds and runs a short demonstration of the vaultline tool on
# the drive folder ./drive (or the folder given as the first argument).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
drive=${1:-$top/drive}
"$top/cli/demo.sh" "$build/cli/vaultline" "$drive"
