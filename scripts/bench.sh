#!/usr/bin/env bash
# Measures what the benchmarks section of the README reports, in one run:
# the loader's cost per port access, the simulated card's speed, the loader's
# memory, and the viewer's idle cost. Needs valgrind and heaptrack (installed
# when run as root). Writes its scratch files under build/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then
  for p in valgrind heaptrack; do
    command -v "$p" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >&2
  done
fi
scripts/setup.sh
bin=build/bin
work=build/bench
rm -rf "$work" && mkdir -p "$work"

# awk does the arithmetic on fractions.
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }
seconds() { local start=$(date +%s.%N); "$@" >/dev/null; calc "$(date +%s.%N) - $start"; }
header_bytes=$("$bin/mkbit" "$work/h.bit" --config-bytes 0 && stat -c %s "$work/h.bit")
image() { "$bin/mkbit" "$work/$1.bit" --config-bytes $(($2 - header_bytes)); echo "$work/$1.bit"; }

echo "== machine"
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"

echo "== 1. the loader on ports that only count (per page: 6276 writes, one poll of 54 accesses)"
"$bin/loader_bench" --benchmark_min_time=1 2>&1 | grep -E '^(Loader|Minimal)'
for kind in loader minimal; do
  for n in 1000 2000; do
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.$kind.$n" "$bin/page_instructions" $kind $n \
      >/dev/null 2>"$work/cg.$kind.$n.log"
  done
  a=$(grep -oP 'Collected : \K[0-9]+' "$work/cg.$kind.1000.log")
  b=$(grep -oP 'Collected : \K[0-9]+' "$work/cg.$kind.2000.log")
  echo "instructions per page, $kind: $(( (b - a) / 1000 ))"
done

echo "== 2. the simulated card"
"$bin/simcard_bench" --benchmark_min_time=1 2>&1 | grep -E '^Simulated'
export RT72SIM_FLASH_BYTES=16777216 RT72SIM_CONFIG_PROBES=0
two=$(image two $((2 * 1024 * 1024)))
sixteen=$(image sixteen $((16 * 1024 * 1024)))
RT72SIM_CARD=$work/card RT72SIM_TRACE=$work/trace "$bin/ldrt72-sim" "$two" 300 >/dev/null
accesses=$(wc -l <"$work/trace")
rm -f "$work/trace"
t2=$(RT72SIM_CARD=$work/card seconds "$bin/ldrt72-sim" "$two" 300)
t2trace=$(RT72SIM_CARD=$work/card RT72SIM_TRACE=$work/trace seconds "$bin/ldrt72-sim" "$two" 300)
rm -f "$work/trace"
t16=$(RT72SIM_CARD=$work/card seconds "$bin/ldrt72-sim" "$sixteen" 300)
echo "2 MiB file: $accesses accesses in $t2 s ($(calc "$accesses / $t2 / 1000000" 0) million a second); with trace $t2trace s ($(calc "$t2trace / $t2" 1) times)"
echo "16 MiB file: $t16 s"
small=$(image small 300)
tnever=$(RT72SIM_CARD=$work/card RT72SIM_CONFIG_PROBES=never seconds "$bin/ldrt72-sim" "$small" 300 || true)
echo "a design that never answers (1,000,001 probes, whole run): $tnever s"

echo "== 3. the loader's memory (card of 16 MiB for all)"
for size in 65536 $((2 * 1024 * 1024)) $((16 * 1024 * 1024)); do
  file=$(image "m$size" $size)
  rss=$( { RT72SIM_CARD=$work/card /usr/bin/time -f %M "$bin/ldrt72-sim" "$file" 300 >/dev/null; } 2>&1 | tail -1)
  RT72SIM_CARD=$work/card heaptrack -o "$work/heap.$size" "$bin/ldrt72-sim" "$file" 300 >/dev/null 2>&1
  allocations=$(heaptrack_print "$work/heap.$size".* 2>/dev/null | grep -oP 'total memory allocations: \K[0-9]+|^calls to allocation functions: \K[0-9]+' | head -1)
  peak=$(heaptrack_print "$work/heap.$size".* 2>/dev/null | grep -oP 'peak heap memory consumption: \K.*' | head -1)
  echo "$size bytes: peak resident $rss KiB; heap: $allocations allocations, peak $peak"
done
unset RT72SIM_FLASH_BYTES RT72SIM_CONFIG_PROBES

echo "== 4. the viewer, 10 s on the simulated card"
export RT72SIM_CARD=$work/viewer-card
"$bin/ldrt72-sim" "$small" 300 >/dev/null
mkfifo "$work/keys"
exec 3<>"$work/keys" # held open and never written: no key comes
cpu=$( { TERM=xterm /usr/bin/time -f '%U %S' timeout -s TERM 10 "$bin/rt72view-sim" 300 \
  <"$work/keys" >"$work/screen"; } 2>&1 | tail -1 || true)
exec 3>&-
bytes=$(stat -c %s "$work/screen")
refreshes=$(grep -ao $'\e\\[3;1H' "$work/screen" | wc -l)
# What comes before the first count line is the clear and the header.
first=$(grep -boa $'\e\\[3;1H' "$work/screen" | head -1 | cut -d: -f1)
# The least that redraws eight changing lines: for each, the cursor address
# (ESC [ row ; 1 H) and its 25 characters.
least=$(( 8 * 25 + 4 * 6 + 4 * 7 ))
echo "processor time over 10 s: $cpu (user, system s); $refreshes refreshes"
echo "bytes per refresh: $(( (bytes - first) / refreshes )) (least: $least)"
