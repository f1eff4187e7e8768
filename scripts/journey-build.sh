#!/usr/bin/env bash
# Builds the program for the journey test and scripts/run-local.sh in build/journey: optimized and
# without sanitizers as scripts/run.sh builds it, plus the development switches of
# cmake/journey/initial-cache.cmake, with the RTC bridge and the simulated RTC SDK of the managed
# meeting over RTC. Extra arguments are more targets to build. VOKARI_WERROR=ON treats warnings
# as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/journey
began=$(date +%s)
# One build of the folder at a time: a second scripts/run-local.sh, or a test command beside it,
# waits for the first one's.
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
# -U: an older journey build's cache still holds the local services' fixed ports and trust file;
# the program now learns them from the environment that each run of the local services writes.
cmake -S . -B "$build" -G Ninja -U VOKARI_DOUBAO_HOST -U VOKARI_GEMINI_HOST -U VOKARI_OPENAI_HOST \
  -U 'VOKARI_QWEN_*_HOST' -U VOKARI_DEV_TRUST_PEM -DVOKARI_WERROR="${VOKARI_WERROR:-OFF}" \
  -C cmake/journey/initial-cache.cmake >/dev/null
cmake --build "$build" -j "${VOKARI_JOURNEY_JOBS:-$(nproc)}" --target vokari vokari_audio_host_exe vokari_driver_setup_exe vokari_rtc_desktop vokari_rtc_sim "$@"
# The journey runs the program as users get it: installed, with the small programs and the cable
# package beside it (as scripts/run.sh installs it).
cmake --install "$build" --prefix "$build/installed" --component program >/dev/null
echo "journey build: $(( $(date +%s) - began )) s"
