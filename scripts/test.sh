#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the whole suite built with the address and undefined-behaviour
#      sanitizers (build-asan/), the slow cases and the desktop program's
#      journeys under Xvfb left out (they run once, in step 3);
#   2. the storage core's fuzz targets, a bounded time each (scripts/fuzz.sh);
#   3. the normal build (build/) and its whole suite, including the core's
#      tests under the thread sanitizer; its CTest summary ends the output.
# Before them, every source is checked against .clang-format.
# VAULTLINE_QUICK=1 runs only step 3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"
"$top/scripts/format.sh" --check

if [ "${VAULTLINE_QUICK:-0}" != 1 ]; then
  echo "== sanitizer build (address, undefined behaviour)"
  BUILD_DIR=$top/build-asan "$top/scripts/build.sh" -DVAULTLINE_SANITIZE="address,undefined" \
    -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined"
  (
    cd "$top/build-asan"
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    # Leaks are checked in our own code; the window toolkit's tests run
    # with the desktop libraries, which keep caches on purpose.
    ASAN_OPTIONS=detect_leaks=1 ctest -j"$jobs" -LE 'slow|journey' -R '^(fs|cli)\.' --output-on-failure
    ASAN_OPTIONS=detect_leaks=0 ctest -j"$jobs" -LE 'slow|journey' -E '^(fs|cli)\.' --output-on-failure
  )
  echo "== fuzzing"
  # A fixed seed: the same inputs on every run, so a result can be repeated.
  FUZZ_SEED=${FUZZ_SEED:-1} "$top/scripts/fuzz.sh" "${VAULTLINE_FUZZ_SECONDS:-20}"
fi

echo "== main build"
BUILD_DIR=$top/build "$top/scripts/build.sh"
cd "$top/build"
ctest -j"$jobs" --output-on-failure
