#!/usr/bin/env bash
# The program's window at its cold start and at rest, under Xvfb with a private sound server and
# a fresh profile: the time from the start of the process to its first painted frame, then, once
# the journey agent has signed in by SMS against the local services and finished the setup
# wizard, its resident memory with the workspace open (with the renderer the program picks: Qt
# Quick's software renderer where no GPU draws; QSG_RHI_BACKEND=opengl measures GL) and its CPU
# over a minute with no session, with the eight threads that cost most over that minute, and
# for each start how long each start-up step took and what holds the resident memory; then the
# same profile started again, whose first frame no longer waits for the shaders to compile, and
# that profile once more with a generated history of 1,000 sessions (VOKARI_BENCH_HISTORY_SESSIONS;
# 0 leaves it out; VOKARI_BENCH_HISTORY_MAKER names the script that writes it, make_history.py unless
# said, make_meeting_history.py for real meetings), whose first frame must not wait for the history
# either; then, in that profile
# with its history, a two-direction session against the local services of
# VOKARI_BENCH_SESSION_MINUTES minutes (20 unless said; 0 leaves it out), captions coming all the
# while and a tone played into every device it records, with the CPU of each minute and the
# resident memory; VOKARI_BENCH_SESSION_RUNS such sessions run side by side (1 unless said), each
# in its own copy of the profile, and the figures are their median. The resident memory of a
# session is read every 5 s, and its figure is the highest reading. The sessions run in the
# profile's interface language, or in VOKARI_BENCH_UI_LANGUAGE (zh or en): the Chinese
# interface maps more of the CJK fonts. Each
# figure is printed beside its goal; it always exits 0 (a benchmark, never a test). Median of three
# starts unless VOKARI_BENCH_RUNS says otherwise.
#   bench/window/window_bench.sh [PROGRAM] [PROGRAM ARGUMENTS...]
# PROGRAM defaults to the program of scripts/journey-build.sh (optimized, with the agent), whose
# build folder also holds the local services (`journey-build.sh vokari_local_services`). Without
# them the window stays on the landing screen, and the figures say so; VOKARI_BENCH_SCREEN=landing
# leaves them out to measure the landing screen at rest, its demo playing.
set -uo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/../.."
ticks=$(getconf CLK_TCK)
idle_seconds=${VOKARI_BENCH_IDLE_SECONDS:-60}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
# "<thread id> <name>\t<ticks>\t<wake-ups>" for each live thread of the process (a name may hold
# spaces): a wake-up is a voluntary switch, the thread giving up its core to wait.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do
    sed -n 's/^\([0-9]*\) (\(.*\)) [A-Za-z] \(.*\)$/\1 \2\t\3/p' "$task/stat" 2>/dev/null |
      awk -F'\t' -v w="$(awk '/^voluntary_ctxt_switches:/ {print $2}' "$task/status" 2>/dev/null)" \
        '{split($2, f, " "); print $1 "\t" f[11] + f[12] "\t" (w == "" ? 0 : w)}'
  done
}

# One start in a fresh profile, on the display xvfb-run gives: "<first frame ms> <rss MB> <idle
# cpu %>".
one_run() {
  local work=$VOKARI_BENCH_WORK
  local run=$1 home="$work/home-$1" out="$work/out-$1" program=$2
  shift 2
  mkdir -p "$home"
  if [ -n "${VOKARI_SERVER_URL:-}" ]; then export VOKARI_JOURNEY_SOCKET="$work/agent-$RANDOM.sock"; fi
  local began
  began=$(date +%s%3N)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>&1 &
  local pid=$!
  local painted=""
  for _ in $(seq 1 300); do
    painted=$(sed -n 's/^VOKARI_WINDOW_PAINTED unix_ms=\([0-9]*\).*/\1/p' "$out" | head -1)
    if [ -n "$painted" ] || ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$painted" ]; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    echo "n/a n/a n/a"
    return
  fi
  local screen=landing
  if [ -n "${VOKARI_JOURNEY_SOCKET:-}" ] && python3 "$(dirname "$self")/to_workspace.py" "$VOKARI_JOURNEY_SOCKET" >>"$out" 2>&1; then
    screen=workspace
  fi
  # Let the start-up work (device lists, the account's first look) settle before the rest.
  sleep 5
  local rss_kb
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  memory_holders "$pid" "$program" >"$work/holders-$run"
  sed -n 's/^VOKARI_STARTUP_STEPS //p' "$out" | head -1 >"$work/steps-$run"
  sed -n 's/^VOKARI_RENDERER //p' "$out" | head -1 >"$work/renderer-$run"
  local before after
  before=$(cpu_ticks "$pid")
  thread_ticks "$pid" >"$work/threads-before-$run"
  sleep "$idle_seconds"
  after=$(cpu_ticks "$pid")
  thread_ticks "$pid" >"$work/threads-after-$run"
  # The threads that cost most at rest, for the reader of the figures (standard error).
  awk -F'\t' -v t="$ticks" -v s="$idle_seconds" 'NR == FNR {b[$1] = $2; v[$1] = $3; next}
    {d = $2 - b[$1]; if (d > 0) printf "  %6.2f%%  %6.0f wake-ups/s  thread %s\n", 100 * d / t / s, ($3 - v[$1]) / s, $1}' \
    "$work/threads-before-$run" "$work/threads-after-$run" | sort -rn | head -8 >&2
  # Every thread that woke at rest, however little it cost: nothing should wake but what the
  # screen animates.
  awk -F'\t' -v s="$idle_seconds" 'NR == FNR {v[$1] = $3; next}
    {w = ($3 - v[$1]) / s; if (w > 0) printf "  %8.1f wake-ups/s at rest  thread %s\n", w, $1}' \
    "$work/threads-before-$run" "$work/threads-after-$run" | sort -rn >&2
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v p="$painted" -v b="$began" -v r="$rss_kb" -v c0="$before" -v c1="$after" -v t="$ticks" -v s="$idle_seconds" \
    'BEGIN {printf "%d %.1f %.2f", p - b, r / 1024, 100 * (c1 - c0) / t / s}'
  echo " $screen"
}

# The same profile started again: the shaders the first start compiled are in its cache now, as on
# every start after a user's first. Prints the time to the first painted frame.
again_run() {
  local home="$VOKARI_BENCH_WORK/home-$1" out="$VOKARI_BENCH_WORK/again-$1" program=$2
  shift 2
  local began painted=""
  began=$(date +%s%3N)
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>&1 &
  local pid=$!
  for _ in $(seq 1 300); do
    painted=$(sed -n 's/^VOKARI_WINDOW_PAINTED unix_ms=\([0-9]*\).*/\1/p' "$out" | head -1)
    if [ -n "$painted" ] || ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -n "$painted" ]; then echo $((painted - began)); else echo n/a; fi
}

# A tone for the devices a session records: 1 s at 440 Hz, then 0.5 s of quiet, over and over.
play_tone() {
  python3 -c '
import math, struct, sys
rate = 48000
tone = b"".join(struct.pack("<hh", v, v) for v in (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(rate)))
quiet = bytes(4 * rate // 2)
while True:
    sys.stdout.buffer.write(tone + quiet)
' 2>/dev/null | pacat --playback --device="$1" --format=s16le --rate=48000 --channels=2 --raw 2>/dev/null
}

# Whether something plays into the sink already (another session's tone, when sessions run side
# by side on one sound server): one tone a sink is enough.
sink_busy() {
  local index
  index=$(pactl list short sinks 2>/dev/null | awk -v n="$1" '$2 == n {print $1}')
  [ -n "$index" ] && pactl list short sink-inputs 2>/dev/null | awk -v i="$index" '$2 == i {found = 1} END {exit !found}'
}

# The sink that feeds a source the program records: a monitor's own sink, or the sink a remapped
# source reads.
feeding_sink() {
  case "$1" in
    *.monitor) echo "${1%.monitor}" ;;
    test_mic) echo test_mic_feed ;;
    vb_cable_output) echo vb_cable_input ;;
    hifi_cable_output) echo hifi_cable_input ;;
  esac
}

# A session in profile TAG (a copy of profile 1: signed in, set up, with its history): "<rss MB at
# the end>", with one line per minute on standard error.
session_run() {
  local tag=$1 program=$2 minutes=$3
  local home="$VOKARI_BENCH_WORK/home-$tag" out="$VOKARI_BENCH_WORK/session-$tag.out"
  local threads="$VOKARI_BENCH_WORK/session-threads-$tag"
  shift 3
  export VOKARI_JOURNEY_SOCKET="$VOKARI_BENCH_WORK/agent-$tag.sock"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>&1 &
  local pid=$!
  local tones=()
  finish() {
    for t in "${tones[@]}"; do kill -- -"$t" 2>/dev/null || kill "$t" 2>/dev/null; done
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  }
  if ! python3 "$(dirname "$self")/to_workspace.py" "$VOKARI_JOURNEY_SOCKET" >>"$out" 2>&1; then
    echo "session: no workspace" >&2; finish; echo n/a; return
  fi
  # The tone starts on the microphone first: a session waits for speech before it has captions.
  if ! sink_busy test_mic_feed; then
    set -m
    play_tone test_mic_feed & tones+=($!)
    set +m
  fi
  if ! python3 "$(dirname "$self")/to_workspace.py" "$VOKARI_JOURNEY_SOCKET" --start-session >>"$out" 2>&1; then
    echo "session: no captions ($(tail -1 "$out"))" >&2; finish; echo n/a; return
  fi
  # Every other device the program records from gets the tone too (the listen side).
  local source sink
  for source in $(pactl list source-outputs 2>/dev/null | sed -n 's/^\s*Source: //p' | sort -u); do
    source=$(pactl list short sources | awk -v i="$source" '$1 == i {print $2}')
    sink=$(feeding_sink "$source")
    if [ -n "$sink" ] && [ "$sink" != test_mic_feed ] && ! sink_busy "$sink"; then
      set -m
      play_tone "$sink" & tones+=($!)
      set +m
    fi
  done
  # The resident memory is read every 5 s from the session's start, as a user watching it would
  # see it: its highest reading is the session's figure, with what held it at that moment.
  local m s began_ms span before after rss_kb now_kb top_kb=0 top_minute=0 top_holders=""
  take_rss() {
    now_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$now_kb" ] || return 1
    rss_kb=$now_kb
    if [ "$now_kb" -gt "$top_kb" ]; then
      top_kb=$now_kb
      top_minute=$m
      top_holders=$(memory_holders "$pid" "$program")
    fi
  }
  m=0
  take_rss
  for m in $(seq 1 "$minutes"); do
    began_ms=$(date +%s%3N)
    before=$(cpu_ticks "$pid")
    thread_ticks "$pid" >"$threads-before"
    for s in $(seq 1 12); do
      sleep 5
      take_rss || break
    done
    after=$(cpu_ticks "$pid")
    thread_ticks "$pid" >"$threads-after"
    if [ -z "$after" ]; then echo "session: the program ended in minute $m" >&2; break; fi
    # The readings take a little time of their own: the minute is as long as the clock says.
    span=$(( $(date +%s%3N) - began_ms ))
    awk -v m="$m" -v c0="$before" -v c1="$after" -v t="$ticks" -v ms="$span" -v r="$rss_kb" -v top="$top_kb" \
      'BEGIN {printf "session minute %d: cpu_percent=%.2f rss_mb=%.1f rss_mb_top=%.1f\n", m, 100 * (c1 - c0) / t / (ms / 1000), r / 1024, top / 1024}' >&2
  done
  # The threads that cost most in the last minute.
  awk -F'\t' -v t="$ticks" -v ms="${span:-60000}" 'NR == FNR {b[$1] = $2; v[$1] = $3; next}
    {d = $2 - b[$1]; if (d > 0) printf "  %6.2f%%  %6.0f wake-ups/s  thread %s\n", 100 * d / t / (ms / 1000), ($3 - v[$1]) / (ms / 1000), $1}' \
    "$threads-before" "$threads-after" | sort -rn | head -8 >&2
  awk -F'\t' -v ms="${span:-60000}" 'NR == FNR {v[$1] = $3; next} $1 in v {w += $3 - v[$1]}
    END {printf "  all threads: %.0f wake-ups/s\n", w / (ms / 1000)}' "$threads-before" "$threads-after" >&2
  echo "session: resident MB by holder at the end: $(memory_holders "$pid" "$program")" >&2
  echo "session: resident MB by holder at the highest reading (minute $top_minute): $top_holders" >&2
  finish
  awk -v r="${rss_kb:-0}" -v top="$top_kb" 'BEGIN {printf "%.1f %.1f\n", r / 1024, top / 1024}'
}

# What holds the resident memory, in MB by kind of mapping: the program's own memory (heap, thread
# stacks, the GL driver's buffers and compiled shaders), the GL driver's code (the software
# rasterizer and the LLVM it compiles shaders with: file pages shared with every other GL
# program), Qt's libraries and plugins, the other libraries, the program's image and the fonts.
memory_holders() {
  awk -v program="$2" '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      if (name == "" || name ~ /^\[/ || name ~ /^\/memfd:/ || name ~ /^\/SYSV/ || name ~ /^\/dev\//) kind = "own"
      else if (name ~ /libLLVM|\/dri\/|libgallium|libGLX|libGL\.|libEGL|libglapi|libGLdispatch|libdrm/) kind = "gl_driver"
      else if (name ~ /libQt6|\/qt6\//) kind = "qt"
      else if (name ~ /\/fonts\//) kind = "fonts"
      else if (index(name, program) || name ~ /\/vokari$/) kind = "program"
      else kind = "other_libs"
      next
    }
    /^Rss:/ { kb[kind] += $2 }
    END {
      printf "own=%.1f gl_driver=%.1f qt=%.1f other_libs=%.1f program=%.1f fonts=%.1f", \
        kb["own"] / 1024, kb["gl_driver"] / 1024, kb["qt"] / 1024, kb["other_libs"] / 1024, kb["program"] / 1024, kb["fonts"] / 1024
    }' "/proc/$1/smaps" 2>/dev/null
}
if [ "${1:-}" = "--one-run" ]; then
  shift
  one_run "$@"
  exit 0
fi
if [ "${1:-}" = "--session-run" ]; then
  shift
  session_run "$@"
  exit 0
fi
if [ "${1:-}" = "--again-run" ]; then
  shift
  again_run "$@"
  exit 0
fi

program=${1:-build/journey/apps/vokari/vokari}
shift || true
runs=${VOKARI_BENCH_RUNS:-3}
if [ ! -x "$program" ]; then
  echo "window bench: no program at $program (build it with scripts/journey-build.sh)"
  exit 0
fi

work=$(mktemp -d /tmp/vokari-window-bench.XXXXXX)
# shellcheck source=bench/window/bench_setup.sh
source "$(dirname "$self")/bench_setup.sh"
cleanup() {
  for f in "$work"/services-s*.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  bench_cleanup
}
trap cleanup EXIT
start_bench_audio || { echo "window bench: no sound server"; exit 0; }

# The local account and translation services, as scripts/run-local.sh starts them.
build_dir=$(dirname "$(dirname "$(dirname "$program")")")
# VOKARI_BENCH_SERVICES names other local services (another build's, to measure an older program).
services=""
services_program=${VOKARI_BENCH_SERVICES:-$build_dir/bin/vokari-local-services}
if [ "${VOKARI_BENCH_SCREEN:-}" != landing ] && [ -x "$services_program" ]; then
  start_services "$work/services"
  started=$?
  services=$services_pid
  if [ "$started" = 0 ]; then
    case "$build_dir" in
      /*) export VOKARI_AUDIO_HOST="$build_dir/bin/vokari-audio-host" ;;
      *) export VOKARI_AUDIO_HOST="$PWD/$build_dir/bin/vokari-audio-host" ;;
    esac
  fi
fi

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "n/a"}'; }

results=()
for n in $(seq 1 "$runs"); do
  line=$(VOKARI_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$self" --one-run "$n" "$program" "$@")
  echo "run $n: first_frame_ms rss_mb idle_cpu_percent screen = $line"
  if [ -s "$work/steps-$n" ]; then echo "run $n: start-up steps after main(): $(cat "$work/steps-$n")"; fi
  if [ -s "$work/holders-$n" ]; then echo "run $n: resident MB by holder: $(cat "$work/holders-$n")"; fi
  if [ -s "$work/renderer-$n" ]; then echo "run $n: renderer: $(cat "$work/renderer-$n")"; fi
  again=$(VOKARI_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$self" --again-run "$n" "$program" "$@")
  echo "run $n: first_frame_ms of a later start in the same profile = $again"
  results+=("$line $again")
done
# The first profile again, now with a long history in its data folder: the first frame must not
# wait for it.
history_sessions=${VOKARI_BENCH_HISTORY_SESSIONS:-1000}
history_first=()
if [ "$history_sessions" -gt 0 ] && [ -d "$work/home-1" ]; then
  python3 "${VOKARI_BENCH_HISTORY_MAKER:-$(dirname "$self")/make_history.py}" "$work/home-1/.config/Vokari/sessions" "$history_sessions"
  for n in $(seq 1 "$runs"); do
    history_first+=("$(VOKARI_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$self" --again-run 1 "$program" "$@")")
    echo "history run $n: first_frame_ms with $history_sessions saved sessions = ${history_first[-1]}"
  done
fi
# Long two-direction sessions in copies of the first profile, its history in place: as many as
# VOKARI_BENCH_SESSION_RUNS (1 unless said) side by side on one sound server, each signed in on
# local services of its own, which hold one running session an account (pin the script with
# taskset to keep them off other work).
session_minutes=${VOKARI_BENCH_SESSION_MINUTES:-20}
session_runs=${VOKARI_BENCH_SESSION_RUNS:-1}
session_tags=()
session_language=${VOKARI_BENCH_UI_LANGUAGE:-}
if [ "$session_minutes" -gt 0 ] && [ -d "$work/home-1" ] && [ -n "${VOKARI_SERVER_URL:-}" ]; then
  session_pids=()
  for n in $(seq 1 "$session_runs"); do
    cp -a "$work/home-1" "$work/home-s$n"
    # The copy signs in again, on its own services: the sign-in it holds is the first services'.
    rm -f "$work/home-s$n"/.config/Vokari/auth-*
    if [ -n "$session_language" ]; then
      sed -i "s/^ui_language = .*/ui_language = \"$session_language\"/" "$work/home-s$n/.config/Vokari/settings.toml"
    fi
    session_tags+=("s$n")
    (
      start_services "$work/services-s$n" || { echo "session: no local services" >&2; exit 0; }
      echo "$services_pid" >"$work/services-s$n.pid"
      VOKARI_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1600x1000x24" bash "$self" --session-run "s$n" "$program" "$session_minutes" "$@"
      kill "$services_pid" 2>/dev/null
    ) >"$work/session-rss-s$n" 2>"$work/session-minutes-s$n" &
    session_pids+=($!)
  done
  wait "${session_pids[@]}"
  for tag in "${session_tags[@]}"; do sed "s/^/$tag: /" "$work/session-minutes-$tag"; done
fi
first=$(printf '%s\n' "${results[@]}" | awk '{print $1}' | grep -v n/a | median)
rss=$(printf '%s\n' "${results[@]}" | awk '{print $2}' | grep -v n/a | median)
idle=$(printf '%s\n' "${results[@]}" | awk '{print $3}' | grep -v n/a | median)
again=$(printf '%s\n' "${results[@]}" | awk '{print $5}' | grep -v n/a | median)
echo "window_first_frame_ms=$first goal_ms=400 (a first start in a fresh profile, median of $runs)"
echo "window_first_frame_again_ms=$again goal_ms=400 (a later start, the first start's caches kept, median of $runs)"
if [ "${#history_first[@]}" -gt 0 ]; then
  history_median=$(printf '%s\n' "${history_first[@]}" | grep -v n/a | median)
  echo "window_first_frame_history_ms=$history_median goal_ms=400 (a later start with $history_sessions saved sessions, median of $runs)"
fi
shown=$(printf '%s\n' "${results[@]}" | awk '{print $4}' | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
echo "window_rss_mb=$rss goal_mb=150 on the ${shown:-n/a} (median of $runs)"
echo "window_idle_cpu_percent=$idle goal_percent=1 over ${idle_seconds} s on the ${shown:-n/a} (median of $runs)"
# Each session's figures, then the median of the sessions beside the goals.
session_lines=()
for tag in "${session_tags[@]}"; do
  minutes_cpu=$(sed -n 's/^session minute [0-9]*: cpu_percent=\([0-9.]*\).*/\1/p' "$work/session-minutes-$tag")
  [ -n "$minutes_cpu" ] || continue
  whole=$(echo "$minutes_cpu" | awk '{s += $1} END {printf "%.2f", s / NR}')
  spread=$(echo "$minutes_cpu" | sort -n | awk '{v[NR] = $1} END {printf "%.2f-%.2f", v[1], v[NR]}')
  n=$(echo "$minutes_cpu" | wc -l)
  first_fifth=$(echo "$minutes_cpu" | awk -v n="$n" 'NR <= (n + 4) / 5 {s += $1; k++} END {printf "%.2f", s / k}')
  last_fifth=$(echo "$minutes_cpu" | awk -v n="$n" 'NR > n - (n + 4) / 5 {s += $1; k++} END {printf "%.2f", s / k}')
  read -r rss_end rss_top < <(tail -1 "$work/session-rss-$tag")
  echo "session $tag: cpu_percent=$whole over $n min (per minute $spread; first fifth $first_fifth, last fifth $last_fifth) rss_mb_end=$rss_end rss_mb_top=$rss_top"
  session_lines+=("$whole $first_fifth $last_fifth $rss_end $rss_top $n")
done
if [ "${#session_lines[@]}" -gt 0 ]; then
  k=${#session_lines[@]}
  col() { printf '%s\n' "${session_lines[@]}" | awk -v c="$1" '{print $c}' | median; }
  echo "window_session_cpu_percent=$(col 1) goal_percent=5 (two-direction sessions of $(col 6) min, median of $k; first fifth $(col 2), last fifth $(col 3): flat when these agree)"
  shown_language=$(sed -n 's/^ui_language = "\(.*\)"$/\1/p' "$work/home-${session_tags[0]}/.config/Vokari/settings.toml" 2>/dev/null)
  echo "window_session_rss_mb=$(col 5) goal_mb=120 the highest reading over the session (every 5 s), $(col 4) at its end, with $history_sessions saved sessions, in the ${shown_language:-n/a} interface (MB of 2^20 bytes, median of $k)"
fi
exit 0
