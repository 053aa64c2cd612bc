#!/usr/bin/env bash
# Installs what is missing, builds a release, stages a local installation and starts Kestrova.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cmake --install build/release --prefix "$PWD/stage" >/dev/null
if [ -x stage/bin/kestrova ]; then
  exec stage/bin/kestrova "$@"
fi
echo "Built the release libraries in $PWD/build/release. The main window is not built yet, so there is no program to stage or start."
