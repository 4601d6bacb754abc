#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite two ways:
#   1. the normal build with GCC (all tests, windows on the offscreen platform),
#   2. the same tests built with clang (keeps the code portable), AddressSanitizer and
#      UndefinedBehaviorSanitizer, with the libFuzzer targets run a few seconds each.
# The layers are kept honest when the build is configured: the core links and includes nothing
# from the windows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The three builds share what they can through ccache, wherever the checkout lies.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
# Line tables are enough for readable failures and sanitizer reports, and build much faster.
debug=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1)

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Twice as many tests as cores: most of a test's time is spent waiting on the programs it
  # starts (ffmpeg, the resolver stand-ins, loopback servers), which left the cores half idle.
  ctest --test-dir "$dir" --output-on-failure -j "$((jobs * 2))"
}

echo "== tests"
build_and_test build-test "${debug[@]}"
echo "== tests built with clang, AddressSanitizer and UndefinedBehaviorSanitizer, fuzz targets included"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 CC=clang-14 CXX=clang++-14 \
  build_and_test build-sanitize "${debug[@]}" -DQUAVERLY_SANITIZE=ON -DQUAVERLY_FUZZ=ON
