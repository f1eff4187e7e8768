#!/usr/bin/env bash
# How long each keystroke of a history search holds the window's thread, with a history of 1,000
# and of 5,000 real meetings (VOKARI_BENCH_SEARCH_SESSIONS lists the sizes; the history from
# make_meeting_history.py, or VOKARI_BENCH_HISTORY_MAKER): for each size, the optimized program
# in a fresh profile with that history, signed in and set up by its journey agent against the
# local services, then search_keystrokes.py typing searches on its History screen. On DISPLAY
# when one is set, else on a display xvfb-run finds. A benchmark: it always exits 0.
#   bench/window/search_keystrokes.sh [PROGRAM]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.." || exit 0
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$here/$(basename "$0")" "$@"; fi
program=${1:-build/journey/apps/vokari/vokari}
build_dir=$(cd "$(dirname "$(dirname "$(dirname "$program")")")" && pwd)
services_program="$build_dir/bin/vokari-local-services"
if [ ! -x "$program" ] || [ ! -x "$services_program" ]; then
  echo "search keystrokes: no program or local services in $build_dir (scripts/journey-build.sh vokari_local_services)"
  exit 0
fi
work=$(mktemp -d /tmp/vokari-search-keys.XXXXXX)
services=""
pid=""
# shellcheck source=bench/window/bench_setup.sh
source "$here/bench_setup.sh"
# shellcheck disable=SC2317  # the exit trap calls it
finish() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  bench_cleanup
}
trap finish EXIT
start_bench_audio || { echo "search keystrokes: no sound server"; exit 0; }
start_services "$work/services" || { echo "search keystrokes: the local services did not start"; exit 0; }
services=$services_pid
export VOKARI_AUDIO_HOST="$build_dir/bin/vokari-audio-host"

for sessions in ${VOKARI_BENCH_SEARCH_SESSIONS:-1000 5000}; do
  home="$work/home-$sessions"
  mkdir -p "$home/.config/Vokari"
  python3 "${VOKARI_BENCH_HISTORY_MAKER:-$here/make_meeting_history.py}" "$home/.config/Vokari/sessions" "$sessions"
  export VOKARI_JOURNEY_SOCKET="$work/agent-$sessions.sock"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    QT_QPA_PLATFORM=xcb "$program" >"$work/program-$sessions.out" 2>&1 &
  pid=$!
  if ! python3 "$here/to_workspace.py" "$VOKARI_JOURNEY_SOCKET" >>"$work/program-$sessions.out" 2>&1; then
    echo "search keystrokes: no workspace with $sessions sessions"
  else
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    echo "search keystrokes: $sessions saved sessions, load $(cut -d' ' -f1-3 /proc/loadavg)"
    (cd "$here" && python3 search_keystrokes.py "$VOKARI_JOURNEY_SOCKET" "$window" "${VOKARI_BENCH_RUNS:-3}" \
      "${VOKARI_BENCH_SECONDS_PER_KEY:-0.6}") | sed "s/^search_keystroke_hold_ms /search_keystroke_hold_ms sessions=$sessions /"
    echo "search keystrokes: resident MB with $sessions sessions: $(awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
done
exit 0
