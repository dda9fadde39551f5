#!/usr/bin/env bash
# The program's parts timed side by side with what a technician would otherwise use,
# several runs each; one line a pair: the minimum and the median of each side, and their
# ratios (ours divided by the baseline: below 1 is faster or smaller).
#
#   bench/compare.sh
#
# Needs a Release build (cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
# && cmake --build build/release) and socat and imagemagick (scripts/install-deps.sh).
# Runs in a network namespace of its own; every byte goes over its loopback, 127.119.0.x.
# Timings belong here, not in ./test.sh, which never runs this.
#
# KORVEX_COMPARE_BUILD  the build folder (default build/release)
# KORVEX_COMPARE_RUNS   runs of each side (default 5; the start-up pair four times as many)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ ${KORVEX_COMPARE_NAMESPACE:-} != inside ]]; then
  unshare_flags=(-n)
  [[ $(id -u) -eq 0 ]] || unshare_flags=(-rn)
  exec unshare "${unshare_flags[@]}" env KORVEX_COMPARE_NAMESPACE=inside \
    bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

build=${KORVEX_COMPARE_BUILD:-build/release}
runs=${KORVEX_COMPARE_RUNS:-5}
bin=$build/bin
benches=$build/bench/bin
convert=/usr/bin/convert-im6.q16  # Debian's ImageMagick, whatever else is on the PATH
for tool in "$benches/bench_send_file" "$benches/bench_picture_block" \
  "$benches/bench_first_paint" "$benches/bench_imaging" "$benches/bench_status_latency" \
  "$bin/korvex-virtual-printer"; do
  if [[ ! -x $tool ]]; then
    echo "compare: $tool is missing; build $build first (see the head of this script)" >&2
    exit 2
  fi
done
for tool in socat "$convert"; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare: $tool is missing; run scripts/install-deps.sh" >&2
    exit 2
  fi
done

work=$(mktemp -d)
background=()
cleanup() {
  for pid in "${background[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work

now() { date +%s%N; }
ms_since() { awk -v ns=$(($(now) - $1)) 'BEGIN {printf "%.1f\n", ns / 1e6}'; }
# min and median of the numbers on standard input
stats() { sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m}'; }
# waits until something listens on the TCP address:port
await_listener() {
  for _ in $(seq 500); do
    ss -Hltn "src $1:$2" | grep -q . && return 0
    sleep 0.01
  done
  echo "compare: nothing listens on $1:$2" >&2
  exit 1
}

printf '%-58s %21s %21s %15s\n' "pair (unit)" "ours min / median" "baseline min / med." "ratio min / med"
# report NAME UNIT FILE_OURS FILE_BASELINE
report() {
  read -r our_min our_median < <(stats <"$3")
  read -r base_min base_median < <(stats <"$4")
  awk -v n="$1 ($2)" -v a="$our_min" -v b="$our_median" -v c="$base_min" -v d="$base_median" \
    'BEGIN {printf "%-58s %10g / %-10g %10g / %-10g %6.2f / %-6.2f\n", n, a, b, c, d, a / c, b / d}'
}

# ---- Link: one 64 MiB block to one listener, SendToPrinter against socat.
head -c $((64 << 20)) /dev/urandom >"$work/block.bin"
socat -u TCP-LISTEN:9100,bind=127.119.0.1,reuseaddr,fork OPEN:/dev/null &
background+=($!)
await_listener 127.119.0.1 9100
: >"$work/send.ours"
: >"$work/send.base"
for _ in $(seq "$runs"); do
  start=$(now)
  "$benches/bench_send_file" "$work/block.bin" 127.119.0.1 9100
  ms_since "$start" >>"$work/send.ours"
  start=$(now)
  socat -u OPEN:"$work/block.bin" TCP:127.119.0.1:9100
  ms_since "$start" >>"$work/send.base"
done
report "SendToPrinter 64 MiB vs socat, one listener" ms "$work/send.ours" "$work/send.base"

# ---- Picture: a 2000 x 2000 PNG to the block that prints it, against ImageMagick
# thresholding it to a one-bit PBM (ImageMagick uses every core it finds).
"$convert" -size 2000x2000 -seed 19 plasma: "$work/picture.png"
: >"$work/picture.ours"
: >"$work/picture.base"
for _ in $(seq "$runs"); do
  start=$(now)
  "$benches/bench_picture_block" "$work/picture.png" "$work/picture.block"
  ms_since "$start" >>"$work/picture.ours"
  start=$(now)
  "$convert" "$work/picture.png" -threshold 50% "$work/picture.pbm"
  ms_since "$start" >>"$work/picture.base"
done
report "picture 2000x2000 PNG to block vs convert -threshold 50%" ms "$work/picture.ours" "$work/picture.base"

# ---- Packing: decoded pixels to printer dots against copying the same pixels.
"$benches/bench_imaging" --benchmark_repetitions="$runs" --benchmark_format=csv \
  --benchmark_report_aggregates_only=false 2>/dev/null |
  awk -F, -v dir="$work" '$1 ~ /^"[A-Za-z]+\/576x4096"$/ {
      name = $1; gsub(/"|\/.*/, "", name); print $3 > (dir "/" name ".pack") }'
for packing in PackRowRaster PackColumnBands; do
  report "$packing 576x4096 vs memcpy of the pixels" ms "$work/$packing.pack" "$work/MemcpyOfThePixels.pack"
done

# ---- The virtual printer: a stream of receipts (ESC @, a title, 30 text lines in code
# page 860, a cut: 1584 bytes each) received whole, against socat writing it to a file.
# (printf writes the bytes: a shell variable cannot hold the zeros.)
{
  printf '\033@\033a\001\033!\060CUPOM\n\033!\000\033a\000'
  for _ in $(seq 30); do printf 'Quvra Inform\240tica, sua melhor op\207\204o  12345 R$ 10,00\n'; done
  printf '\035VB\000'
} >"$work/stream.bin"
while [[ $(stat -c %s "$work/stream.bin") -lt $((64 << 20)) ]]; do
  cat "$work/stream.bin" "$work/stream.bin" >"$work/stream.tmp"
  mv "$work/stream.tmp" "$work/stream.bin"
done
head -c $((64 << 20)) "$work/stream.bin" >"$work/stream64.bin"
head -c $((8 << 20)) "$work/stream.bin" >"$work/stream8.bin"

# The time from the first byte sent until the printer has every byte and has ended.
printer_run() {
  local stream=$1 out=$work/printer-out
  shift
  rm -rf "$out"
  coproc printer { exec "$bin/korvex-virtual-printer" --bind 127.119.0.2 --print-port 9100 \
    --status-port off --discovery-port off --idle-ms 50 --out "$out" "$@" 2>&1 </dev/null; }
  local pid=$printer_PID line
  while read -r line <&"${printer[0]}"; do [[ $line == *ready* ]] && break; done
  local size start
  size=$(stat -c %s "$stream")
  start=$(now)
  socat -u OPEN:"$stream" TCP:127.119.0.2:9100
  while [[ $(stat -c %s "$out/print.bin" 2>/dev/null || echo 0) -lt $size ]]; do sleep 0.002; done
  kill -TERM "$pid"
  wait "$pid" || true
  ms_since "$start"
}
socat_run() {
  local stream=$1
  rm -f "$work/socat-out.bin"
  socat -u TCP-LISTEN:9101,bind=127.119.0.3,reuseaddr CREATE:"$work/socat-out.bin" &
  local pid=$!
  await_listener 127.119.0.3 9101
  local start
  start=$(now)
  socat -u OPEN:"$stream" TCP:127.119.0.3:9101
  wait "$pid"
  ms_since "$start"
}
for size in 64 8; do
  : >"$work/socat$size"
done
: >"$work/printer.norender"
: >"$work/printer.render"
for _ in $(seq "$runs"); do
  printer_run "$work/stream64.bin" --no-render >>"$work/printer.norender"
  socat_run "$work/stream64.bin" >>"$work/socat64"
  printer_run "$work/stream8.bin" >>"$work/printer.render"
  socat_run "$work/stream8.bin" >>"$work/socat8"
done
report "virtual printer --no-render 64 MiB vs socat to a file" ms "$work/printer.norender" "$work/socat64"
report "virtual printer drawing 8 MiB vs socat to a file" ms "$work/printer.render" "$work/socat8"
for case in "norender 64" "render 8"; do
  read -r kind mib <<<"$case"
  read -r best median < <(stats <"$work/printer.$kind")
  awk -v k="$kind" -v m="$mib" -v b="$best" -v d="$median" \
    'BEGIN {printf "  virtual printer %-8s: %.1f MB/s best, %.1f MB/s median\n", k, m * 1048576 / b / 1000, m * 1048576 / d / 1000}'
done

# ---- Status answers while 50 connections stream the receipts to the printer, which
# draws them: one status request after another for 10 s, each timed to its whole answer.
head -c $((64 << 10)) "$work/stream.bin" >"$work/stream64k.bin"
rm -rf "$work/status-out"
coproc status_printer { exec "$bin/korvex-virtual-printer" --bind 127.119.0.4 --print-port 9100 \
  --status-port 4000 --discovery-port off --idle-ms 50 --out "$work/status-out" 2>&1 </dev/null; }
status_pid=$status_printer_PID
while read -r line <&"${status_printer[0]}"; do [[ $line == *ready* ]] && break; done
read -r answers median p99 slowest < <("$benches/bench_status_latency" 127.119.0.4 9100 4000 \
  "$work/stream64k.bin" 50 10)
kill -TERM "$status_pid"
wait "$status_pid" || true
echo "  status answers while 50 clients stream receipts: $answers in 10 s; median $median ms, p99 $p99 ms, slowest $slowest ms"

# ---- Start-up: the main window's first paint against a plain Qt dialog of its size
#      showing three labels; four times as many runs, the two taken in turn, as a start
#      is short and its time spreads with whatever else the machine does.
: >"$work/start.ours"
: >"$work/start.base"
: >"$work/memory.ours"
: >"$work/memory.base"
for _ in $(seq $((runs * 4))); do
  for kind in main bare; do
    read -r _ paint _ rss _ < <("$benches/bench_first_paint" "$kind" "$(now)" 2>/dev/null)
    if [[ $kind == main ]]; then
      echo "$paint" >>"$work/start.ours"
      echo "$rss" >>"$work/memory.ours"
    else
      echo "$paint" >>"$work/start.base"
      echo "$rss" >>"$work/memory.base"
    fi
  done
done
report "start-up to first paint vs a bare Qt window" ms "$work/start.ours" "$work/start.base"
report "peak memory at first paint vs a bare Qt window" KiB "$work/memory.ours" "$work/memory.base"

# ---- Memory of the virtual printer: after 40,000 receipts against after 1,000.
printf '\x1b@Quvra\n\x1dVB\x00' >"$work/tiny.bin"
for _ in $(seq 10); do cat "$work/tiny.bin" "$work/tiny.bin" >"$work/tiny.tmp"; mv "$work/tiny.tmp" "$work/tiny.bin"; done
# 1024 receipts; the second batch brings the count to 40,960.
for _ in $(seq 39); do cat "$work/tiny.bin"; done >"$work/tiny39.bin"
rm -rf "$work/memory-out"
coproc memory_printer { exec "$bin/korvex-virtual-printer" --bind 127.119.0.4 --print-port 9100 \
  --status-port off --discovery-port off --idle-ms 50 --out "$work/memory-out" 2>&1 </dev/null; }
memory_pid=$memory_printer_PID
background+=("$memory_pid")
while read -r line <&"${memory_printer[0]}"; do [[ $line == *ready* ]] && break; done
await_receipts() {
  until [[ -e $work/memory-out/receipt-$1.txt ]]; do sleep 0.05; done
}
socat -u OPEN:"$work/tiny.bin" TCP:127.119.0.4:9100
await_receipts 1024
rss_1024=$(awk '/^VmRSS/ {print $2}' "/proc/$memory_pid/status")
socat -u OPEN:"$work/tiny39.bin" TCP:127.119.0.4:9100
await_receipts 40960
rss_40960=$(awk '/^VmRSS/ {print $2}' "/proc/$memory_pid/status")
echo "  virtual printer memory: $rss_1024 KiB after 1,024 receipts, $rss_40960 KiB after 40,960" \
  "($((rss_40960 - rss_1024)) KiB more)"
