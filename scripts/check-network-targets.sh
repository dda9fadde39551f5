#!/usr/bin/env bash
# Runs every test program of a build under strace and fails when one of them (or a process
# it starts) connects, sends or binds to an IPv4 address outside 127.0.0.0/8 from the
# network namespace it was started in; inside namespaces the tests make themselves any
# address is fine. Each program runs whole, so a namespace entered by one test and the
# threads left by another meet as they would in a developer's run. Not run by test.sh:
# under strace the programs take a few minutes in all.
#   scripts/check-network-targets.sh build/asan [jobs]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: scripts/check-network-targets.sh <build folder> [jobs]" >&2; exit 2; }
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# LeakSanitizer cannot run under ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export root work

check_one() {
  local program=$1 name
  name=$(basename "$program")
  mkdir -p "$work/$name"
  if ! (cd "$work/$name" && strace -f -qq -o "$work/$name.trace" \
      -e trace=clone,clone3,fork,vfork,unshare,setns,connect,sendto,sendmsg,bind \
      "$program" >"$work/$name.log" 2>&1); then
    echo "check-network-targets: $name failed under strace (log below)" >&2
    tail -n 20 "$work/$name.log" >&2
    return 1
  fi
  if ! python3 "$root/scripts/network-targets.py" "$work/$name.trace" >"$work/$name.targets"; then
    echo "check-network-targets: $name reached beyond loopback from its own namespace:" >&2
    grep '^start ' "$work/$name.targets" >&2
    return 1
  fi
  rm -f "$work/$name.trace"
}
export -f check_one

find "$build/tests/bin" -maxdepth 1 -type f -executable ! -name '*.so' | sort |
  xargs -P "$jobs" -I{} bash -c 'check_one "$1"' _ {}
echo "check-network-targets: every test program kept to loopback and its own namespaces"
