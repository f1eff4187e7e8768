#!/usr/bin/env bash
# Stops the daemon that start-test-audio.sh started, by its pid.
dir=${VOKARI_AUDIO_DIR:-/tmp/vokari-test-audio}
if [ -f "$dir/pid" ]; then
  pid=$(cat "$dir/pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/pid"
fi
