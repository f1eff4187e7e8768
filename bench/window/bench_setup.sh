# shellcheck shell=bash disable=SC2154
# Sourced by the window benches: the private sound server and the local services they run the
# program against. Set `work` (the bench's folder) and `services_program` before the calls.

# Empties the bench's folder at the end, unless VOKARI_BENCH_KEEP=1 keeps it for a look.
bench_cleanup() {
  if [ -n "${services:-}" ]; then kill "$services" 2>/dev/null; wait "$services" 2>/dev/null; fi
  bash scripts/stop-test-audio.sh >/dev/null 2>&1 || true
  if [ "${VOKARI_BENCH_KEEP:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}

# A sound server of the bench's own in its folder, its environment taken. False without one.
start_bench_audio() {
  export VOKARI_AUDIO_DIR="$work/audio"
  mkdir -p "$VOKARI_AUDIO_DIR"
  bash scripts/start-test-audio.sh >/dev/null 2>&1 || return 1
  # shellcheck disable=SC1091
  source "$VOKARI_AUDIO_DIR/env"
}

# Starts the local services in folder DIR (their output in DIR.out) and takes their environment;
# the process is services_pid. Captions come again every 30 audio messages of a session (a few
# seconds), for the long session.
start_services() {
  "$services_program" "$1" --captions-again 30 >"$1.out" 2>&1 &
  services_pid=$!
  local line=""
  for _ in $(seq 1 100); do
    line=$(grep -m1 '^VOKARI_LOCAL_SERVICES ' "$1.out" || true)
    if [ -n "$line" ] || ! kill -0 "$services_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  [ -n "$line" ] || return 1
  # shellcheck disable=SC1091
  source "$1/env"
}
