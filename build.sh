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
  # Without this the build folder's path goes into the hash of every -g compile, and a second
  # checkout (a worktree, a fresh clone) would miss the whole cache; only the compile folder
  # recorded in the debug information may then name the checkout that filled the cache.
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  # The precompiled Qt headers are cached too when ccache may ignore their time stamps and the
  # defines they were made with (the compile command still has to match).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# EXTRA_CMAKE_ARGS: further configuration (sanitize.sh builds the sanitizer variant through it).
read -r -a EXTRA <<< "${EXTRA_CMAKE_ARGS:-}"
# Warnings are errors in every build (SKALVION_WERROR=OFF ./build.sh to look past one while working),
# so a warning never reaches main to fail CI. The Qt headers are precompiled (SKALVION_PCH=OFF
# ./build.sh builds without, e.g. to check that every file names its own includes).
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DSKALVION_WERROR="${SKALVION_WERROR:-ON}" -DSKALVION_PCH="${SKALVION_PCH:-ON}" "${LAUNCHER[@]}" "${EXTRA[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
