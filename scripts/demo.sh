#!/usr/bin/env bash
# Builds everything, makes a sample BIT file and writes it into a fresh
# simulated card with the loader, showing all that the loader writes; then,
# on a terminal, shows the card's counters running until a key is pressed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
bin=${BUILD_DIR:-build}/bin
demo=${BUILD_DIR:-build}/demo
mkdir -p "$demo"

"$bin/mkbit" "$demo/sample.bit"
export RT72SIM_CARD="$demo/card.flash"
rm -f "$RT72SIM_CARD"

echo "\$ ldrt72-sim $demo/sample.bit 300"
"$bin/ldrt72-sim" "$demo/sample.bit" 300

# The viewer runs until a key is pressed: without a terminal nobody can press one.
if [ ! -t 0 ]; then
  echo "Standard input is not a terminal: skipping rt72view-sim 300, which runs until a key is pressed."
  exit 0
fi
echo
read -r -p "Press Enter to see the card's counters with rt72view-sim 300 (then any key ends it). "
"$bin/rt72view-sim" 300
# The viewer leaves its key waiting, as on the PC; take it so that it does not
# land on the shell's prompt.
read -r -s -n 1 -t 1 || true
echo
