#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (the repo's
# .clang-format), naming the files and the command that mends them.
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

count=$(git ls-files '*.cpp' '*.h' | wc -l)
# clang-format reports each difference as "file:line:col: error: ..."; the status of the
# batches is not needed, the report is.
report=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 || true)
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*-Wclang-format-violations.*/\1/p' <<<"$report" | sort -u)
if [[ ${#unformatted[@]} -gt 0 ]]; then
  head -n 40 <<<"$report" >&2
  echo "check-format: these files are not formatted as .clang-format asks:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: mend them with  clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
if [[ -n "$report" ]]; then
  echo "$report" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
echo "check-format: $count files formatted as .clang-format asks"
