#!/usr/bin/env bash
# Starts one private PulseAudio daemon with the virtual devices the tests use, and writes the
# environment that reaches it to $VOKARI_AUDIO_DIR/env (source it). Stop it with stop-test-audio.sh.
set -euo pipefail
dir=${VOKARI_AUDIO_DIR:-/tmp/vokari-test-audio}
rm -rf "$dir"
mkdir -p "$dir/runtime" "$dir/state"
chmod 700 "$dir/runtime"
export XDG_RUNTIME_DIR="$dir/runtime"
export PULSE_RUNTIME_PATH="$dir/runtime/pulse"
export PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/runtime/native"
export PULSE_CLIENTCONFIG="$dir/client.conf"
printf 'autospawn = no\n' > "$PULSE_CLIENTCONFIG"

pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disallow-module-loading=no \
  --log-target=file:"$dir/pulse.log" --log-level=notice \
  -L "module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
  >"$dir/pulse.out" 2>&1 &
echo $! > "$dir/pid"

for _ in $(seq 1 200); do
  if pactl info >/dev/null 2>&1; then break; fi
  if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
    echo "pulseaudio exited early:" >&2; cat "$dir/pulse.out" "$dir/pulse.log" >&2 || true; exit 1
  fi
  sleep 0.05
done
pactl info >/dev/null

# sink NAME DESCRIPTION EXTRA_PROPS
sink() {
  pactl load-module module-null-sink sink_name="$1" rate=48000 channels=2 \
    "sink_properties=\"device.description='$2' $3\"" >/dev/null
}
# source NAME MASTER DESCRIPTION EXTRA_PROPS
remap_source() {
  pactl load-module module-remap-source source_name="$1" master="$2" \
    "source_properties=\"device.description='$3' $4\"" >/dev/null
}

sink vb_cable_input "CABLE Input (VB-Audio Virtual Cable)" "device.form_factor=speaker vokari.hardware_id=VBAudioVACWDM"
remap_source vb_cable_output vb_cable_input.monitor "CABLE Output (VB-Audio Virtual Cable)" "device.form_factor=microphone vokari.hardware_id=VBAudioVACWDM"
sink hifi_cable_input "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" "device.form_factor=speaker vokari.hardware_id=VBAudioHFVAIO"
remap_source hifi_cable_output hifi_cable_input.monitor "Hi-Fi Cable Output (VB-Audio Hi-Fi Cable)" "device.form_factor=microphone vokari.hardware_id=VBAudioHFVAIO"
sink headset_a "Headset A" "device.form_factor=headset"
sink headset_b "Headset B" "device.form_factor=headset"
# The test microphone: tests play into its feed sink and the program captures the remapped source.
sink test_mic_feed "Test Microphone Feed" "device.form_factor=internal"
remap_source test_mic test_mic_feed.monitor "Test Microphone" "device.form_factor=microphone"
pactl set-default-sink headset_a
pactl set-default-source test_mic

# An idle null sink starts in long blocks: read one byte from each monitor so that every device
# is running before the first test.
pids=()
for m in vb_cable_input.monitor hifi_cable_input.monitor headset_a.monitor headset_b.monitor test_mic_feed.monitor vb_cable_output hifi_cable_output test_mic; do
  ( timeout 10 parec --raw --device="$m" 2>/dev/null | head -c 1 >/dev/null ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done

cat > "$dir/env" <<ENV
export XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$PULSE_RUNTIME_PATH"
export PULSE_STATE_PATH="$PULSE_STATE_PATH"
export PULSE_SERVER="$PULSE_SERVER"
export PULSE_CLIENTCONFIG="$PULSE_CLIENTCONFIG"
export VOKARI_TEST_AUDIO=1
ENV
echo "test audio server ready (pid $(cat "$dir/pid"))"
