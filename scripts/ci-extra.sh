#!/usr/bin/env bash
# Bounded fuzzing of every libFuzzer target with clang, the targets side by side,
# each for FUZZ_SECONDS; the stage fails if any one finds a fault.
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

# One run per target on the backend the CPU picks; the batched scan once more on
# AVX2, so that its reference products go through the other vector backend too.
runs=()
for src in "${fuzzers[@]}"; do runs+=("$(basename "$src" .cpp)"); done
[ -e fuzz/mul_compress_batch_fuzz.cpp ] && runs+=("mul_compress_batch_fuzz@avx2")

logs=build-fuzz/logs
rm -rf "$logs"
mkdir -p "$logs"
pids=()
for run in "${runs[@]}"; do
  name=${run%@*}
  backend=
  [ "$run" != "$name" ] && backend=${run#*@}
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # -timeout bounds one input; the outer timeout the whole run, should libFuzzer
  # itself hang. A failing input is kept beside the run's log.
  (
    [ -n "$backend" ] && export QUILLMERE_BACKEND=$backend
    exec timeout --kill-after=10 $((seconds + 60)) "build-fuzz/fuzz/$name" -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=4096 -print_final_stats=0 -artifact_prefix="$logs/$run-" \
      "$corpus" "${seeds[@]}"
  ) >"$logs/$run.log" 2>&1 &
  pids+=($!)
done
echo "fuzzing ${#runs[@]} runs side by side for ${seconds}s each (logs in $logs)"

failed=0
for i in "${!runs[@]}"; do
  if wait "${pids[$i]}"; then
    echo "== ${runs[$i]}: ok, $(grep -E '^Done [0-9]+ runs' "$logs/${runs[$i]}.log" | tail -n 1)"
  else
    echo "== ${runs[$i]}: FAILED (exit $?)"
    tail -n 60 "$logs/${runs[$i]}.log"
    failed=1
  fi
done
exit "$failed"
