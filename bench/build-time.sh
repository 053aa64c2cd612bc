#!/usr/bin/env bash
# Times a clean dev build plus the whole test suite with a cold compiler cache, the way CI
# meets the project on a fresh 2-core machine.
#
#   bench/build-time.sh [work-folder] [jobs]   (defaults: a new temporary folder, 2 jobs)
#
# Builds a snapshot of the committed tree (git HEAD), so edits in progress do not leak in.
# The processors the jobs run on are KES_CPUS (default 0,1). Besides the wall time it gives
# the processor time (user + system): on a shared, busy machine the wall time says little,
# and the processor time divided by two is what an idle 2-core machine needs for the
# compile steps.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$(mktemp -d /tmp/kes-buildtime.XXXXXX)}"
jobs="${2:-2}"
cpus="${KES_CPUS:-0,1}"
mkdir -p "$work/src"
git -C "$src" archive HEAD | tar -x -C "$work/src"
export CCACHE_DISABLE=1
cd "$work/src"
timed() { # label, command...
    local label=$1
    shift
    /usr/bin/time -f "$label: wall %e s, user %U s, system %S s" -a -o "$work/times" taskset -c "$cpus" "$@"
}
: >"$work/times"
timed configure cmake --preset dev >/dev/null
timed build cmake --build --preset dev -- -j"$jobs" >"$work/build.log" 2>&1
timed tests ctest --preset dev -j"$jobs" >"$work/test.log" 2>&1 || echo "some tests failed: $work/test.log"
echo "commit $(git -C "$src" rev-parse --short HEAD), $jobs jobs on processors $cpus"
cat "$work/times"
awk -F'[:,]' '{ for (i = 2; i <= NF; ++i) { split($i, f, " "); t[f[1]] += f[2] } }
  END { printf "total: wall %.0f s (%.1f min); processor %.0f s, over two processors %.1f min\n",
        t["wall"], t["wall"] / 60, t["user"] + t["system"], (t["user"] + t["system"]) / 120 }' "$work/times"
tail -n 3 "$work/test.log"
