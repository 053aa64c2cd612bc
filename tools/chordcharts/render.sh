#!/usr/bin/env bash
# Renders the chord charts of tests/data/chords (*.mma) into the MIDI files beside them with
# mma, a peer accompaniment generator (scripts/deps/peer.txt). The chord accuracy test and
# benchmark read the committed MIDI files; run this only after changing a chart, and commit
# what it writes. The charts fix their random seed, so a render is repeatable.
set -euo pipefail
charts="$(cd "$(dirname "$0")/../../tests/data/chords" && pwd)"
command -v mma >/dev/null || { echo "mma is missing: bash scripts/deps.sh" >&2; exit 1; }
for chart in "$charts"/*.mma; do
  (cd "$charts" && mma -w "$(basename "$chart")" | grep -v '^Warning' || true)
done
