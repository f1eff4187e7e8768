#!/usr/bin/env bash
# The engine thread's instructions per second of a two-direction session, counted by callgrind over
# the engine bench's measured window only (repeatable on a busy machine, unlike CPU time).
# Usage: engine_instructions.sh <vokari_bench_engine> [service 0 Qwen | 1 OpenAI | 2 Doubao] [out dir]
set -euo pipefail
bench=$1
service=${2:-0}
out=${3:-$(mktemp -d)}
mkdir -p "$out"
log="$out/run.log"
valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg.%p" \
  "$bench" --benchmark_filter="BM_EngineCpuPerAudioSecond/service:$service/loaded:0" >"$log" 2>&1 &
pid=$!
wait_for() {
  until grep -q "$1" "$log"; do
    kill -0 "$pid" 2>/dev/null || { echo "the bench ended early: $log" >&2; exit 1; }
    sleep 0.05
  done
}
wait_for "VOKARI_BENCH window=begin"
began=$(date +%s.%N)
callgrind_control -z "$pid" >/dev/null 2>&1
wait_for "VOKARI_BENCH window=end"
ended=$(date +%s.%N)
callgrind_control -d "$pid" >/dev/null 2>&1
wait "$pid"
# The engine thread is the one named by the bench; its dump is the one whose summary is largest
# among the window's dumps once setup is excluded, so it is picked by its functions instead.
engine=""
for f in "$out"/cg."$pid".1-*; do
  if grep -q "fn=.*drive_loop" "$f"; then engine=$f; fi
done
[ -n "$engine" ] || { echo "no dump holds the engine thread" >&2; exit 1; }
ir=$(awk '/^summary:/ {print $2}' "$engine")
seconds=$(echo "$ended - $began" | bc -l)
grep "^BM_EngineCpu" "$log" | head -1
printf 'engine thread: %s instructions in %.1f s of window = %.1f M instructions per second (%s)\n' \
  "$ir" "$seconds" "$(echo "$ir / $seconds / 1000000" | bc -l)" "$engine"
