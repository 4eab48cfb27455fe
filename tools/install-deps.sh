#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
#   tools/install-deps.sh          the build, the program and the tests
#   tools/install-deps.sh --fuzz   also clang and its libFuzzer (tools/fuzz.sh)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-charts-dev libqt6svg6-dev libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libyaml-cpp-dev libarchive-dev
  xvfb xauth fonts-liberation
  # tools/draw_pictures.py, with which the tests check the drawn pictures
  # against their sources
  python3-pil python3-yaml fonts-dejavu-core
  # the quiz taken with the screen reader (tests/windows_screen_reader): Orca,
  # its speech without a sound card, the accessibility and session buses, keys
  orca speech-dispatcher speech-dispatcher-espeak-ng at-spi2-core dbus xdotool
)
if [ "${1:-}" = --fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
