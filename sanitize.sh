#!/usr/bin/env bash
# Builds the program, the simulated tuner library and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, then runs every test and the demo script under them.
# Any sanitizer report ends the process that made it and so fails this script.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
# -O1 keeps the instrumented build and its run within the CI time on two cores; the benchmarks are not
# built (their timings mean nothing under the sanitizers).
BUILD_DIR="$BUILD_DIR" EXTRA_CMAKE_ARGS="-DSKALVION_SANITIZE=ON -DSKALVION_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1" ./build.sh

SUPP="$(pwd)/tests/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:suppressions=$SUPP/asan.supp"
export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPP/ubsan.supp"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 1800 "$@"
QT_QPA_PLATFORM=offscreen ./Skalvion_2 --fast --script demo.script >/dev/null
echo "Sanitizer build: every test and the demo ran without a report."
