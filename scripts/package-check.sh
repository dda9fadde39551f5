#!/usr/bin/env bash
# Builds the Debian package and tries it as a technician would: unpacks it into a scratch
# root, checks what it holds, its dependencies and its desktop files, then runs the
# installed korvex offscreen, as the unprivileged user nobody, against the installed
# virtual printer, in a network namespace of its own with only loopback. An
# administrator's Printer.ini beside the installed (read-only) korvex names the printer.
# The program must find its encoder library, its samples and its lamp pictures, print
# the test text, and keep its settings in the user's folder, the shipped ones with them.
# tests/install/InstalledProgramDriver.cpp works the windows from inside the program.
# The installed korvex-cli then prints and reads the printer's status as nobody with a
# home of its own, so that the administrator's Printer.ini is all it has.
# Needs root (for the namespace and the change of user); skips without it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ $(id -u) -ne 0 ]]; then
  echo "package-check: skipped, it needs root for its network namespace and the user nobody"
  exit 0
fi

fail() {
  echo "package-check: $*" >&2
  exit 1
}

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF \
  -DKORVEX_BENCHMARKS=OFF -DKORVEX_INSTALL_CHECK=ON
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/korvex_*.deb
cmake --build "$build" --target package
debs=("$build"/korvex_*.deb)
deb=${debs[0]}
[[ -f "$deb" ]] || fail "no package was built"
echo "package-check: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
root=$work/root
dpkg-deb -x "$deb" "$root"

# What it holds, and nothing of the tests.
for file in usr/bin/korvex usr/bin/korvex-virtual-printer usr/bin/korvex-cli \
    usr/bin/korvex-address-switch usr/share/man/man1/korvex-cli.1 usr/lib/korvex/libEnCodeQr.so \
    usr/share/korvex/myTitle/bitmap11.bmp usr/share/korvex/Logo_Sample/pattern_8x8.bmp \
    usr/share/korvex/Bmp_Led/Red.bmp usr/share/korvex/Bmp_Led/Green.bmp \
    usr/share/korvex/Bmp_Led/Black.bmp usr/share/applications/br.com.korvex.korvex.desktop \
    usr/share/metainfo/br.com.korvex.korvex.metainfo.xml \
    usr/share/icons/hicolor/64x64/apps/br.com.korvex.korvex.png \
    usr/share/doc/korvex/WenQuanYi-Micro-Hei.copyright \
    usr/lib/udev/rules.d/70-korvex-usb-printers.rules; do
  [[ -f "$root/$file" ]] || fail "the package lacks $file"
done
if dpkg-deb -c "$deb" | grep -E 'Test|test_|bench_|driver'; then
  fail "the package holds test programs"
fi

# Every dependency is a Debian package that this machine has installed.
depends=$(dpkg-deb -f "$deb" Depends)
echo "package-check: Depends: $depends"
IFS=',' read -ra groups <<< "$depends"
for group in "${groups[@]}"; do
  satisfied=false
  IFS='|' read -ra choices <<< "$group"
  for choice in "${choices[@]}"; do
    name=$(echo "$choice" | sed -E 's/\(.*\)//; s/[[:space:]]//g; s/:any$//')
    if [[ $(dpkg-query -W -f='${Status}' "$name" 2>/dev/null) == "install ok installed" ]]; then
      satisfied=true
    fi
  done
  $satisfied || fail "dependency not installed here: $group"
done

desktop-file-validate "$root/usr/share/applications/br.com.korvex.korvex.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/br.com.korvex.korvex.metainfo.xml"

# The administrator's settings beside the installed program, which nobody cannot change.
address=127.116.0.1
shipped=$'[Printer Address]\r\nIP='$address$'\r\n[Printer Set]\r\nPort Select=3\r\n[SET]\r\nBLMMAX=77\r\n'
printf '%s' "$shipped" > "$root/usr/bin/Printer.ini"
home=$work/home
cliHome=$work/cli-home
runtime=$work/runtime
receipts=$work/receipts
mkdir -p "$home" "$cliHome" "$runtime" "$receipts"
chown nobody "$home" "$cliHome" "$runtime"
chmod 700 "$runtime"
report=$work/report.txt
install -o nobody -m 644 /dev/null "$report"
cliStatus=$work/cli-status.json
install -o nobody -m 644 /dev/null "$cliStatus"
driver=$PWD/$build/tests/lib/libkorvex_install_driver.so

run_status=0
unshare -n -- bash -s -- "$root" "$address" "$receipts" "$home" "$runtime" "$report" "$driver" \
  "$cliHome" "$cliStatus" <<'IN_NAMESPACE' || run_status=$?
set -euo pipefail
root=$1 address=$2 receipts=$3 home=$4 runtime=$5 report=$6 driver=$7 cliHome=$8 cliStatus=$9
ip link set lo up
"$root/usr/bin/korvex-virtual-printer" --bind "$address" --out "$receipts" --idle-ms 500 \
  2> "$receipts/printer.err" &
printer=$!
for _ in $(seq 100); do
  grep -q ready "$receipts/printer.err" && break
  sleep 0.1
done
grep -q ready "$receipts/printer.err" || { cat "$receipts/printer.err"; exit 1; }
status=0
timeout 120 setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$driver" \
  KORVEX_INSTALL_CHECK_REPORT="$report" "$root/usr/bin/korvex" || status=$?
# The job ends after the printer's idle time; the next one is a receipt of its own.
sleep 1
cli() {
  timeout 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$cliHome" XDG_CONFIG_HOME="$cliHome/.config" \
    "$root/usr/bin/korvex-cli" "$@"
}
[[ $status -ne 0 ]] || cli text "korvex-cli from the package" || status=$?
[[ $status -ne 0 ]] || cli --json status > "$cliStatus" || status=$?
# SIGTERM finishes pending jobs.
sleep 1
kill -TERM "$printer"
wait "$printer" || true
exit "$status"
IN_NAMESPACE

echo "package-check: what the installed program found:"
cat "$report"
[[ $run_status -eq 0 ]] || fail "the installed program ended with status $run_status"
grep -q '^done$' "$report" || fail "the installed program did not get through its windows"
if grep -q '^FAIL' "$report"; then
  fail "the installed program failed a check"
fi

receipt=$receipts/receipt-001.txt
[[ -f "$receipt" ]] || fail "no receipt arrived at the virtual printer"
grep -q 'Quvra Informática, sua melhor opção em' "$receipt" || fail "the receipt is not the test text"

grep -q 'korvex-cli from the package' "$receipts/receipt-002.txt" ||
  fail "korvex-cli's text did not arrive as the second receipt"
grep -q '"label":"Online","on":true' "$cliStatus" || fail "korvex-cli status: $(cat "$cliStatus")"
[[ ! -e $cliHome/.config/korvex/Printer.ini ]] || fail "korvex-cli wrote settings of its own"

settings=$home/.config/korvex/Printer.ini
[[ -f "$settings" ]] || fail "no settings in the user's folder"
grep -q '^BLMMAX=77' "$settings" || fail "the user's settings lost the shipped ones"
grep -q '^Language=0' "$settings" || fail "the user's settings lack the program's own"
cmp -s <(printf '%s' "$shipped") "$root/usr/bin/Printer.ini" || fail "the shipped settings changed"
echo "package-check: the installed package works"
