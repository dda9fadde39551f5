#!/usr/bin/env bash
# Fuzzes one libFuzzer target of the fuzz build for a long time on every core.
#
#   tests/fuzz/run-long.sh TARGET MINUTES
#
# TARGET is an executable of the fuzz build (vprinter_fuzz_interpreter, ...; run without
# arguments for the list). It starts from its seeds in the tree and from what earlier
# long runs found; new inputs are kept in build/fuzz/long/TARGET/corpus, findings (crash,
# leak, timeout, out of memory) in build/fuzz/long/TARGET/findings/. The seeds in the
# tree are only read. Ends with status 0 when the time ran out without a finding.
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
exe=$build/bin/$target
seeds_file=$build/fuzz-targets/$target.seeds
if [[ ! -x $exe || ! -f $seeds_file ]]; then
  echo "run-long: $target is not a fuzz target of $build (./test.sh builds them); there are:" >&2
  targets >&2
  exit 2
fi
seeds=$(<"$seeds_file")
work=$build/long/$target
mkdir -p "$work/corpus" "$work/findings"
jobs=${KORVEX_FUZZ_JOBS:-$(nproc)}
log=$work/run-$(date +%Y%m%d-%H%M%S).log
kept_before=$(find "$work/corpus" -type f | wc -l)

echo "run-long: $target for $minutes min on $jobs processes; log $log"
set +e
# Fork mode runs the processes and merges what they find into the first corpus folder.
"$exe" -fork="$jobs" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" >"$log" 2>&1
status=$?
set -e

# The last progress line: "#EXECUTIONS: cov: ... exec/s: N ... time: Ss ...".
progress=$(grep -E '^#[0-9]+: ' "$log" | tail -n 1 || true)
executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$progress")
seconds=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$progress")
kept_after=$(find "$work/corpus" -type f | wc -l)
findings=$(find "$work/findings" -type f | wc -l)
if [[ -n $executions && -n $seconds && $seconds -gt 0 ]]; then
  echo "run-long: $target: $executions executions in ${seconds} s, $((executions / seconds)) a second"
else
  echo "run-long: $target: no progress line in $log"
fi
echo "run-long: corpus $work/corpus: $kept_after inputs ($((kept_after - kept_before)) new)"
if [[ $status -ne 0 || $findings -ne 0 ]]; then
  echo "run-long: FINDING (status $status): see $log and $work/findings/" >&2
  ls -l "$work/findings" >&2
  exit 1
fi
echo "run-long: no finding"
