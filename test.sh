#!/usr/bin/env bash
# Installs what is missing, checks the formatting and runs clang-tidy, builds with
# sanitizers and runs every test, then checks the Debian package.
#   build/asan      whole program, AddressSanitizer + UndefinedBehaviorSanitizer
#   build/tsan      Qt-free core only, ThreadSanitizer (Qt itself is not TSan-clean)
#   build/tsan-windows  the window tests of the long steps (the automatic sender, a long
#                   step's worker and the link together) and the PNG decoder's, ThreadSanitizer
#                   with Qt as Debian ships it, suppressing only Qt's own internals
#   build/fuzz      Qt-free core with clang, optimised, libFuzzer targets replayed over their corpora
#   build/memcheck  the picture windows' tests under valgrind, without sanitizers
#   build/package   release build of the package, installed into a scratch root and run
#                   (scripts/package-check.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh packages.txt packages-test.txt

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

# Formatting and clang-tidy first: they take seconds to minutes and fail before the
# long builds. clang-tidy needs build/asan configured only (its compile_commands.json).
./scripts/check-format.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE="address;undefined"
./scripts/check-tidy.sh build/asan "$jobs"

configure_and_test build/asan -DKORVEX_SANITIZE="address;undefined"
configure_and_test build/tsan -DKORVEX_SANITIZE=thread -DKORVEX_CORE_ONLY=ON -DKORVEX_BENCHMARKS=OFF
# The window layer under ThreadSanitizer, where Qt allows: Qt is not instrumented, so only
# the tests of the threads the windows start (and of the PNG decoder's inflating thread,
# which lives beside Qt's readers) run here, each case in a process of its own.
tsan_window_tests=(app_MainConcurrentSendWindowTest app_MainLongStepWindowTest
  imaging_PngDecoderWindowTest)
cmake -S . -B build/tsan-windows -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=thread \
  -DKORVEX_BENCHMARKS=OFF
cmake --build build/tsan-windows -j "$jobs" --target "${tsan_window_tests[@]}"
for test in "${tsan_window_tests[@]}"; do
  for case in $(build/tsan-windows/tests/bin/"$test" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}'); do
    TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$PWD/tests/tsan/qt-internals.supp" \
      build/tsan-windows/tests/bin/"$test" --gtest_filter="$case" \
      || { echo "test.sh: $test $case failed under ThreadSanitizer" >&2; exit 1; }
  done
done
CC=clang CXX=clang++ configure_and_test build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_SANITIZE="address;undefined" \
  -DKORVEX_CORE_ONLY=ON -DKORVEX_FUZZ=ON -DKORVEX_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-Wno-unused-command-line-argument
# AddressSanitizer cannot see a decision taken on memory nobody wrote; valgrind's memcheck
# can. It runs each picture-window test program (and the picture door's own tests) once,
# in a build without sanitizers, and fails on any error it reports.
# The PNG decoding test is left out: its reference is Qt's own PNG reading, which reads
# memory it never wrote for some forms (a 1-bit grey interlaced picture, a 16-bit one with
# a transparent colour); the program's own decoder is checked here by PngDecoderWindowTest.
memcheck_tests=(imaging_PictureDecodingTest)
for source in tests/imaging/*WindowTest.cpp; do
  [[ $source == */PngDecodingWindowTest.cpp ]] && continue
  memcheck_tests+=("imaging_$(basename "$source" .cpp)")
done
cmake -S . -B build/memcheck -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEX_BENCHMARKS=OFF
cmake --build build/memcheck -j "$jobs" --target "${memcheck_tests[@]}" korvex_imaging_samples
printf '%s\n' "${memcheck_tests[@]}" | xargs -P "$jobs" -I{} sh -c '
  log=build/memcheck/{}.memcheck.log
  valgrind --error-exitcode=1 --leak-check=no --track-origins=yes -q build/memcheck/tests/bin/{} \
    > "$log" 2>&1 || { cat "$log"; echo "test.sh: memcheck found errors in {}" >&2; exit 1; }'

./scripts/package-check.sh
echo "test.sh: every build and test passed"
