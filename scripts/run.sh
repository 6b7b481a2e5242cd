#!/usr/bin/env bash
# Sets the machine up, builds, and runs the app: in a window when there is a display, headless
# otherwise. A reference backend (tovra-backend) runs on loopback beside it, so the app is online
# with nothing to configure; its app token is made on the first run and kept in the data folder.
# Arguments go to tovra (see `tovra --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build=${TOVRA_BUILD_DIR:-$root/build}
TOVRA_BUILD_DIR=$build bash "$root/scripts/build.sh" -DTOVRA_BENCH=OFF >/dev/null

# The app data folder: the one given with --data-dir, else the per-user default.
data=${XDG_DATA_HOME:-$HOME/.local/share}/Tovra
prev=""
for a in "$@"; do
  if [ "$prev" = "--data-dir" ]; then data=$a; fi
  prev=$a
done
mkdir -p "$data/backend"

if [ -z "${TOVRA_APP_TOKEN:-}" ]; then
  token_file="$data/backend/app-token"
  if [ ! -s "$token_file" ]; then
    (umask 077 && od -An -N16 -tx1 /dev/urandom | tr -d ' \n' > "$token_file")
  fi
  TOVRA_APP_TOKEN=$(cat "$token_file")
fi
export TOVRA_APP_TOKEN

backend_pid=""
if [ -z "${TOVRA_DEVELOPMENT_HOST:-}" ]; then
  log="$data/backend/backend.log"
  "$build/tools/backend/tovra-backend" --port 0 --db "$data/backend/backend.db" > "$log" 2>&1 &
  backend_pid=$!
  trap 'kill "$backend_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    if grep -q "listening on" "$log" 2>/dev/null; then break; fi
    sleep 0.05
  done
  url=$(grep -o "http://[0-9.:]*" "$log" | head -1 || true)
  if [ -n "$url" ]; then
    export TOVRA_DEVELOPMENT_HOST=$url
    echo "tovra-backend at $url (log: $log)"
  else
    echo "tovra-backend did not start (see $log); the app runs offline."
  fi
fi

args=(--content "$root/content")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
fi
"$build/tovra" "${args[@]}" "$@"
