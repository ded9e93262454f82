#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer + UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each reader for RUNS executions (default 1000000), starting from its seed
# corpus. New crash inputs land in tests/fuzz/crashes/<reader>/; commit them with the fix, and CTest
# replays them from then on. Usage: tests/fuzz/run.sh [reader...]  (Settings PositionTable TrsList Rfs SkyIni TsReport)
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ is needed (deps.sh installs it)"; exit 1; }
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
RUNS="${RUNS:-1000000}"
READERS=("$@")
[ ${#READERS[@]} -gt 0 ] || READERS=(Settings PositionTable TrsList Rfs SkyIni TsReport)
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
FLAGS="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$BUILD_DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DSKALVION_FUZZ=ON -DSKALVION_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
targets=()
for r in "${READERS[@]}"; do targets+=(--target "fuzz_$r"); done
cmake --build "$BUILD_DIR" -j"$(nproc)" "${targets[@]}"
# No allocation stacks in reports (malloc_context_size=0): recording one per allocation costs about a
# fifth of the run. A crash input is replayed by replay_<reader> of an AddressSanitizer build for the full report.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:malloc_context_size=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for r in "${READERS[@]}"; do
  work="$BUILD_DIR/fuzz/corpus-$r"
  mkdir -p "$work" "tests/fuzz/crashes/$r"
  cp -n tests/fuzz/corpus/"$r"/* "$work"/ 2>/dev/null || true
  echo "== $r: $RUNS executions"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/fuzz/fuzz_$r" -runs="$RUNS" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="tests/fuzz/crashes/$r/" "$work" 2>&1 | grep -E 'stat::(number_of_executed_units|average_exec_per_sec)|ERROR|SUMMARY|Done' || true
done
