#!/usr/bin/env bash
# Crash safety of the app's saves: the driver saves three learner files, the cache and the stored
# settings over and over and is killed with SIGKILL at a random moment; the next start must find
# every file whole, holding the version being saved or the one before, and no temporary copy left.
#
#   bash scripts/kill_test.sh [KILLS]      (1000 by default)
#
# The driver is build/tests/tovra_save_kill, or $TOVRA_SAVE_KILL_DRIVER. Prints the figures and exits
# non-zero when a file was lost or torn or a temporary copy stayed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kills=${1:-1000}
driver=${TOVRA_SAVE_KILL_DRIVER:-$root/build/tests/tovra_save_kill}
if [ ! -x "$driver" ]; then
  echo "kill_test: no driver at $driver (build the project first)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tovra-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/data
journal=$work/journal
figures=$work/figures
: >"$figures"

started=$EPOCHREALTIME
for ((i = 1; i <= kills; i++)); do
  : >"$journal"
  "$driver" save "$data" >"$journal" 2>"$work/save.err" &
  pid=$!
  # Once it has found its files, kill it somewhere in the next 60 ms: across several saves.
  until [ -s "$journal" ] || ! kill -0 "$pid" 2>/dev/null; do sleep 0.002; done
  printf -v pause '0.%03d' $((RANDOM % 60))
  sleep "$pause"
  if ! kill -KILL "$pid" 2>/dev/null; then
    echo "kill_test: the driver ended on its own before kill $i:" >&2
    cat "$work/save.err" >&2
    exit 1
  fi
  wait "$pid" 2>/dev/null || true
  if ! "$driver" check "$data" "$journal" >>"$figures"; then
    echo "kill_test: kill $i left the files damaged (above); journal and data in $work" >&2
    trap - EXIT
    exit 1
  fi
done
awk -v kills="$kills" -v seconds="$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')" '
  { checked += $2; bad += $4; mid += $6; found += $8; left += $10 }
  END {
    printf "%d kills in %.1f s (%d during a save): %d files checked, %d lost or torn, %d temporary copies found after a kill, %d left after the next start\n",
      kills, seconds, mid, checked, bad, found, left
    exit (bad > 0 || left > 0)
  }' "$figures"
