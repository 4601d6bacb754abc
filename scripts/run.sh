#!/usr/bin/env bash
# Installs what is missing, builds Quaverly (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUAVERLY_BUILD_TESTS=OFF -DQUAVERLY_WERROR=OFF
cmake --build build-release
exec build-release/bin/quaverly
