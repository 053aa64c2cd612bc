#!/usr/bin/env bash
# Builds the libFuzzer targets with sanitizers and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target] [target name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
filter="${2:-}"
bash scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name="$(basename "$f")"; name="${name#fuzz_}"
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  corpus="tests/data/fuzz/$name"
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  dict="tests/data/fuzz/boundary.dict"
  "$f" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 $( [ -f "$dict" ] && echo "-dict=$dict" ) \
    "$work" $( [ -d "$corpus" ] && echo "$corpus" ) || status=1
done
exit $status
