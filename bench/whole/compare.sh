#!/usr/bin/env bash
# Times the whole programs of this folder against peer programs on the same input, after a
# release build: the median wall time of several runs of each, and their ratio.
#
#   bench/whole/compare.sh [runs]     (default 7 runs; build/release must be built)
#
# Reading a 1 MB MIDI file is compared with python3-mido; compiling the 200-bar styled song
# and writing its MIDI file with MMA on the same chart. A peer that is not installed is
# skipped with a message.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/release"
runs="${1:-7}"
work="$(mktemp -d /tmp/kes-compare.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# median wall seconds of the command over the runs (its output goes to $work/out)
median() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -f %e -o "$work/t" "$@" >"$work/out" 2>&1
        cat "$work/t"
    done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

compare() { # label, our command (as one string), peer command (as one string)
    local ours peer
    ours=$(median $2)
    peer=$(median $3)
    awk -v l="$1" -v a="$ours" -v b="$peer" 'BEGIN { printf "%s: ours %.3f s, peer %.3f s, ratio %.3f\n", l, a, b, a / b }'
}

read_midi="$build/bench/whole/kes_bench_read_midi"
compile_song="$build/bench/whole/kes_bench_compile_song"
"$read_midi" --write "$work/bench.mid" >/dev/null
"$read_midi" "$work/bench.mid"
if /usr/bin/python3 -c 'import mido' 2>/dev/null; then
    cat >"$work/mido_read.py" <<'PY'
import sys, mido
print(sum(len(t) for t in mido.MidiFile(sys.argv[1]).tracks), "events")
PY
    compare "read a 1 MB MIDI file" "$read_midi $work/bench.mid" "/usr/bin/python3 $work/mido_read.py $work/bench.mid"
else
    echo "python3-mido is not installed: the MIDI reading comparison is skipped"
fi

"$compile_song" --write "$build/Styles" "$work/song.vrs" "$work/chart.mma" Ballad
"$compile_song" "$build/Styles" "$work/song.vrs" "$work/ours.mid"
if command -v mma >/dev/null; then
    compare "200-bar styled song to a MIDI file" "$compile_song $build/Styles $work/song.vrs $work/ours.mid" \
        "mma -f $work/peer.mid $work/chart.mma"
else
    echo "mma is not installed (apt-get install mma): the compile comparison is skipped"
fi
