#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test.
#   build/asan  whole program, AddressSanitizer + UndefinedBehaviorSanitizer
#   build/tsan  Qt-free core only, ThreadSanitizer (Qt itself is not TSan-clean)
#   build/fuzz  Qt-free core with clang, optimised, libFuzzer targets replayed over their corpora
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; CI machines often have none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

configure_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

configure_and_test build/asan -DKORVEX_SANITIZE="address;undefined"
configure_and_test build/tsan -DKORVEX_SANITIZE=thread -DKORVEX_CORE_ONLY=ON -DKORVEX_BENCHMARKS=OFF
CC=clang CXX=clang++ configure_and_test build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_SANITIZE="address;undefined" \
  -DKORVEX_CORE_ONLY=ON -DKORVEX_FUZZ=ON -DKORVEX_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-Wno-unused-command-line-argument
echo "test.sh: every build and test passed"
