#!/usr/bin/env bash
# Builds the fuzz targets with clang (into build-fuzz/, or $TOVRA_FUZZ_BUILD_DIR) and runs each on
# its seed corpus for the time given, printing the executions of each. A crash, a leak or undefined
# behaviour fails the run and leaves the input that caused it in the run's folder.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]   (60 s each by default; targets: userdata
#                                                backend_answer localization scene)
#
# New inputs worth keeping go to build-fuzz/corpus/TARGET, which later runs start from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(userdata backend_answer localization scene); fi
build=${TOVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed" >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTOVRA_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

# Seeds: the files the app ships where there are some, small hand-made ones otherwise.
seeds() {
  case $1 in
    userdata) echo "$root/fuzz/corpus/userdata" ;;
    backend_answer) echo "$root/fuzz/corpus/backend_answer" ;;
    localization) echo "$root/content/resources" ;;
    scene) echo "$root/content/scenes $root/content/templates" ;;
  esac
}
# Long enough for text nested past the parser's limit.
maxlen() {
  case $1 in
    scene) echo 262144 ;;
    *) echo 131072 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  run=$build/runs/$t
  mkdir -p "$corpus" "$run"
  # shellcheck disable=SC2046
  if (cd "$run" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(maxlen "$t")" \
    -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 "$corpus" $(seeds "$t") >"$run/log" 2>&1); then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
    echo "fuzz_$t: ${runs:-?} executions in ${seconds} s, no fault"
  else
    echo "fuzz_$t: FAULT, see $run/log and the crash-* file beside it" >&2
    tail -40 "$run/log" >&2
    status=1
  fi
done
exit $status
