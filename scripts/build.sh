#!/usr/bin/env bash
# Configures and builds into build/ (or $TOVRA_BUILD_DIR). Extra arguments go to cmake;
# TOVRA_BUILD_TARGETS names the programs to build (default: everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
targets=()
if [ -n "${TOVRA_BUILD_TARGETS:-}" ]; then
  read -r -a names <<<"$TOVRA_BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
