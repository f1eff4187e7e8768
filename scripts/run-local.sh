#!/usr/bin/env bash
# Runs the whole program by hand without the product's cloud: builds the development program of
# build/journey (scripts/journey-build.sh: optimized, with the development switches that let it
# take local services from its environment) and the local fake services, starts them on free ports
# with a test CA of their own, then the program against them. Several runs work side by side.
# Sign in by SMS with any phone number and the code 123456; every translation service takes any
# key, and the voice pages create Qwen voices and train the Doubao slots S_local01 and S_local02
# with any key, or a postpaid Doubao voice under any custom name (made by its first training, as
# the real service makes one; its first use then asks to confirm the charge). VOKARI_LOCAL_RTC=1
# runs the product's meetings and venues on Doubao and Qwen over
# RTC (a local RTC node and media hub, the simulated RTC SDK) instead of the relay; with it,
# VOKARI_LOCAL_RTC_REFUSE=CODE has the node refuse every meeting creation with HTTP 503 and that
# code (NODE_DRAINING, NODE_CAPACITY), VOKARI_LOCAL_RTC_SESSION_LIMIT=S has the service end every
# run with its error SESSION_LIMIT S seconds after the run's creation, and VOKARI_LOCAL_RTC_RECONNECT=S
# holds the program's RTC connections of every run re-connecting for 3 s, S seconds after the run's
# creation, and VOKARI_LOCAL_RTC_FAULT=S faults the program's RTC connection of each run's first
# channel S seconds after the run's creation, and VOKARI_LOCAL_RTC_STALL=S has the simulated SDK hold
# what each connection receives S seconds after it joined and hand it over at once (the bridge's
# dropped_blocks lines). The node's runs (each with its venue session id, target languages and
# voice) and the voice of each Doubao and each Qwen session are listed when the program ends.
# VOKARI_LOCAL_CLIENT_UPDATE=optional (or required) has the account service announce a newer
# client, which the program offers in its update dialog (or requires before any translation).
# The services' own refusals, with or without RTC: VOKARI_LOCAL_REFUSE_KEYS=1 has the four
# translation services and the voice pages refuse every key of the user's own, each as the service
# refuses a wrong key; VOKARI_LOCAL_REJECT_ENROLLMENT=1 turns down every voice creation and
# training; VOKARI_LOCAL_ACCOUNT_PORT=N keeps the account service on port N, so that the sign-in
# one run stored is restored at the next run's start; with it VOKARI_LOCAL_REJECT_REFRESH=1 refuses
# that stored sign-in (every refresh token) as the service refuses a revoked or expired one.
# VOKARI_LOCAL_ACCOUNT_FAULT=refuse has the account service refuse every connection from the
# program's start, =500 answer every request with HTTP 500; VOKARI_LOCAL_ACCOUNT_FAULT_SECONDS=S
# has it answer again S seconds after the services started (else never).
# VOKARI_LOCAL_QWEN_REFERENCE=1 has the user's own Qwen key reach a stand-in written only from
# Qwen's public reference instead of the fake that follows the program's own wording.
# VOKARI_LOCAL_BALANCE=YUAN starts the account's wallet at that balance (e.g. 0.3) instead of ¥5;
# below the ¥0.6 a start holds (one minute at ¥0.6 a minute) the start button and the venue page
# ask to top up first.
# Release builds (scripts/run.sh) still accept only the official services.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VOKARI_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
bash scripts/journey-build.sh vokari_local_services
build=build/journey
# Without a sound server, a private one with the virtual cable devices, as scripts/run.sh does.
# A folder of its own unless one is given: the start script empties the folder it is given.
if ! pactl info >/dev/null 2>&1; then
  if [ -z "${VOKARI_AUDIO_DIR:-}" ]; then
    VOKARI_AUDIO_DIR=$(mktemp -d /tmp/vokari-run-audio.XXXXXX)
    audio_made=1
  fi
  export VOKARI_AUDIO_DIR
  bash scripts/start-test-audio.sh
  # shellcheck disable=SC1091
  source "$VOKARI_AUDIO_DIR/env"
  audio_started=1
fi
# This run's folder: the services' CA and the environment that points the program at them.
run_dir=$(mktemp -d /tmp/vokari-local-services.XXXXXX)
services_args=("$run_dir")
if [ -n "${VOKARI_LOCAL_CLIENT_UPDATE:-}" ]; then services_args+=(--client-update "$VOKARI_LOCAL_CLIENT_UPDATE"); fi
if [ "${VOKARI_LOCAL_RTC:-0}" = 1 ]; then
  services_args+=(--rtc)
  if [ -n "${VOKARI_LOCAL_RTC_REFUSE:-}" ]; then services_args+=(--rtc-refuse "$VOKARI_LOCAL_RTC_REFUSE"); fi
  if [ -n "${VOKARI_LOCAL_RTC_SESSION_LIMIT:-}" ]; then
    services_args+=(--rtc-session-limit "$VOKARI_LOCAL_RTC_SESSION_LIMIT")
  fi
  if [ -n "${VOKARI_LOCAL_RTC_RECONNECT:-}" ]; then services_args+=(--rtc-reconnect "$VOKARI_LOCAL_RTC_RECONNECT"); fi
  if [ -n "${VOKARI_LOCAL_RTC_FAULT:-}" ]; then services_args+=(--rtc-fault "$VOKARI_LOCAL_RTC_FAULT"); fi
  if [ -n "${VOKARI_LOCAL_RTC_STALL:-}" ]; then services_args+=(--rtc-stall "$VOKARI_LOCAL_RTC_STALL"); fi
elif [ -n "${VOKARI_LOCAL_RTC_REFUSE:-}${VOKARI_LOCAL_RTC_SESSION_LIMIT:-}${VOKARI_LOCAL_RTC_RECONNECT:-}${VOKARI_LOCAL_RTC_FAULT:-}${VOKARI_LOCAL_RTC_STALL:-}" ]; then
  echo "VOKARI_LOCAL_RTC_REFUSE, _SESSION_LIMIT, _RECONNECT, _FAULT and _STALL need VOKARI_LOCAL_RTC=1" >&2
  exit 1
fi
if [ "${VOKARI_LOCAL_REFUSE_KEYS:-0}" = 1 ]; then services_args+=(--refuse-keys); fi
if [ "${VOKARI_LOCAL_REJECT_ENROLLMENT:-0}" = 1 ]; then services_args+=(--reject-enrollment); fi
if [ -n "${VOKARI_LOCAL_ACCOUNT_PORT:-}" ]; then services_args+=(--account-port "$VOKARI_LOCAL_ACCOUNT_PORT"); fi
if [ "${VOKARI_LOCAL_REJECT_REFRESH:-0}" = 1 ]; then services_args+=(--reject-refresh); fi
if [ "${VOKARI_LOCAL_QWEN_REFERENCE:-0}" = 1 ]; then services_args+=(--qwen-reference); fi
if [ -n "${VOKARI_LOCAL_BALANCE:-}" ]; then services_args+=(--balance "$VOKARI_LOCAL_BALANCE"); fi
if [ -n "${VOKARI_LOCAL_ACCOUNT_FAULT:-}" ]; then
  services_args+=(--account-fault "$VOKARI_LOCAL_ACCOUNT_FAULT")
  if [ -n "${VOKARI_LOCAL_ACCOUNT_FAULT_SECONDS:-}" ]; then
    services_args+=(--account-fault-for "$VOKARI_LOCAL_ACCOUNT_FAULT_SECONDS")
  fi
elif [ -n "${VOKARI_LOCAL_ACCOUNT_FAULT_SECONDS:-}" ]; then
  echo "VOKARI_LOCAL_ACCOUNT_FAULT_SECONDS needs VOKARI_LOCAL_ACCOUNT_FAULT" >&2
  exit 1
fi
"$build/bin/vokari-local-services" "${services_args[@]}" >"$run_dir/services.out" 2>&1 &
services=$!
cleanup() {
  grep -E '^VOKARI_LOCAL_(RTC|DOUBAO|QWEN|ACCOUNT)_' "$run_dir/services.out" 2>/dev/null || true
  kill "$services" 2>/dev/null || true
  wait "$services" 2>/dev/null || true
  rm -rf "$run_dir"
  if [ "${audio_started:-0}" = 1 ]; then bash scripts/stop-test-audio.sh; fi
  if [ "${audio_made:-0}" = 1 ]; then rm -rf "$VOKARI_AUDIO_DIR"; fi
}
trap cleanup EXIT
line=""
for _ in $(seq 1 100); do
  line=$(grep -m1 '^VOKARI_LOCAL_SERVICES ' "$run_dir/services.out" || true)
  if [ -n "$line" ] || ! kill -0 "$services" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$line" ]; then echo "the local services did not start:" >&2; cat "$run_dir/services.out" >&2; exit 1; fi
echo "$line"
# VOKARI_SERVER_URL, VOKARI_DEV_TRUST_PEM, VOKARI_DEV_*_HOST and HTTPS_PROXY (Qwen's local host is
# reached only through the local proxy; the other services are on loopback, never proxied), and
# with VOKARI_LOCAL_RTC=1 the RTC installation and the simulated SDK's settings.
# shellcheck disable=SC1091
source "$run_dir/env"
export VOKARI_AUDIO_HOST="$PWD/$build/installed/bin/vokari-audio-host"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}; fi
# The installed program (journey-build.sh installs it), so that its cable install works.
"$build/installed/bin/vokari" "$@"
