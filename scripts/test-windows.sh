#!/usr/bin/env bash
# Cross-compiles the platform layer, the toolkit and their tests for Windows with mingw-w64 and
# runs the test programs under wine, in a private wine prefix inside the build folder.
# Usage: scripts/test-windows.sh [build-dir]   (default build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-${VOKARI_WINDOWS_BUILD_DIR:-$root/build/windows}}")
jobs=${VOKARI_WINDOWS_JOBS:-3}
wine=${VOKARI_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver

# -O1: the programs only run tests under wine, so compile time matters more than their speed.
cmake -S "$root/tests/windows/cross" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG"
cmake --build "$build" -j "$jobs"
# The test command builds it before the tests, which then only run it.
if [ "${VOKARI_WINDOWS_BUILD_ONLY:-0}" = 1 ]; then exit 0; fi

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installers: the tests are console programs.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap 'WINEPREFIX="$WINEPREFIX" "$wineserver" -k 2>/dev/null || true' EXIT

mapfile -t programs < <(find "$build/tests" -name '*_tests.exe' | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "no test programs were built" >&2
  exit 1
fi
failed=()
run_under_wine() {
  local exe=$1 log
  log=$(mktemp)
  if (cd "$(dirname "$exe")" && "$wine" "$exe" --gtest_color=no) >"$log" 2>&1; then
    cat "$log"; rm -f "$log"; return 0
  fi
  cat "$log"
  # A program that never reached its first test did not start under a busy wineserver: once more.
  if ! grep -q '^\[==========\] Running' "$log"; then
    rm -f "$log"
    echo "--- $(basename "$exe") did not start under wine; once more"
    (cd "$(dirname "$exe")" && "$wine" "$exe" --gtest_color=no)
    return
  fi
  rm -f "$log"
  return 1
}
for exe in "${programs[@]}"; do
  echo "=== $(basename "$exe") under wine"
  if ! run_under_wine "$exe"; then
    failed+=("$(basename "$exe")")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "failed under wine: ${failed[*]}" >&2
  exit 1
fi
echo "all Windows test programs passed"
