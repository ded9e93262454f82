#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need (apt-get; sudo when not root).
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-image-formats-plugins
  libgl1-mesa-dev libxkbcommon-dev
  libdvbpsi-dev
  espeak-ng
  libx11-dev libxtst-dev
  # dvbv5-zap: a client written by others for the Linux DVB tests through libFakeDvb.so
  dvb-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  fonts-dejavu-core
  ffmpeg vlc mpv openbox xdotool
  # the installation report's tests: the PDF rendered to pictures, the HTML in a headless browser
  poppler-utils chromium
  # fuzz harnesses (tests/fuzz/run.sh): clang with libFuzzer
  clang libclang-rt-14-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
