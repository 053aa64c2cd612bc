#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrova need, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev googletest libbenchmark-dev ccache clang libclang-rt-14-dev qt6-base-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
