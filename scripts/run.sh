#!/usr/bin/env bash
# Sets the machine up, builds, and runs the app: in a window when there is a display, headless
# otherwise. A reference backend (tovra-backend) runs on loopback beside it, so the app is online
# with nothing to configure; its app token is made on the first run and kept in the data folder.
# Arguments go to tovra (see `tovra --help`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVRA_BUILD_DIR:-$root/build}

# The app data folder: the one given with --data-dir, else the per-user default (as tovra takes
# it); and the log file, when one is asked for.
data=${XDG_DATA_HOME:-$HOME/.local/share}/Tovra
log_file=""
help=0
prev=""
for a in "$@"; do
  if [ "$prev" = "--data-dir" ]; then data=$a; fi
  if [ "$prev" = "--log-file" ]; then log_file=$a; fi
  if [ "$a" = "--help" ] || [ "$a" = "-h" ]; then help=1; fi
  prev=$a
done

if [ "$help" = 1 ]; then
  # Only words: nothing is installed, built, started or made.
  cat <<HELP
Usage: bash scripts/run.sh [tovra options]

Installs what the app needs (scripts/setup.sh), builds it into ${build}
(TOVRA_BUILD_DIR changes it) and runs it: in a window when there is a display, headless otherwise.
A reference backend, tovra-backend, starts on loopback beside it, with its database, app token and
log in the data folder's backend/ folder; set TOVRA_DEVELOPMENT_HOST to use another backend
instead (none is started then).

  data folder  ${data}
  backend      ${data}/backend/ (backend.db, app-token, backend.log)
  app log      standard error, this terminal${log_file:+, and $log_file}

HELP
  if [ -x "$build/tovra" ]; then
    echo "The app's own options (tovra --help):"
    echo
    "$build/tovra" "$@"
  else
    echo "The app's own options: build it first (bash scripts/build.sh), then $build/tovra --help."
  fi
  exit 0
fi

bash "$root/scripts/setup.sh"
# Only the programs this runs (the app's video module comes with the app), not the tests.
TOVRA_BUILD_DIR=$build TOVRA_BUILD_TARGETS="tovra tovra-backend" bash "$root/scripts/build.sh" -DTOVRA_BENCH=OFF >/dev/null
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

echo "Data folder: $data"
echo "App log: standard error, this terminal${log_file:+, and $log_file}"

args=(--content "$root/content")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
fi
"$build/tovra" "${args[@]}" "$@"
