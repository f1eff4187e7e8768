#!/usr/bin/env bash
# Installs the dependencies, builds the program, installs it into a folder of the build and runs
# the installed program.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VOKARI_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
build=${VOKARI_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOKARI_BUILD_TESTS=OFF -DVOKARI_BUILD_BENCH=OFF -DVOKARI_TEST_SEAMS=OFF
cmake --build "$build" -j "$(nproc)"
# The program as users get it: installed with the small programs and the cable package beside it.
installed="$build/installed"
cmake --install "$build" --prefix "$installed" --component program >/dev/null
# Without a sound server (a bare machine or a container), start a private one with the
# virtual cable devices, so the program has devices to work with.
if ! pactl info >/dev/null 2>&1; then
  export VOKARI_AUDIO_DIR=${VOKARI_AUDIO_DIR:-/tmp/vokari-run-audio}
  trap 'bash scripts/stop-test-audio.sh' EXIT
  bash scripts/start-test-audio.sh
  # shellcheck disable=SC1091
  source "$VOKARI_AUDIO_DIR/env"
fi
# Without a display the window is drawn offscreen; close the program with Ctrl+C (a window close).
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}; fi
"$installed/bin/vokari" "$@"
