#!/usr/bin/env bash
# Builds the storage core's libFuzzer targets with clang (address and
# undefined-behaviour sanitizers) in build-fuzz/ (or $FUZZ_BUILD_DIR) and
# runs each for a bounded time over a copy of its seed corpus and saved
# crashers, so the repository is never modified.
#
#   scripts/fuzz.sh [SECONDS]    seconds per target, 20 by default
#   FUZZ_SEED=N                  the same inputs every run (0: a new seed each run)
#
# Fails when any target finds a crash, a hang or a leak, and prints the
# path of the input that caused it (kept under <build>/fuzz-findings/).
# A finding becomes a regression case when its input is copied to
# fs/fuzz/regressions/<target>/; CTest then replays it in every build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${JOBS:-$(nproc)}
targets=(index config_read config_write object desktop_files)

"$top/scripts/setup.sh"
# ccache: paths under the top folder hash the same in any clone of it.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVAULTLINE_FUZZ=ON -DVAULTLINE_PARTS="" >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

work=$(mktemp -d "${TMPDIR:-/tmp}/vaultline-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=$build/fuzz-findings
failed=()
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  mkdir -p "$corpus" "$work/tmp" "$findings/$t"
  cp -r "$top/fs/fuzz/corpus/$t/." "$corpus/"
  if [ -d "$top/fs/fuzz/regressions/$t" ]; then
    cp -r "$top/fs/fuzz/regressions/$t/." "$corpus/"
  fi
  log=$work/$t.log
  status=0
  TMPDIR=$work/tmp \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fs/fuzz/fuzz_$t" -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t/" "$corpus" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    grep -E "^==[0-9]+==ERROR|runtime error|invariant broken|ALARM|out-of-memory" "$log" | head -5 >&2 || true
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "fuzz: $t FAILED (exit $status) after ${execs:-?} executions; input: ${input:-see log}" >&2
    cp "$log" "$findings/$t/last.log"
    echo "fuzz: log kept at $findings/$t/last.log" >&2
  else
    echo "fuzz: $t ok: ${execs:-?} executions in ${seconds} s, corpus $(ls "$corpus" | wc -l) inputs"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
