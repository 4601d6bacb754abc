#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the core instrumented, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while over its corpus in fuzz/corpus/.
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     default: 60 seconds, every target
# New inputs go to build-fuzz/fuzz/found/<name>/ (copy the interesting ones into the corpus);
# a crash leaves its input as build-fuzz/crash-* and stops the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUAVERLY_BUILD_UI=OFF -DQUAVERLY_BUILD_TESTS=OFF -DQUAVERLY_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(outputname transcoderlog languagepack settingsfile pastedaddress)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for name in "${targets[@]}"; do
  echo "== fuzz_$name for $seconds s"
  mkdir -p "build-fuzz/fuzz/found/$name"
  status=0
  (cd build-fuzz && "bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "fuzz/found/$name" "../fuzz/corpus/$name") >"build-fuzz/fuzz_$name.log" 2>&1 || status=$?
  grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" "build-fuzz/fuzz_$name.log" || true
  [ "$status" -eq 0 ] || { echo "fuzz_$name failed (exit $status); see build-fuzz/fuzz_$name.log" >&2; exit "$status"; }
done
