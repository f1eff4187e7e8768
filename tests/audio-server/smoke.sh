#!/usr/bin/env bash
# The private audio server has every virtual device, and a tone played to a sink comes back
# on its monitor.
set -euo pipefail
: "${PULSE_SERVER:?the test audio server is not running}"
sinks=$(pactl list short sinks | cut -f2)
sources=$(pactl list short sources | cut -f2)
for s in vb_cable_input hifi_cable_input headset_a headset_b test_mic_feed; do
  grep -qx "$s" <<<"$sinks" || { echo "missing sink $s"; exit 1; }
done
for s in vb_cable_output hifi_cable_output test_mic; do
  grep -qx "$s" <<<"$sources" || { echo "missing source $s"; exit 1; }
done
pactl list sinks | grep -q 'vokari.hardware_id = "VBAudioVACWDM"'
pactl list sinks | grep -q 'device.description = "CABLE Input (VB-Audio Virtual Cable)"'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 48000 -c 1 -b 16 "$tmp/tone.wav" synth 1.5 sine 440 vol 0.5
# Record the monitor while the tone plays; stop on a byte count, never on a fixed sleep.
( parec --raw --format=s16le --rate=48000 --channels=1 --device=headset_b.monitor | head -c 192000 > "$tmp/rec.raw" ) &
rec=$!
paplay --device=headset_b "$tmp/tone.wav"
paplay --device=headset_b "$tmp/tone.wav"
wait "$rec" || true  # parec ends on a broken pipe once head has its bytes
peak=$(sox -t raw -r 48000 -e signed -b 16 -c 1 "$tmp/rec.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
echo "peak=$peak"
awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' || { echo "tone not captured"; exit 1; }
echo "1 passed, 0 failed"
