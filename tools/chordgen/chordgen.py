#!/usr/bin/env python3
"""Random chord charts as a musician writes them, rendered by mma over its own grooves.

Each chart NAME gives three files in the output folder:
  NAME.mma    the accompaniment source mma renders;
  NAME.mid    the rendered file, its division and time signature set so that its bars are
              the chart's bars in the chart's meter (mma counts every groove in quarter-note
              beats, whatever time signature it writes);
  NAME.chart  the chart: "meter N/D", "groove NAME FAMILY", then one line a bar,
              "bar N CHORD@BEAT ...", BEAT counted in the meter's beats from 0 ("-" for a bar
              where nothing plays).

Two seed sets: "tune" (the charts used for tests and tuning) and "held" (never used for
tuning). A chart's seed fixes everything about it, so a render is repeatable.

  chordgen.py --set tune --count 160 --out DIR [--first N]

Charts written by hand (a "tempo N" line after the groove's) are rendered with
  chordgen.py --charts DIR
"""
import argparse
import os
import random
import re
import struct
import subprocess
import sys

MMA_LIB = "/usr/share/mma/lib/stdlib"
SEED_BASE = {"tune": 100000, "held": 500000}

NOTE_NAMES = ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]

# Groove families, by the groove file's name.
FAMILIES = [
    ("waltz", ("waltz",)),
    ("blues", ("blues", "boggie", "shuffle")),
    ("ballad", ("ballad", "lullaby", "hymn", "spiritual")),
    ("latin", ("bossa", "samba", "rhumba", "mambo", "chacha", "beguine", "bolero", "salsa", "son",
               "calypso", "tango", "merengue", "afro", "cuban", "latin", "desert")),
    ("jazz", ("swing", "jazz", "bebop", "foxtrot", "dixie", "bigband", "evans", "showtune", "broadway",
              "charleston", "quickstep", "strut", "softshoe", "ragtime")),
    ("country", ("country", "bluegrass", "folk", "hillcountry", "polka", "zydeco", "western", "march",
                 "bluefolk")),
    ("rock", ("rock", "8beat", "twist", "ska", "50s", "60s", "pop", "rb", "soul", "funk", "jive", "trance",
              "boneym", "fusion", "bvfunk", "arpeggio")),
]


def family_of(file_name):
    for family, words in FAMILIES:
        if any(word in file_name for word in words):
            return family
    return "other"


def read_grooves():
    """Every main groove mma ships: (name, file, mma beats a bar, time signature)."""
    grooves = []
    for file_name in sorted(os.listdir(MMA_LIB)):
        if not file_name.endswith(".mma") or file_name.startswith("metronome") or file_name == "none.mma":
            continue
        time, sig = 4, (4, 4)
        with open(os.path.join(MMA_LIB, file_name), encoding="latin-1") as source:
            for line in source:
                words = line.split("//")[0].split()
                if not words:
                    continue
                head = words[0].lower()
                if head == "time" and len(words) > 1 and words[1].isdigit():
                    time = int(words[1])
                elif head == "timesig" and len(words) > 1:
                    parts = re.split(r"[ /]+", " ".join(words[1:]))
                    if len(parts) >= 2 and parts[0].isdigit() and parts[1].isdigit():
                        sig = (int(parts[0]), int(parts[1]))
                elif head == "defgroove" and len(words) > 1:
                    name = words[1]
                    if re.search(r"intro|end|fill|break|metronome|-44$", name, re.I):
                        continue
                    grooves.append((name, file_name[:-4], time, sig))
    return grooves


def meter_grooves(grooves):
    """The grooves each chart meter plays over, with the mma beats of one chart bar."""
    meters = {"4/4": [], "3/4": [], "2/4": [], "6/8": [], "12/8": []}
    for name, file_name, time, sig in grooves:
        if "128" in file_name and time == 4:
            meters["12/8"].append((name, file_name, 4))
        elif sig == (6, 8):
            meters["6/8"].append((name, file_name, time))
        elif time == 3 and sig[0] == 3:
            meters["3/4"].append((name, file_name, 3))
        elif time == 4 and sig == (4, 4):
            meters["4/4"].append((name, file_name, 4))
            # Grooves in two (marches, polkas) play two bars of 2/4 in each of their bars.
            if re.search(r"polka|march|dixie|ragtime|charleston|samba|tango|twostep|merengue", file_name):
                meters["2/4"].append((name, file_name, 2))
    return meters


# Chord qualities: (mma spelling, semitones above the root as mma plays them: its "dim" is a
# diminished seventh).
QUALITY = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
    "dim": (0, 3, 6, 9), "dim7": (0, 3, 6, 9), "m7b5": (0, 3, 6, 10), "aug": (0, 4, 8), "7#5": (0, 4, 8, 10),
    "sus4": (0, 5, 7), "sus2": (0, 2, 7), "7sus4": (0, 5, 7, 10), "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9),
    "add9": (0, 4, 7, 14), "7b9": (0, 4, 7, 10, 13), "7#9": (0, 4, 7, 10, 15), "7#11": (0, 4, 7, 10, 18),
    "13": (0, 4, 7, 10, 14, 21), "9": (0, 4, 7, 10, 14), "m9": (0, 3, 7, 10, 14), "maj9": (0, 4, 7, 11, 14),
}

# Diatonic chords of a major key: degree -> (semitones, triad, seventh).
MAJOR_DEGREES = {1: (0, "", "maj7"), 2: (2, "m", "m7"), 3: (4, "m", "m7"), 4: (5, "", "maj7"),
                 5: (7, "", "7"), 6: (9, "m", "m7"), 7: (11, "dim", "m7b5")}
MINOR_DEGREES = {1: (0, "m", "m7"), 2: (2, "dim", "m7b5"), 3: (3, "", "maj7"), 4: (5, "m", "m7"),
                 5: (7, "", "7"), 6: (8, "", "maj7"), 7: (10, "", "7")}

PHRASES_MAJOR = [
    [1, 6, 2, 5], [1, 4, 5, 1], [1, 5, 6, 4], [2, 5, 1, 1], [1, 6, 4, 5], [3, 6, 2, 5], [1, 4, 1, 5],
    [4, 5, 3, 6], [1, 2, 3, 4], [6, 4, 1, 5], [1, 4, 2, 5], [4, 1, 2, 5], [1, 3, 4, 5],
]
PHRASES_MINOR = [[1, 4, 5, 1], [1, 6, 2, 5], [1, 7, 6, 5], [4, 1, 5, 1], [1, 3, 6, 5], [2, 5, 1, 1]]


def spell(pitch_class):
    return NOTE_NAMES[pitch_class % 12]


class Chart:
    def __init__(self, seed, grooves_by_meter):
        self.rng = random.Random(seed)
        rng = self.rng
        self.meter = rng.choice(["4/4", "4/4", "3/4", "2/4", "6/8", "12/8"])
        self.groove, self.groove_file, self.mma_beats = rng.choice(grooves_by_meter[self.meter])
        self.family = family_of(self.groove_file)
        numerator = int(self.meter.split("/")[0])
        self.beats = numerator  # chart beats a bar
        self.key = rng.randrange(12)
        self.minor = rng.random() < 0.25
        self.sevenths = rng.random() < 0.6  # a jazzier chart writes sevenths throughout
        self.tempo = rng.randint(70, 150)

    # One chord of the key, dressed as a musician might write it.
    def chord(self, degree, next_degree):
        rng = self.rng
        table = MINOR_DEGREES if self.minor else MAJOR_DEGREES
        offset, triad, seventh = table[degree]
        root = (self.key + offset) % 12
        quality = seventh if self.sevenths or rng.random() < 0.2 else triad
        roll = rng.random()
        bass = None
        if quality in ("", "maj7") and roll < 0.08:
            quality = rng.choice(["6", "add9", "sus4", "sus2"] if quality == "" else ["6", "maj7"])
        elif quality in ("m", "m7") and roll < 0.06:
            quality = "m6"
        elif quality == "7" and roll < 0.35:
            quality = rng.choice(["7b9", "7#9", "7#11", "7#5", "13", "9", "7sus4"])
        elif quality == "m7" and roll < 0.12:
            quality = "m9"
        elif quality == "maj7" and roll < 0.12:
            quality = "maj9"
        if quality == "dim" and rng.random() < 0.4:
            quality = "dim7"
        # Inversions and slash basses: the third or the seventh in the bass.
        slash = rng.random()
        intervals = QUALITY[quality]
        if slash < 0.12 and intervals[1] in (3, 4):
            bass = (root + intervals[1]) % 12
        elif slash < 0.16 and len(intervals) > 3 and intervals[3] == 10:
            bass = (root + 10) % 12
        return root, quality, bass

    def secondary(self, target_root):
        """The dominant a fifth above the next chord, often altered."""
        rng = self.rng
        quality = rng.choice(["7", "7", "7b9", "7#9", "13", "7#5", "7#11"])
        return (target_root + 7) % 12, quality, None

    def progression(self, bars_wanted):
        """A list of (root, quality, bass) chords, each with its length in chart beats."""
        rng = self.rng
        phrases = PHRASES_MINOR if self.minor else PHRASES_MAJOR
        chords = []
        degrees = []
        while len(degrees) < bars_wanted:
            degrees += rng.choice(phrases)
        degrees = degrees[:bars_wanted - 1] + [1]
        half = self.beats // 2 if self.beats % 2 == 0 else None
        if self.meter == "3/4":
            half = 2
        per_beat = self.mma_beats / self.beats
        if half is not None and (half * per_beat) % 1:
            half = None  # the groove has no beat there
        for index, degree in enumerate(degrees):
            following = degrees[index + 1] if index + 1 < len(degrees) else 1
            root, quality, bass = self.chord(degree, following)
            shape = rng.random()
            if self.meter == "2/4":
                # Grooves in two change chords on their own bar lines: every two bars of 2/4.
                chords.append(((root, quality, bass), self.beats * 2))
                continue
            if half is not None and shape < 0.25:
                # Two chords a bar: this one, then the dominant of the next or a passing diminished.
                second_shape = rng.random()
                table = MINOR_DEGREES if self.minor else MAJOR_DEGREES
                next_root = (self.key + table[following][0]) % 12
                if second_shape < 0.6:
                    second = self.secondary(next_root)
                elif second_shape < 0.8:
                    second = ((next_root + 11) % 12, "dim7", None)
                else:
                    second = self.chord(following, following)
                chords.append(((root, quality, bass), half))
                chords.append((second, self.beats - half))
            elif shape < 0.40:
                chords.append(((root, quality, bass), self.beats * 2))
            else:
                chords.append(((root, quality, bass), self.beats))
        return chords

    def write(self, name, out):
        rng = self.rng
        intro = rng.choice([0, 0, 1, 2])
        pickup = rng.random() < 0.25
        length = rng.randint(10, 14)
        chords = self.progression(length)
        # mma beats of one chart beat, and of one mma bar (2/4 charts: two bars a line).
        per_beat = self.mma_beats / self.beats
        mma_bar = self.mma_beats * (2 if self.meter == "2/4" else 1)
        # The chart in chart beats: (beat from the start, chord or None for silence).
        events = []
        beat = 0
        bar_beats = self.beats
        lead = intro * bar_beats if self.meter != "2/4" else intro * bar_beats * 2
        if pickup:
            lead += bar_beats if self.meter != "2/4" else bar_beats * 2
        beat = lead
        for chord, beats in chords:
            if not events or events[-1][1] != chord:  # the same chord again is written once
                events.append((beat, chord))
            beat += beats
        total = beat
        if self.meter == "2/4" and total % (2 * bar_beats):
            total += bar_beats
        # The pickup: the opening dominant on the last beat before the first bar.
        pickup_chord = None
        if pickup:
            first_root = events[0][1][0]
            pickup_chord = ((first_root + 7) % 12, "7", None)
            step = 3 if self.meter in ("6/8", "12/8") else 1
            while (step * per_beat) % 1:
                step += 1
            events.insert(0, (lead - step, pickup_chord))
        mma_tokens = []  # one a mma beat
        current = None
        marks = {}
        for at, chord in events:
            marks[int(round(at * per_beat))] = chord
        for mma_beat in range(int(round(total * per_beat))):
            if mma_beat in marks:
                current = marks[mma_beat]
                mma_tokens.append(self.symbol(current))
            elif current is None:
                mma_tokens.append("z")
            else:
                mma_tokens.append("/")
        lines = ["// Generated chord chart (tools/chordgen); seed in the name.",
                 "Tempo %d" % self.tempo, "Groove %s" % self.groove, "RndSeed %d" % rng.randrange(1000)]
        number = 1
        for at in range(0, len(mma_tokens), mma_bar):
            tokens = mma_tokens[at:at + mma_bar]
            if all(t == "z" for t in tokens):
                tokens = ["z!"]
            lines.append("%d %s" % (number, " ".join(tokens)))
            number += 1
        with open(os.path.join(out, name + ".mma"), "w") as source:
            source.write("\n".join(lines) + "\n")
        chart = ["meter %s" % self.meter, "groove %s %s" % (self.groove, self.family)]
        bars = int(total // bar_beats)
        for bar in range(bars):
            cells = []
            for at, chord in events:
                if bar * bar_beats <= at < (bar + 1) * bar_beats:
                    cells.append("%s@%d" % (self.symbol(chord), at - bar * bar_beats))
            if not cells and all(at >= (bar + 1) * bar_beats for at, _ in events):
                cells = ["-"]
            chart.append("bar %d %s" % (bar + 1, " ".join(cells)))
        with open(os.path.join(out, name + ".chart"), "w") as text:
            text.write("\n".join(chart) + "\n")

    @staticmethod
    def symbol(chord):
        root, quality, bass = chord
        text = spell(root) + quality
        return text + ("/" + spell(bass) if bass is not None else "")


def vlq(data, at):
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, at


def fix_meter(path, meter, mma_beats):
    """Gives the rendered file the chart's meter: mma writes 192 ticks a beat of its own,
    whatever note its groove's beat is; the division is set so that a bar of its beats is a
    bar of the meter, every tempo scaled to keep the sound, every time signature the chart's."""
    data = bytearray(open(path, "rb").read())
    numerator, denominator = (int(x) for x in meter.split("/"))
    bar_quarters = numerator * 4 / denominator
    bar_ticks = 192 * (mma_beats if meter != "2/4" else 2)
    division = int(round(bar_ticks / bar_quarters))
    scale = division / 192.0
    struct.pack_into(">H", data, 12, division)
    at = 14
    shift = {8: 3, 4: 2, 2: 1}[denominator]
    while at < len(data):
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        cursor, end = at + 8, at + 8 + length
        status = 0
        while cursor < end:
            _, cursor = vlq(data, cursor)
            byte = data[cursor]
            if byte == 0xFF:
                kind = data[cursor + 1]
                size, body = vlq(data, cursor + 2)
                if kind == 0x51 and size == 3:
                    tempo = int(round(int.from_bytes(data[body:body + 3], "big") * scale))
                    data[body:body + 3] = tempo.to_bytes(3, "big")
                elif kind == 0x58 and size == 4:
                    data[body] = numerator
                    data[body + 1] = shift
                    data[body + 2] = 24 * 3 // 2 if denominator == 8 else 24
                cursor = body + size
            elif byte in (0xF0, 0xF7):
                size, body = vlq(data, cursor + 1)
                cursor = body + size
            else:
                if byte & 0x80:
                    status = byte
                    cursor += 1
                cursor += 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
        at = end
    open(path, "wb").write(bytes(data))


def render_written(folder):
    """Renders every chart written by hand in the folder (one with a "tempo" line)."""
    grooves = {name.lower(): (file_name, time) for name, file_name, time, _ in read_grooves()}
    for file_name in sorted(os.listdir(folder)):
        if not file_name.endswith(".chart"):
            continue
        name = file_name[:-6]
        meter, groove, tempo, bars = None, None, None, []
        for line in open(os.path.join(folder, file_name)):
            words = line.split()
            if words and words[0] == "meter":
                meter = words[1]
            elif words and words[0] == "groove":
                groove = words[1]
            elif words and words[0] == "tempo":
                tempo = int(words[1])
            elif words and words[0] == "bar":
                bars.append(words[2:])
        if tempo is None:
            continue
        numerator = int(meter.split("/")[0])
        time = grooves[groove.lower()][1]
        mma_beats = 2 if meter == "2/4" else time
        per_beat = mma_beats / numerator
        marks = {}
        for index, cells in enumerate(bars):
            for cell in cells:
                if cell != "-":
                    symbol, beat = cell.split("@")
                    marks[int(round((index * numerator + int(beat)) * per_beat))] = symbol
        tokens, current = [], None
        for mma_beat in range(int(round(len(bars) * numerator * per_beat))):
            if mma_beat in marks:
                current = marks[mma_beat]
                tokens.append(current)
            else:
                tokens.append("z" if current is None else "/")
        mma_bar = time
        lines = ["// Chord chart written by hand (tools/chordgen --charts).", "Tempo %d" % tempo,
                 "Groove %s" % groove, "RndSeed 7"]
        for number, at in enumerate(range(0, len(tokens), mma_bar)):
            bar_tokens = tokens[at:at + mma_bar]
            lines.append("%d %s" % (number + 1, "z!" if all(t == "z" for t in bar_tokens) else " ".join(bar_tokens)))
        with open(os.path.join(folder, name + ".mma"), "w") as source:
            source.write("\n".join(lines) + "\n")
        result = subprocess.run(["mma", "-f", name + ".mid", name + ".mma"], cwd=folder, capture_output=True,
                                text=True)
        if result.returncode != 0:
            sys.exit("mma could not render %s: %s" % (name, result.stdout + result.stderr))
        fix_meter(os.path.join(folder, name + ".mid"), meter, mma_beats)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--set", choices=sorted(SEED_BASE))
    parser.add_argument("--charts", help="render the charts written by hand in this folder")
    parser.add_argument("--count", type=int, default=160)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--out")
    args = parser.parse_args()
    if subprocess.run(["sh", "-c", "command -v mma"], capture_output=True).returncode != 0:
        sys.exit("mma is missing: bash scripts/deps.sh")
    if args.charts:
        render_written(args.charts)
        return
    if not args.set or not args.out:
        parser.error("--set and --out are needed")
    os.makedirs(args.out, exist_ok=True)
    by_meter = meter_grooves(read_grooves())
    for index in range(args.first, args.first + args.count):
        seed = SEED_BASE[args.set] + index
        name = "%s%04d" % (args.set, index)
        chart = Chart(seed, by_meter)
        chart.write(name, args.out)
        result = subprocess.run(["mma", "-f", name + ".mid", name + ".mma"], cwd=args.out, capture_output=True,
                                text=True)
        midi = os.path.join(args.out, name + ".mid")
        if result.returncode != 0 or not os.path.exists(midi):
            sys.exit("mma could not render %s: %s" % (name, result.stdout + result.stderr))
        fix_meter(midi, chart.meter, chart.mma_beats)


if __name__ == "__main__":
    main()
