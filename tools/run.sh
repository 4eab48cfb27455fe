#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on a test id:
#   tools/run.sh 70123
# The program runs with a per-user work folder as its current directory,
# where it keeps results files, history reports and its error log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
program="$PWD/build/tamsel-kv"
work="${XDG_DATA_HOME:-$HOME/.local/share}/tamsel"
mkdir -p "$work"
cd "$work"
exec "$program" "${@:-70123}"
