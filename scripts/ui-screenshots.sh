#!/usr/bin/env bash
# Renders every shared UI widget in both themes and both interface languages to PNG files, under
# Xvfb with the xcb platform so that everything draws as on a desktop. For people to look at.
#   scripts/ui-screenshots.sh [build dir] [output dir] [page]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${VOKARI_BUILD_DIR:-build/ui-screenshots}}
out=${2:-$build/ui-screenshots}
page=${3:-}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target vokari_ui_gallery -j "${VOKARI_JOBS:-3}"

args=(--out "$out")
if [ -n "$page" ]; then args+=(--page "$page"); fi
export QT_QPA_PLATFORM=xcb
# Qt under the address sanitizer leaks a little at exit; pictures are all we want here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/ui/vokari_ui_gallery" "${args[@]}"
