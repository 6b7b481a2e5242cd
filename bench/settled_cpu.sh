#!/usr/bin/env bash
# CPU of a settled screen, whole program: starts tovra on a scene, lets it settle, then reads the
# process's user and system time over a measured stretch and prints it as a share of one core.
#   bench/settled_cpu.sh BUILD_DIR MODE SCENE [SETTLE_SECONDS] [MEASURE_SECONDS]
# MODE: window (a real window under xvfb-run, SDL's software renderer) or headless (no window, no
# script: app time runs in real time).
set -euo pipefail
build=${1:?build folder}
mode=${2:?window or headless}
scene=${3:?scene name}
settle=${4:-15}
measure=${5:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

ticks() { # user + system clock ticks of a process
    awk '{print $14 + $15}' "/proc/$1/stat"
}

run() {
    export TOVRA_AUDIO=none SDL_AUDIODRIVER=dummy
    if [[ $mode == window ]]; then
        SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x800x24" \
            "$build/tovra" --data-dir "$data" --content "$here/content" --scene "$scene" \
            >"$data/out.log" 2>&1 &
    else
        SDL_VIDEODRIVER=dummy "$build/tovra" --headless --data-dir "$data" --content "$here/content" \
            --scene "$scene" >"$data/out.log" 2>&1 &
    fi
    echo $!
}

launcher=$(run)
sleep "$settle"
pid=$(pgrep -n -f -- "--data-dir $data" | head -1)
hz=$(getconf CLK_TCK)
t0=$(ticks "$pid")
start=$(date +%s.%N)
sleep "$measure"
t1=$(ticks "$pid")
end=$(date +%s.%N)
kill "$pid" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$start" -v e="$end" -v scene="$scene" -v mode="$mode" \
    'BEGIN { printf "%-8s %-20s %6.2f%% of a core\n", mode, scene, 100 * (b - a) / hz / (e - s) }'
