#!/usr/bin/env bash
# Sets up the peers, builds the benchmark and the vaultline tool in Release
# into build-bench/ (or $BENCH_BUILD_DIR) with one job, and runs the
# benchmark with the arguments given (e.g. --quick, --json FILE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$top/build-bench}

"$top/scripts/setup.sh"
"$top/bench/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${BENCH_BUILD_JOBS:-1}" --target vaultline-bench vaultline >/dev/null
exec "$build/bench/vaultline-bench" "$@"
