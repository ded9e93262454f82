#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its program directory.
# Without a display it runs the bundled demo script headless and prints what it did.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
./build.sh
BUILD_DIR="${BUILD_DIR:-build}"
cd "$BUILD_DIR"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the demo script headless (offscreen, virtual time)."
  stamp=$(mktemp)
  QT_QPA_PLATFORM=offscreen ./Skalvion_2 --fast --script demo.script
  echo "Program directory: $(pwd)"
  echo "Files written:"
  find Satellites Positions Skalvion_2.INI StreamReader.log -type f -newer "$stamp" 2>/dev/null | sort | sed 's/^/  /'
  rm -f "$stamp"
  echo "Settings file written: $(pwd)/Skalvion_2.INI"
else
  exec ./Skalvion_2 "$@"
fi
