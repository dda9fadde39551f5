#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own C++ files that a
# configured build folder compiles (its compile_commands.json), in parallel, and fails on
# any finding, naming it. The build folder needs configuring only, not building.
#   scripts/check-tidy.sh build/asan [jobs]      jobs: nproc when not given
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: scripts/check-tidy.sh <configured build folder> [jobs]" >&2; exit 2; }
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "check-tidy: $build/compile_commands.json is missing; configure that folder with CMake first" >&2
  exit 1
fi

# The project's own folders; the build folders' generated files (moc, rcc) are left out.
folders='app|bench|cli|config|controls|imaging|link|net|platform|resources|tests|tools'
escaped_root=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$root")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The compile commands are GCC's: clang-tidy's own compiler front end would stop at a
# warning option it does not know.
run-clang-tidy -quiet -j "$jobs" -p "$build" -extra-arg=-Wno-unknown-warning-option \
  "^$escaped_root/($folders)/" >"$log" 2>&1 || status=$?
# run-clang-tidy colours its output whatever the terminal.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' |
  sed "s|^$root/||" | sort -u || true)
if [[ $status -ne 0 || -n "$findings" ]]; then
  if [[ -z "$findings" ]]; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -n 40 >&2
  else
    echo "$findings" >&2
  fi
  echo "check-tidy: clang-tidy found the problems above (checks in .clang-tidy)." >&2
  echo "check-tidy: mend the code; a check's page is https://clang.llvm.org/extra/clang-tidy/checks/<check>.html." >&2
  echo "check-tidy: only where a finding is wrong for that line, add // NOLINT(<check>): <why>." >&2
  echo "check-tidy: rerun with  scripts/check-tidy.sh ${1}" >&2
  exit 1
fi
count=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -c '^clang-tidy' || true)
if [[ $count -eq 0 ]]; then
  echo "check-tidy: $build/compile_commands.json names none of the project's files" >&2
  exit 1
fi
echo "check-tidy: nothing found in $count files"
