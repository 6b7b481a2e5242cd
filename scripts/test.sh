#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${TOVRA_BUILD_DIR:-$root/build}
TOVRA_BUILD_DIR=$build bash "$root/scripts/build.sh" -DTOVRA_BENCH=ON
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
# The engine again under AddressSanitizer and UBSan at -O0: coroutine and lifetime faults show there.
if [ "${TOVRA_SKIP_SANITIZE:-0}" != 1 ]; then
  san=$build-sanitize
  TOVRA_BUILD_DIR=$san bash "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DTOVRA_ENGINE_ONLY=ON -DTOVRA_BENCH=OFF
  cd "$san"
  ctest --output-on-failure -j "$(nproc)" --timeout 300
fi
