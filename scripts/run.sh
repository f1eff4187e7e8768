#!/usr/bin/env bash
# Installs the dependencies, builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VOKARI_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
build=${VOKARI_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOKARI_BUILD_TESTS=OFF -DVOKARI_BUILD_BENCH=OFF -DVOKARI_TEST_SEAMS=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/apps/vokari/vokari" "$@"
