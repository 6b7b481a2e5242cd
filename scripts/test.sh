#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite headless; then the whole
# suite again, app and end-to-end tests included, under AddressSanitizer, UBSan and LeakSanitizer;
# then each fuzz target for a short while on its seed corpus.
#   TOVRA_SKIP_SANITIZE=1, TOVRA_SKIP_FUZZ=1   leave a step out
#   TOVRA_FUZZ_SECONDS=N                       seconds per fuzz target (20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${TOVRA_BUILD_DIR:-$root/build}
TOVRA_BUILD_DIR=$build bash "$root/scripts/build.sh" -DTOVRA_BENCH=ON
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300)

if [ "${TOVRA_SKIP_SANITIZE:-0}" != 1 ]; then
  # -O1 with line tables: coroutine and lifetime faults show as at -O0 (g++ makes no tail calls
  # there either), for a fraction of the build and run time.
  san=$build-sanitize
  TOVRA_BUILD_DIR=$san bash "$root/scripts/build.sh" -DTOVRA_SANITIZE=ON -DTOVRA_BENCH=OFF -DTOVRA_PCH=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
  (
    export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    cd "$san" && ctest --output-on-failure -j "$(nproc)" --timeout 600
  )
fi

if [ "${TOVRA_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  TOVRA_FUZZ_BUILD_DIR=$build-fuzz bash "$root/scripts/fuzz.sh" "${TOVRA_FUZZ_SECONDS:-20}"
fi
