#!/usr/bin/env bash
# Builds everything and runs every test: the suite, the suite again under the
# address and undefined-behaviour sanitizers, and each fuzz target for a
# bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$jobs"

BUILD_DIR=build-sanitize scripts/setup.sh -DRT72_SANITIZE=ON
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

scripts/fuzz.sh
