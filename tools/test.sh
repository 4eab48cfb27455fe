#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then
# builds the core (no windows) with the address and undefined-behaviour
# sanitizers and runs the core tests again.
#   tools/test.sh               both builds
#   SANITIZE=0 tools/test.sh    the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
# The window tests run a real browser engine whose timing follows the
# machine's load: a case that fails is run once more before it counts.
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2)

if [ "${SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTAMSEL_SANITIZE=ON -DTAMSEL_BUILD_WINDOWS=OFF -DTAMSEL_BUILD_BENCH=OFF
  cmake --build build-sanitize -j "$jobs"
  (cd build-sanitize && ctest --output-on-failure -j "$jobs" --timeout 600)
fi
