#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs all tests against a private audio server.
set -euo pipefail
cd "$(dirname "$0")/.."

# `timed LABEL COMMAND...` runs a command and notes how long it took, also when it fails; the list
# prints when the test command ends, so each step's share of the time shows in the CI log. Give it
# a command, not a shell function: a function called this way runs without set -e.
step_times=""
timed() {
  local label=$1 began=$SECONDS status=0
  shift
  "$@" || status=$?
  local took=$((SECONDS - began)) note=""
  if [ "$status" != 0 ]; then note=" (failed, exit $status)"; fi
  step_times+=$(printf '  %-24s %3d min %02d s%s' "$label" $((took / 60)) $((took % 60)) "$note")$'\n'
  echo "== $label: $((took / 60)) min $((took % 60)) s$note"
  return "$status"
}
print_times() {
  printf '\nTimes of the test command (%d min %02d s in all):\n%s' $((SECONDS / 60)) $((SECONDS % 60)) "$step_times"
}
trap print_times EXIT

if [ "${VOKARI_SKIP_DEPS:-0}" != 1 ]; then timed "dependencies" bash scripts/install-deps.sh; fi
build=${VOKARI_BUILD_DIR:-build/test}
jobs=$(nproc)

# The journey test's program: optimized and without sanitizers, as users get it, with the
# development switches that point it at the local fake services (build/journey). The journey is
# required; VOKARI_JOURNEY=0 leaves it out (then it skips) for a quick local run. It builds after
# the test build; VOKARI_JOURNEY_BESIDE=1 builds it beside the test build instead, with a share of
# the cores and at a lower priority, to take the cores that the test build's single-threaded
# stretches leave idle (not yet shown faster on two cores: a run with both at the same priority
# was slower). Either way both end before a test starts, so no build competes with the paced tests.
journey_pid=""
if [ "${VOKARI_JOURNEY:-1}" = 1 ] && [ "${VOKARI_JOURNEY_BESIDE:-0}" = 1 ]; then
  journey_jobs=$(( jobs / 4 > 1 ? jobs / 4 : 1 ))
  journey_log=$(mktemp /tmp/vokari-journey-build.XXXXXX)
  # In a process group of its own, so that a failed test build ends the journey build's compilers.
  journey_began=$(date +%s)
  VOKARI_JOURNEY_JOBS=$journey_jobs JOURNEY_LOG=$journey_log nice -n 10 setsid -w bash -c '
    status=0
    bash scripts/journey-build.sh >"$JOURNEY_LOG" 2>&1 || status=$?
    echo "$status $(date +%s)" >"$JOURNEY_LOG.status"' &
  journey_pid=$!
  trap 'kill -- -"$journey_pid" 2>/dev/null || true; print_times' EXIT
  jobs_beside=$(( jobs - journey_jobs + 1 ))
else
  jobs_beside=$jobs
fi

# The benchmarks are built and each runs once on a small input (label "bench"), so that a bench
# that no longer builds fails here; their figures come from a Release build (docs/benchmarks.md).
# The screen galleries are not tests: left out to keep the test run short on a small machine
# (VOKARI_BUILD_GALLERIES=ON brings them back).
# The test build treats warnings as errors (VOKARI_WERROR=OFF for a quick local run), and keeps
# its QML as byte code (the journey's program is compiled ahead of time, as users get it).
timed "test build: configure" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOKARI_SANITIZE="${VOKARI_SANITIZE-address,undefined}" -DVOKARI_TEST_SEAMS=ON -DVOKARI_WERROR="${VOKARI_WERROR:-ON}" \
  -DVOKARI_BUILD_BENCH="${VOKARI_BUILD_BENCH:-ON}" -DVOKARI_BUILD_GALLERIES="${VOKARI_BUILD_GALLERIES:-OFF}" \
  -DVOKARI_QML_BYTECODE_ONLY="${VOKARI_QML_BYTECODE_ONLY:-ON}"
timed "test build" cmake --build "$build" -j "$jobs_beside"
# The Windows test's cross build, here rather than inside the test run, where its compilers would
# take the cores from the paced tests.
if ctest --test-dir "$build" -N -R '^windows_cross$' | grep -q '^Total Tests: 1$'; then
  timed "Windows cross build" env VOKARI_WINDOWS_BUILD_ONLY=1 VOKARI_WINDOWS_JOBS="$jobs_beside" \
    bash scripts/test-windows.sh "$PWD/$build/windows"
fi

if [ -n "$journey_pid" ]; then
  # Still building on its share of the cores: stopped, it goes on with all of them (ninja keeps
  # what it finished).
  rest=0
  if [ ! -e "$journey_log.status" ]; then
    rest=1
    kill -INT -- -"$journey_pid" 2>/dev/null || true
  fi
  wait "$journey_pid" || true
  trap print_times EXIT
  cat "$journey_log"
  read -r status ended <"$journey_log.status" || { status=1 ended=$(date +%s); }
  took=$((ended - journey_began))
  rm -f "$journey_log" "$journey_log.status"
  if [ "$rest" = 1 ]; then
    step_times+=$(printf '  %-24s %3d min %02d s (stopped for the rest)' "journey build (beside)" $((took / 60)) $((took % 60)))$'\n'
    timed "journey build (the rest)" bash scripts/journey-build.sh
  else
    note=""
    if [ "$status" != 0 ]; then note=" (failed, exit $status)"; fi
    step_times+=$(printf '  %-24s %3d min %02d s%s' "journey build (beside)" $((took / 60)) $((took % 60)) "$note")$'\n'
    if [ "$status" != 0 ]; then
      echo "== journey build failed (exit $status)"
      exit "$status"
    fi
  fi
  export VOKARI_JOURNEY_REQUIRED=1
elif [ "${VOKARI_JOURNEY:-1}" = 1 ]; then
  timed "journey build" bash scripts/journey-build.sh
  export VOKARI_JOURNEY_REQUIRED=1
fi

export VOKARI_AUDIO_DIR=${VOKARI_AUDIO_DIR:-$(mktemp -d /tmp/vokari-audio.XXXXXX)}
trap 'bash scripts/stop-test-audio.sh; print_times' EXIT
bash scripts/start-test-audio.sh
# shellcheck disable=SC1091
source "$VOKARI_AUDIO_DIR/env"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Many tests spend their time waiting on real time (paced audio, the journeys, RTC meetings,
# time-outs), so twice as many tests as cores keep the cores busy (on two cores a third of the
# time of one test per core). Every test that plays or records shares the one test sound server:
# more than 16 at once starve it rather than finish sooner.
test_jobs=$(( jobs * 2 > 16 ? 16 : jobs * 2 ))
# The journeys run two at a time beside the rest (the lanes of test-resources.json).
timed "tests" ctest --test-dir "$build" --output-on-failure -j "$test_jobs" --timeout 600 \
  --resource-spec-file "$PWD/$build/test-resources.json"

# The clang fuzz build: libFuzzer with the libraries instrumented for coverage.
# VOKARI_FUZZ_BUILD=quick builds a few targets (those whose libraries clang compiles differently
# from g++: the providers' coroutines, the archive, and the settings reader, which links the
# application library and so every library under it; and the readers of the account service,
# its support image, the RTC installation file, the voice cloning services and the media hub,
# which need no more libraries than those) and runs them briefly; VOKARI_FUZZ_BUILD=1
# builds and runs every target for its full time. Off by default: a second compiler's build of the
# libraries does not fit the test command's time on a two-core machine.
fuzz=${VOKARI_FUZZ_BUILD:-0}
if [ "$fuzz" != 0 ] && command -v clang++-14 >/dev/null; then
  fuzz_build=${VOKARI_FUZZ_BUILD_DIR:-build/fuzz}
  # The quick run gives each target 5 s: it checks that the build works and the seeds pass.
  seconds_max=5
  if [ "$fuzz" = 1 ]; then seconds_max=""; fi
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOKARI_SANITIZE=address,undefined -DVOKARI_TEST_SEAMS=ON -DVOKARI_BUILD_UI=OFF -DVOKARI_BUILD_BENCH=OFF \
    -DVOKARI_FUZZ_SECONDS_MAX="$seconds_max"
  if [ "$fuzz" = 1 ]; then
    timed "fuzz build" cmake --build "$fuzz_build" -j "$jobs" --target fuzz_targets
    timed "fuzz tests" ctest --test-dir "$fuzz_build" --output-on-failure -j "$jobs" --timeout 600 -L fuzz
  else
    timed "fuzz build" cmake --build "$fuzz_build" -j "$jobs" --target fuzz_json_events relay_fuzz proxy_reply_fuzz \
      archive_reader_fuzz settings_fuzz account_reply_fuzz support_image_fuzz rtc_installation_fuzz \
      enrollment_reply_fuzz hub_wire_fuzz login_callback_fuzz process_rows_fuzz host_events_fuzz
    timed "fuzz tests" ctest --test-dir "$fuzz_build" --output-on-failure -j "$jobs" --timeout 600 -L fuzz \
      -R '^(fuzz_(qwen|gemini|openai)_events|relay_.*_fuzz|proxy_reply_fuzz|archive_reader_fuzz|settings_fuzz|account_reply_fuzz|support_image_fuzz|rtc_installation_fuzz|enrollment_reply_fuzz|hub_wire_fuzz|login_callback_fuzz|process_rows_fuzz|host_events_fuzz)$'
  fi
fi
