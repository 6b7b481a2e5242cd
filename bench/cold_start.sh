#!/usr/bin/env bash
# Headless cold start: the wall time of a run that draws one frame of a scene and quits, the best of
# several runs, and the shared libraries the program loads.
#   bench/cold_start.sh BUILD_DIR [SCENE] [RUNS]
set -euo pipefail
build=${1:?build folder}
scene=${2:-Inicio}
runs=${3:-15}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TOVRA_AUDIO=none
best=
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$build/tovra" --headless --data-dir "$data" --content "$here/content" --scene "$scene" --run-for 0.001 \
        >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
done
libs=$(ldd "$build/tovra" | wc -l)
awk -v us="$best" -v libs="$libs" -v scene="$scene" \
    'BEGIN { printf "cold start to the first frame of %s: %.1f ms (best run), %d shared libraries\n", scene, us / 1000, libs }'
