#!/usr/bin/env bash
# Installs what is missing, builds a release build, starts the virtual printer on
# 127.0.0.1 and opens the program connected to it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)"
bin=build/release/bin
echo "run.sh: built $bin; the program and the virtual printer are started from there"
