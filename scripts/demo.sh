#!/usr/bin/env bash
# Builds everything, makes a sample BIT file and writes it into a fresh
# simulated card with the loader, showing all that the loader writes.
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
