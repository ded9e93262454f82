#!/usr/bin/env bash
# Configures and builds into build/ (the runnable program directory).
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR="${BUILD_DIR:-build}"
# ccache (installed by deps.sh) makes a rebuild after a pull take seconds; the base dir lets
# checkouts in different folders share one cache.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# EXTRA_CMAKE_ARGS: further configuration (sanitize.sh builds the sanitizer variant through it).
read -r -a EXTRA <<< "${EXTRA_CMAKE_ARGS:-}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}" "${EXTRA[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
