#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 20) from the seed corpus in tests/fuzz/corpus. Exits non-zero when
# a target finds a crash, a sanitizer report or a wrong answer.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD_DIR:-build-fuzz}
BUILD_DIR=$build scripts/setup.sh -DCMAKE_CXX_COMPILER=clang++ -DRT72_FUZZ=ON

for target in header hex_word; do
  work="$build/fuzz-$target"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/findings"
  cp tests/fuzz/corpus/"$target"/* "$work/corpus/"
  echo "fuzzing ${target} for ${seconds} s"
  "$build/bin/${target}_fuzzer" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1 || {
    tail -40 "$work/log"
    echo "fuzzing ${target}: FAILED (the input is in $work/findings)"
    exit 1
  }
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$work/log" | sed "s/^/  ${target}: /"
done
