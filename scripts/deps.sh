#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only when
# something is missing. Sourced or run by the other scripts.
set -euo pipefail

HALVEX_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  xvfb xauth
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  liblua5.1-0-dev
  clang libclang-rt-14-dev
  libpng-dev libfreetype-dev fonts-dejavu-core
)

missing=()
for p in "${HALVEX_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
