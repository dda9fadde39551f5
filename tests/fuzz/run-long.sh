#!/usr/bin/env bash
# Fuzzes one libFuzzer target of the fuzz build for a long time on every core.
#
#   tests/fuzz/run-long.sh TARGET MINUTES
#
# TARGET is an executable of the fuzz build (vprinter_fuzz_interpreter, ...; run without
# arguments for the list). It starts from its seeds in the tree and from what earlier
# long runs found. The inputs that add coverage are kept in build/fuzz/long/TARGET/corpus
# (merged at the end, so it stays small), findings (crash, leak, timeout, out of memory)
# in build/fuzz/long/TARGET/findings/, the logs of each run in
# build/fuzz/long/TARGET/run-DATE/. The seeds in the tree are only read. Ends with
# status 0 when the time ran out without a finding.
#
# KORVEX_FUZZ_BUILD  the fuzz build folder (default build/fuzz, as ./test.sh makes it)
# KORVEX_FUZZ_JOBS   parallel fuzzing processes (default: every core)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

build=${KORVEX_FUZZ_BUILD:-build/fuzz}
targets() {
  find "$build/fuzz-targets" -name '*.seeds' -printf '  %f\n' 2>/dev/null | sed 's/\.seeds$//' | sort
}
if [[ $# -ne 2 || ! $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tests/fuzz/run-long.sh TARGET MINUTES" >&2
  echo "targets in $build:" >&2
  targets >&2
  exit 2
fi
target=$1
minutes=$2
exe=$build/tests/bin/$target
seeds_file=$build/fuzz-targets/$target.seeds
if [[ ! -x $exe || ! -f $seeds_file ]]; then
  echo "run-long: $target is not a fuzz target of $build (./test.sh builds them); there are:" >&2
  targets >&2
  exit 2
fi
seeds=$(cd "$(<"$seeds_file")" && pwd)
# The target's own limits (input length, time, memory) come after the defaults and win.
limits=(-timeout=10 -rss_limit_mb=2048)
if [[ -f $build/fuzz-targets/$target.options ]]; then
  mapfile -t -O 2 limits < <(grep -v '^$' "$build/fuzz-targets/$target.options")
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$target
work=$(mkdir -p "$build/long/$target" && cd "$build/long/$target" && pwd)
mkdir -p "$work/corpus" "$work/findings"
jobs=${KORVEX_FUZZ_JOBS:-$(nproc)}
logs=$work/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs"
kept_before=$(find "$work/corpus" -type f | wc -l)

echo "run-long: $target for $minutes min on $jobs processes; logs in $logs"
set +e
# Independent fuzzing processes over one shared corpus folder (the first one named,
# where new inputs go); each writes fuzz-N.log in the folder it starts in.
(cd "$logs" && "$exe" -jobs="$jobs" -workers="$jobs" -max_total_time=$((minutes * 60)) \
  "${limits[@]}" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" >"$logs/main.log" 2>&1)
status=$?
set -e

# Each process saves every input new to it; what stays is what adds coverage.
merged=$work/corpus.merging
rm -rf "$merged"
mkdir -p "$merged"
if "$exe" -merge=1 "${limits[@]}" \
  -artifact_prefix="$work/findings/" "$merged" "$work/corpus" >"$logs/merge.log" 2>&1; then
  rm -rf "$work/corpus"
  mv "$merged" "$work/corpus"
else
  status=1
fi

executions=$(cat "$logs"/fuzz-*.log 2>/dev/null |
  awk '/^stat::number_of_executed_units:/ {sum += $2} END {print sum + 0}')
seconds=$((minutes * 60))
kept_after=$(find "$work/corpus" -type f | wc -l)
findings=$(find "$work/findings" -type f | wc -l)
echo "run-long: $target: $executions executions in $seconds s on $jobs processes," \
  "$((executions / seconds)) a second, $((executions / seconds / jobs)) a second a process"
echo "run-long: corpus $work/corpus: $kept_after inputs that add coverage (before: $kept_before)"
if [[ $status -ne 0 || $findings -ne 0 ]]; then
  echo "run-long: FINDING (status $status): see $logs and $work/findings/" >&2
  ls -l "$work/findings" >&2
  exit 1
fi
echo "run-long: no finding"
