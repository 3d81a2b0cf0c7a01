#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the whole suite built with the address and undefined-behaviour
#      sanitizers (build-asan/), the slow cases and the desktop program's
#      journeys under Xvfb left out (they run once, in step 4);
#   2. the storage core's fuzz targets, a bounded time each (scripts/fuzz.sh);
#   3. the tests of the code that runs threads, under the thread sanitizer
#      (build-tsan/, only their targets built): the core's threads, the
#      application core's job runner, transfer engine and open in place
#      watcher, the mount's operations and its journeys (slow cases left out);
#   4. the Windows tool cross-built with mingw-w64 (build-windows/);
#   5. the normal build (build/) and its whole suite, the Windows tool's
#      test under Wine included; its CTest summary ends the output.
# Before them, every source is checked against .clang-format.
# VAULTLINE_QUICK=1 runs only steps 3 to 5.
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
    # The Windows tool's test under Wine runs once, in step 5.
    ASAN_OPTIONS=detect_leaks=1 ctest -j"$jobs" -LE 'slow|journey|wine' -R '^(fs|cli)\.' --output-on-failure
    ASAN_OPTIONS=detect_leaks=0 ctest -j"$jobs" -LE 'slow|journey' -E '^(fs|cli)\.' --output-on-failure
  )
  echo "== fuzzing"
  # A fixed seed: the same inputs on every run, so a result can be repeated.
  FUZZ_SEED=${FUZZ_SEED:-1} "$top/scripts/fuzz.sh" "${VAULTLINE_FUZZ_SECONDS:-20}"
fi

echo "== thread sanitizer"
# One build for every test that runs threads, so that each library is
# compiled with the sanitizer once.
BUILD_DIR=$top/build-tsan BUILD_TARGETS="fs_tests vault_app_tests vaultline vaultline_fuse_tests" \
  "$top/scripts/build.sh" -DVAULTLINE_SANITIZE=thread
(
  cd "$top/build-tsan"
  # Reports go to files, so that one in a process a test starts (the mount's
  # server, the tool run by the desktop program's tests) fails the run too.
  logs=$top/build-tsan/tsan-reports
  rm -rf "$logs" && mkdir -p "$logs"
  export TSAN_OPTIONS="halt_on_error=1:log_path=$logs/report"
  status=0
  ctest -j"$jobs" -LE slow -R '^(fs\..*Thread|app\.|fuse\.)' --output-on-failure || status=$?
  if compgen -G "$logs/report.*" >/dev/null; then
    cat "$logs"/report.*
    echo "the thread sanitizer reported the above" >&2
    status=1
  fi
  exit $status
)

echo "== Windows build"
# vaultline.exe, cross-built with mingw-w64 into build-windows/; the main
# build's suite runs it under Wine (cli.windows_under_wine).
JOBS=$jobs "$top/scripts/build-windows.sh"

echo "== main build"
BUILD_DIR=$top/build "$top/scripts/build.sh"
cd "$top/build"
ctest -j"$jobs" --output-on-failure
