#!/usr/bin/env bash
# One long two-direction session of the optimized program against the local services, for the
# question whether its cost stays flat: a private sound server, the local services with captions
# all the while, a fresh profile that the journey agent signs in and sets up, then a session with
# a tone played into every device it records, the whole program's share of a core and its
# resident memory read every minute (the session run of window_bench.sh), and at the end a
# summary of the series: CPU first, last, lowest, highest and median, the resident memory at
# minutes 1, 10, 30 and the last, and the slope of each over the session (least squares, a
# minute's change per hour). A benchmark: it always exits 0.
#   bench/window/long_session.sh [MINUTES] [PROGRAM [PROGRAM ARGUMENTS...]]
# MINUTES is 60 unless said; PROGRAM the program of scripts/journey-build.sh (built with
# `journey-build.sh vokari_local_services`). It runs on DISPLAY when one is set, else on a display
# xvfb-run finds. VOKARI_BENCH_HISTORY_SESSIONS=N puts a generated history of N sessions into the
# profile first (0 unless said), VOKARI_BENCH_HISTORY_MAKER names the script that writes it
# (make_history.py unless said); VOKARI_BENCH_KEEP=1 keeps the work folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.." || exit 0
minutes=${1:-60}
shift || true
program=${1:-build/journey/apps/vokari/vokari}
shift || true
if [ ! -x "$program" ]; then
  echo "long session: no program at $program (build it with scripts/journey-build.sh vokari_local_services)"
  exit 0
fi
build_dir=$(cd "$(dirname "$(dirname "$(dirname "$program")")")" && pwd)
services_program="$build_dir/bin/vokari-local-services"
if [ ! -x "$services_program" ]; then
  echo "long session: no local services at $services_program"
  exit 0
fi

work=$(mktemp -d /tmp/vokari-long-session.XXXXXX)
services=""
# shellcheck source=bench/window/bench_setup.sh
source "$here/bench_setup.sh"
trap bench_cleanup EXIT
start_bench_audio || { echo "long session: no sound server"; exit 0; }
start_services "$work/services" || { echo "long session: the local services did not start"; exit 0; }
services=$services_pid
export VOKARI_AUDIO_HOST="$build_dir/bin/vokari-audio-host"

mkdir -p "$work/home-s1/.config/Vokari"
history_sessions=${VOKARI_BENCH_HISTORY_SESSIONS:-0}
if [ "$history_sessions" -gt 0 ]; then
  python3 "${VOKARI_BENCH_HISTORY_MAKER:-$here/make_history.py}" "$work/home-s1/.config/Vokari/sessions" "$history_sessions"
fi

echo "long session: $minutes min, $history_sessions saved sessions, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
run=(bash "$here/window_bench.sh" --session-run s1 "$program" "$minutes" "$@")
if [ -n "${DISPLAY:-}" ]; then
  VOKARI_BENCH_WORK="$work" "${run[@]}" >"$work/rss" 2>"$work/minutes"
else
  VOKARI_BENCH_WORK="$work" xvfb-run -a -s "-screen 0 1600x1000x24" "${run[@]}" >"$work/rss" 2>"$work/minutes"
fi
cat "$work/minutes"
echo "long session: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"

sed -n 's/^session minute \([0-9]*\): cpu_percent=\([0-9.]*\) rss_mb=\([0-9.]*\).*/\1 \2 \3/p' "$work/minutes" >"$work/series"
if [ ! -s "$work/series" ]; then echo "long session: no minute measured"; exit 0; fi
# "<minute> <cpu %> <rss MB>" a line, in order; the CPU figures sorted beside them for the median.
sort -n -k2 "$work/series" | awk '{print $2}' >"$work/cpu-sorted"
awk '
  NR == FNR { sorted[NR] = $1; n = NR; next }
  { k++; m[k] = $1; c[k] = $2; r[k] = $3 }
  function slope(y,   i, sx, sy, sxx, sxy) {
    if (k < 2) return 0
    for (i = 1; i <= k; i++) { sx += m[i]; sy += y[i]; sxx += m[i] * m[i]; sxy += m[i] * y[i] }
    return (k * sxy - sx * sy) / (k * sxx - sx * sx)
  }
  function rss_at(minute,   i) { for (i = 1; i <= k; i++) if (m[i] == minute) return r[i]; return "n/a" }
  END {
    median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    printf "long_session_cpu_percent first=%.2f last=%.2f min=%.2f max=%.2f median=%.2f slope_per_hour=%+.2f goal_percent=3 over %d min\n", \
      c[1], c[k], sorted[1], sorted[n], median, 60 * slope(c), k
    printf "long_session_rss_mb minute_1=%s minute_10=%s minute_30=%s minute_%d=%s slope_mb_per_hour=%+.1f\n", \
      rss_at(1), rss_at(10), rss_at(30), m[k], r[k], 60 * slope(r)
  }' "$work/cpu-sorted" "$work/series"
exit 0
