#!/usr/bin/env bash
# Sets up the peers, builds the benchmark and the vaultline tool in Release
# into build-bench/ (or $BENCH_BUILD_DIR) with one job, and runs the
# benchmark with the arguments given (e.g. --quick, --json FILE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}

"$top/scripts/setup.sh"
"$top/bench/setup.sh"
mkdir -p "$build"
log="$build/bench-build.log"
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j"${BENCH_BUILD_JOBS:-1}" --target vaultline-bench vaultline; } \
     >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "bench/run.sh: the build failed (whole log: $log)" >&2
  exit 1
fi
exec "$build/bench/vaultline-bench" "$@"
