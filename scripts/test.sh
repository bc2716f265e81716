#!/usr/bin/env bash
# Builds everything and runs every test: the suite, the suite again under the
# address and undefined-behaviour sanitizers, and each fuzz target for a
# bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$jobs" | tee -a "$log"

BUILD_DIR=build-sanitize scripts/setup.sh -DRT72_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" | tee -a "$log"

scripts/fuzz.sh

# Both suites passed whole (ctest fails the script otherwise), and so did the fuzzers.
passed=$(grep -oP 'tests passed, 0 tests failed out of \K[0-9]+' "$log" | awk '{ sum += $1 } END { print sum }')
echo "$passed passed, 0 failed"
