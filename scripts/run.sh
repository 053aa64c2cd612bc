#!/usr/bin/env bash
# Installs what is missing, builds a release, stages a local installation in ./stage with its
# machine-wide install values (as Setup writes them for a real installation) and starts Kestrova.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cmake --install build/release --prefix "$PWD/stage" >/dev/null
# The staged program plays through the built-in software synthesizer, records from the computer keyboard
# and starts at Setup's own choice of playing level, Intermediate.
stage/bin/kestrova-register --midi-out "Software Synthesizer" --midi-in "Qwerty Keyboard" --level 2 "$PWD/stage"
exec stage/bin/kestrova "$@"
