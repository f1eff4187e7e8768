#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs all tests against a private audio server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VOKARI_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
build=${VOKARI_BUILD_DIR:-build/test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOKARI_SANITIZE="${VOKARI_SANITIZE-address,undefined}" -DVOKARI_TEST_SEAMS=ON
cmake --build "$build" -j "$jobs"

export VOKARI_AUDIO_DIR=${VOKARI_AUDIO_DIR:-$(mktemp -d /tmp/vokari-audio.XXXXXX)}
trap 'bash scripts/stop-test-audio.sh' EXIT
bash scripts/start-test-audio.sh
# shellcheck disable=SC1091
source "$VOKARI_AUDIO_DIR/env"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
