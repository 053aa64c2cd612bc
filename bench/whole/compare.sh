#!/usr/bin/env bash
# Times the whole programs of this folder against peer programs on the same input, after a
# release build: the median wall time of several runs of each, taken in turns, and the median
# ratio of the pairs.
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

# wall seconds of one run of the command (its output goes to $work/out), to the microsecond:
# /usr/bin/time's hundredths are too coarse for runs of a few tens of milliseconds
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >"$work/out" 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) | awk '{ printf "%.6f", $1 / 1e6 }'
}

# Ours and the peer run in turns, so that both see the same load on a shared machine: the
# median wall time of each, and the median of the ratios of the runs taken side by side.
compare() { # label, our command (as one string), peer command (as one string)
    for _ in $(seq "$runs"); do
        echo "$(wall $2) $(wall $3)"
    done | awk -v l="$1" '
        function median(a, n,   i, j, t) {
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return a[int((n + 1) / 2)]
        }
        { ours[NR] = $1; peer[NR] = $2; ratio[NR] = $2 > 0 ? $1 / $2 : 0 }
        END { printf "%s: ours %.3f s, peer %.3f s, ratio %.3f (median of %d side-by-side pairs)\n", l, median(ours, NR), median(peer, NR), median(ratio, NR), NR }'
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
