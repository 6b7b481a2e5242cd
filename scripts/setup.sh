#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libopenal-dev libsndfile1-dev
  libbox2d-dev
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev libssl-dev
  libpq-dev postgresql
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  ffmpeg
  libicu-dev
  libv4l-dev
  libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev
  python3-aiosmtpd openssl ca-certificates
  fonts-dejavu-core
  xvfb xauth
  chromium chromium-driver
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
