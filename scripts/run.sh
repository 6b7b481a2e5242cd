#!/usr/bin/env bash
# Sets the machine up, builds, and runs the app: in a window when there is a display, headless
# otherwise. Arguments go to tovra (see `tovra --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${TOVRA_BUILD_DIR:-$root/build}
TOVRA_BUILD_DIR=$build bash "$root/scripts/build.sh" -DTOVRA_BENCH=OFF >/dev/null
args=(--content "$root/content")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
fi
exec "$build/tovra" "${args[@]}" "$@"
