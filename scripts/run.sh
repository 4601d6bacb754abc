#!/usr/bin/env bash
# Installs what is missing, builds Quaverly (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A build folder of its own, with every option it relies on set, so the other scripts' builds
# (benchmarks, tests) never leave options in its cache that it cannot build with.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAVERLY_BUILD_UI=ON -DQUAVERLY_BUILD_TESTS=OFF \
  -DQUAVERLY_BUILD_BENCH=OFF -DQUAVERLY_SANITIZE=OFF -DQUAVERLY_WERROR=OFF
cmake --build build-run
exec build-run/bin/quaverly
