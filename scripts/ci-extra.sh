#!/usr/bin/env bash
# Bounded fuzzing of every libFuzzer target with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
shopt -s nullglob
fuzzers=(fuzz/*_fuzz.cpp)
[ ${#fuzzers[@]} -eq 0 ] && exit 0
# The fuzzed exports keep their device key in the build tree, never in the
# user's configuration.
export QUILLMERE_KEYSTORE_DIR=$PWD/build-fuzz/test-keystore
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQM_FUZZ=ON -DQM_BUILD_APP=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
for src in "${fuzzers[@]}"; do
  name=$(basename "$src" .cpp)
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  "build-fuzz/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done
