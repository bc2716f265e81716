#!/usr/bin/env bash
# Builds the Debian package with cpack from the build folder BUILD, checks
# its files and its computed dependencies with dpkg-deb, unpacks it into a
# scratch root under SCRATCH and runs the unpacked programs there: the
# simulated loader on a sample, the real ones only as far as their usage
# text, trace2vcd, and man on the unpacked pages. SOURCE is the source tree.
# Exit status 77: skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
source=$2
scratch=$3
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool >/dev/null; then
    echo "SKIPPED: $tool is not installed; scripts/setup.sh installs cmake and dpkg-dev when run as root"
    exit 77
  fi
done

# The simulated card's settings are the test's own.
unset $(compgen -e | grep '^RT72SIM_') 2>/dev/null || true

failed=0
fail() { echo "FAILED: $*"; failed=1; }
expect() { # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: expected $(printf %q "$2"), got $(printf %q "$3")"
}

rm -rf "$scratch" && mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
deb=$(ls "$scratch"/*.deb)
arch=$(dpkg --print-architecture)
expect "package file" "$scratch/rt72-tools_1.0.0_$arch.deb" "$deb"

expect "package name" rt72-tools "$(dpkg-deb -f "$deb" Package)"
expect "architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
# Computed from the programs: the C and C++ libraries and the terminfo
# library that the viewer's console uses.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6; do
  [[ ", $depends," == *", $library ("* ]] || fail "Depends lacks $library: $depends"
done

# The files with their modes, and nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }')
expect "files" "-rwxr-xr-x ./usr/bin/ldrt72
-rwxr-xr-x ./usr/bin/ldrt72-sim
-rwxr-xr-x ./usr/bin/mkbit
-rwxr-xr-x ./usr/bin/rt72view
-rwxr-xr-x ./usr/bin/rt72view-sim
-rwxr-xr-x ./usr/bin/trace2vcd
-rw-r--r-- ./usr/share/man/man1/ldrt72.1
-rw-r--r-- ./usr/share/man/man1/rt72view.1" "$(sort -k2 <<<"$files")"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
for page in ldrt72 rt72view; do
  cmp -s "$root/usr/share/man/man1/$page.1" "$source/man/$page.1" || fail "$page.1 differs from its source"
done

# A whole load on a simulated card in the scratch folder, traced and dumped.
cd "$scratch"
"$bin/mkbit" sample.bit --config-bytes 300
status=0
output=$(RT72SIM_CARD=card.flash RT72SIM_TRACE=trace.txt RT72SIM_VCD=flash.vcd \
  "$bin/ldrt72-sim" sample.bit 300 | od -An -c) || status=$?
expect "ldrt72-sim exit status" 0 "$status"
expect "ldrt72-sim output" "$(printf '%s\r\n' "About to erase EEPROM =>  EEPROM erased" "" "Looks like a BIT file" \
  "Design name: rt72_counters.ncd;UserID=0xFFFFFFFF" "Part name: 3s250evq100" "Design date: 2026/12/22" \
  "Design time: 09:30:00" "Config Length: 300" "* " "EEPROM write complete - configuration started... " \
  "Configuration successful!" | od -An -c)" "$output"
cmp -s -n "$(stat -c %s sample.bit)" sample.bit card.flash || fail "the card's flash does not hold sample.bit"
"$bin/trace2vcd" trace.txt converted.vcd && cmp -s flash.vcd converted.vcd || fail "trace2vcd's file differs"

# The real programs with no argument stop at their usage text, touching no port.
status=0
output=$("$bin/ldrt72" | od -An -c) || status=$?
expect "ldrt72 exit status" 2 "$status"
expect "ldrt72 usage" "$(printf '%s\r\n' "" " LDRT72 - Writes config data to RT72 EEPROM" "" " USAGE - LDRT72 file port " \
  " Where file is a FPGA configuration file" " and port is a 16 bit hex port address" "" | od -An -c)" "$output"
status=0
output=$("$bin/rt72view" </dev/null | od -An -c) || status=$?
expect "rt72view exit status" 2 "$status"
expect "rt72view usage" "$(printf '%s\r\n' "" "Usage: RT72VIEW PPP" "" "Where PPP is the hexadecimal RT75 base address" "" \
  "Function: Testing RT72 card" | od -An -c)" "$output"

"$here/man_pages_test.sh" "$root/usr/share/man/man1" "$source" || failed=1

[ $failed = 0 ] && echo "$deb: files, dependencies ($depends) and unpacked programs as they should be"
exit $failed
