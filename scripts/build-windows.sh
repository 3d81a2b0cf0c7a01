#!/usr/bin/env bash
# Cross-builds the storage core and the vaultline tool for 64-bit Windows
# with mingw-w64 into build-windows/ (or $BUILD_DIR): build-windows/cli/
# vaultline.exe, linked statically, runs on a clean Windows and under Wine.
# The Linux build's CTest runs it under Wine (cli.windows_under_wine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build-windows}
"$top/scripts/setup.sh"
# ccache: paths under the top folder hash the same in any clone of it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target vaultline
