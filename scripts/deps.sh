#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrova need, when missing.
# The packages are listed in scripts/deps/*.txt, one a line; '#' starts a comment.
set -euo pipefail
cd "$(dirname "$0")"
mapfile -t packages < <(cat deps/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  # Several builds may install at once; apt allows one at a time.
  exec 9>"${TMPDIR:-/tmp}/kestrova-deps.lock"
  flock 9
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
