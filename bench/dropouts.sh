#!/bin/sh
# Drop-outs of live playback on a loaded machine, beside a sine that pacat plays into the same
# sink: sets up a PulseAudio null sink as the default output, starts the sine and the load, and
# runs the live playback benchmark, which records each stream alone from the sound server.
#   bench/dropouts.sh BUILD_DIR [SECONDS] [CPU_WORKERS]
# Needs pulseaudio, pulseaudio-utils and stress-ng.
set -eu
build=${1:?build folder with bench/bench_LivePlaybackBench}
seconds=${2:-60}
workers=${3:-8}
pulseaudio --check 2>/dev/null || pulseaudio --start --exit-idle-time=-1
if ! pactl list short sinks | grep -q kesbench; then
    pactl load-module module-null-sink sink_name=kesbench >/dev/null
fi
pactl set-default-sink kesbench
tmp=$(mktemp -d)
trap 'kill $sine $load 2>/dev/null || true; rm -rf "$tmp"' EXIT
# A 440 Hz sine, looped for as long as the benchmark runs.
python3 -c "
import math, struct, sys
frames = [int(8000 * math.sin(2 * math.pi * 440 * i / 44100)) for i in range(44100)]
sys.stdout.buffer.write(b''.join(struct.pack('<hh', f, f) for f in frames))" > "$tmp/sine.raw"
( while :; do cat "$tmp/sine.raw"; done ) | pacat --raw --format=s16le --rate=44100 --channels=2 &
sine=$!
stress-ng --cpu "$workers" --timeout "$((seconds + 60))s" --quiet &
load=$!
sleep 2
KES_LIVE_SECONDS=$seconds "$build/bench/bench_LivePlaybackBench"
