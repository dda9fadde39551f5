#!/usr/bin/env bash
# Installs what is missing, builds a release build, starts the virtual printer on
# 127.0.0.1 and opens the program connected to it. The printer's receipts and job log
# go to build/release/virtual-printer/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_BENCHMARKS=OFF \
  -DKORVEX_TESTS=OFF
cmake --build build/release -j "$(nproc)"

bin=$PWD/build/release/bin
out=$PWD/build/release/virtual-printer
mkdir -p "$out"

# A first run prints on the virtual printer; an existing Printer.ini is left alone.
if [[ ! -e "$bin/Printer.ini" ]]; then
  cat > "$bin/Printer.ini" <<'INI'
[Printer Address]
IP=127.0.0.1
[Printer Set]
Port Select=3
INI
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display to open the window on." >&2
  echo "run.sh: run it under a virtual display instead:  xvfb-run -a ./run.sh" >&2
  exit 1
fi

"$bin/korvex-virtual-printer" --bind 127.0.0.1 --out "$out" &
printer=$!
trap 'kill "$printer" 2>/dev/null; wait "$printer" 2>/dev/null || true' EXIT
echo "run.sh: virtual printer on 127.0.0.1 (receipts in $out)"

# The program finds myTitle/, Logo_Sample/ and Bmp_Led/ in its working folder.
(cd "$bin" && ./korvex)
