#!/usr/bin/env python3
"""Standard MIDI files of the shapes musicians' files come in, for trying Import MIDI by hand.

Each shape is one file NAME.mid in the output folder (a folder under the system's temporary
folder unless --out names another), written from a fixed description, so a run is repeatable:

  midigen.py [--out DIR] [--only NAME ...] [--list]

Every file but "cut-short" and "not-midi" is valid. The shapes: formats 0, 1 and 2; running
status; a time-code division; a tempo map of many changes; meters changing mid-song; a pickup;
notes across bar lines, overlapping on one pitch, of no length and without note-offs; empty
tracks; tracks of controllers only; drums on channel 10 and elsewhere; words in Windows-1252
and in UTF-8; key signatures; system exclusive; a song of 1000 bars; 16 tracks on one channel;
a file cut short inside an event; and a text file named .mid.
"""
import argparse
import os
import struct
import tempfile

DIVISION = 480


def var_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def meta(kind, data=b""):
    return bytes([0xFF, kind]) + var_length(len(data)) + data


def name(text):
    return meta(0x03, text.encode("utf-8") if isinstance(text, str) else text)


def tempo(bpm):
    return meta(0x51, struct.pack(">I", round(60000000 / bpm))[1:])


def meter(numerator, denominator):
    return meta(0x58, bytes([numerator, denominator.bit_length() - 1, 24, 8]))


def key(sharps, minor=0):
    return meta(0x59, struct.pack("bB", sharps, minor))


def on(channel, pitch, velocity=100):
    return bytes([0x90 | channel, pitch, velocity])


def off(channel, pitch):
    return bytes([0x80 | channel, pitch, 64])


def control(channel, number, value):
    return bytes([0xB0 | channel, number, value])


def program(channel, voice):
    return bytes([0xC0 | channel, voice])


def sysex(data):
    return bytes([0xF0]) + var_length(len(data)) + bytes(data)


def track(events, running=False, end=None):
    """A track chunk from (tick, bytes) pairs; End of Track at the last tick or at end."""
    events = sorted(events, key=lambda e: e[0])
    body = b""
    now = 0
    status = 0
    for tick, data in events:
        body += var_length(tick - now)
        now = tick
        if running and data[0] < 0xF0 and data[0] == status:
            body += data[1:]
        else:
            body += data
            status = data[0] if data[0] < 0xF0 else 0
    body += var_length(max(0, (end or now) - now)) + meta(0x2F)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(form, tracks, division=DIVISION):
    return b"MThd" + struct.pack(">IHHH", 6, form, len(tracks), division) + b"".join(tracks)


def notes(channel, pitches, start=0, step=DIVISION, length=None):
    """One note a step from start, each lasting length (a step when not given)."""
    out = []
    for i, pitch in enumerate(pitches):
        tick = start + i * step
        out += [(tick, on(channel, pitch)), (tick + (step if length is None else length), off(channel, pitch))]
    return out


def conductor(title="Generated", bpm=120, num=4, den=4, extra=()):
    return [(0, name(title)), (0, meter(num, den)), (0, tempo(bpm))] + list(extra)


SCALE = [60, 62, 64, 65, 67, 69, 71, 72]
BAR = 4 * DIVISION


def chord_bars(channel, bars, start=0, bar=BAR):
    """Whole-bar C, F, G, C triads, as an accompaniment plays them."""
    roots = [60, 65, 67, 60]
    out = []
    for b in range(bars):
        root = roots[b % 4]
        for pitch in (root, root + 4, root + 7):
            out += [(start + b * bar, on(channel, pitch)), (start + (b + 1) * bar, off(channel, pitch))]
    return out


def shapes():
    s = {}
    melody = notes(0, SCALE * 2)
    s["format-0"] = smf(0, [track(conductor() + [(0, program(0, 0)), (0, program(1, 32))]
                                  + melody + chord_bars(1, 4))])
    s["format-1"] = smf(1, [track(conductor()), track([(0, name("Piano"))] + melody),
                            track([(0, name("Bass"))] + notes(1, [36, 41, 43, 36], step=BAR))])
    s["format-2"] = smf(2, [track(conductor() + melody), track(conductor("Second") + notes(1, SCALE))])
    s["running-status"] = smf(1, [track(conductor()), track([(0, name("Strings"))] + chord_bars(2, 8), running=True)])
    # 25 frames a second, 40 ticks a frame.
    s["smpte-division"] = smf(1, [track(conductor()), track([(0, name("Piano"))] + notes(0, SCALE, step=1000))],
                              division=0xE728)
    s["tempo-map"] = smf(1, [track(conductor() + [(i * DIVISION, tempo(60 + (i * 7) % 140)) for i in range(1, 400)]),
                             track([(0, name("Piano"))] + chord_bars(0, 100))])
    meters = [(0, meter(4, 4)), (4 * BAR, meter(3, 4)), (4 * BAR + 4 * 3 * DIVISION, meter(6, 8)),
              (4 * BAR + 4 * 3 * DIVISION + 4 * 3 * DIVISION, meter(5, 4))]
    s["meter-changes"] = smf(1, [track([(0, name("Meters")), (0, tempo(100))] + meters),
                                 track([(0, name("Piano"))] + notes(0, [60] * 60, step=DIVISION // 2))])
    # Three beats of pickup before the first 4/4 bar: the meter event at tick 3 beats.
    s["pickup"] = smf(1, [track([(0, name("Pickup")), (0, tempo(90)), (3 * DIVISION, meter(4, 4))]),
                          track([(0, name("Melody"))] + notes(0, [67, 69, 71] + SCALE))])
    s["across-bars"] = smf(1, [track(conductor()), track([(0, name("Ties"))]
                                                         + notes(0, SCALE, start=3 * DIVISION, step=BAR, length=2 * DIVISION + BAR))])
    s["overlap-same-pitch"] = smf(1, [track(conductor()), track([(0, name("Overlap")),
                                                                 (0, on(0, 60)), (240, on(0, 60)), (480, off(0, 60)),
                                                                 (720, off(0, 60)), (960, on(0, 64)), (1440, off(0, 64))])])
    s["zero-length"] = smf(1, [track(conductor()), track([(0, name("Zero"))] + notes(0, SCALE, length=0))])
    s["no-note-offs"] = smf(1, [track(conductor()), track([(0, name("Hanging"))]
                                                          + [(i * DIVISION, on(0, p)) for i, p in enumerate(SCALE)], end=4 * BAR)])
    s["empty-tracks"] = smf(1, [track(conductor()), track([]), track([(0, name("Empty"))]),
                                track([(0, name("Piano"))] + melody), track([])])
    s["controllers-only"] = smf(1, [track(conductor()), track([(0, name("Mix")), (0, control(3, 7, 100)),
                                                               (0, control(3, 10, 64)), (DIVISION, control(3, 11, 90)),
                                                               (BAR, control(3, 1, 20))]),
                                    track([(0, name("Piano"))] + melody)])
    drum_hits = lambda ch: [e for b in range(4) for e in
                            notes(ch, [36, 42, 38, 42], start=b * BAR, step=DIVISION, length=DIVISION // 4)]
    s["drums-ch10"] = smf(1, [track(conductor()), track([(0, name("Drums"))] + drum_hits(9)),
                              track([(0, name("Piano"))] + chord_bars(0, 4))])
    s["drums-elsewhere"] = smf(1, [track(conductor()), track([(0, name("Kit"))] + drum_hits(15)),
                                   track([(0, name("Drums 10"))] + drum_hits(9)),
                                   track([(0, name("More drums 10"))] + drum_hits(9))])
    words = lambda enc: [(i * DIVISION, meta(0x05, w.encode(enc))) for i, w in enumerate(["Caf\u00e9 ", "na\u00efve ", "\u00e0 ", "l\u00e0 "])]
    s["lyrics-cp1252"] = smf(1, [track(conductor("Chanson fran\u00e7aise".encode("cp1252"))
                                       + [(0, meta(0x01, "R\u00e9sum\u00e9 \u2013 text".encode("cp1252")))]),
                                 track([(0, name("Voix"))] + words("cp1252") + notes(0, SCALE[:4]))])
    s["lyrics-utf8"] = smf(1, [track(conductor("Chanson fran\u00e7aise".encode("utf-8"))
                                     + [(0, meta(0x01, "R\u00e9sum\u00e9 \u2013 text".encode("utf-8")))]),
                               track([(0, name("Voix"))] + words("utf-8") + notes(0, SCALE[:4]))])
    s["key-signatures"] = smf(1, [track(conductor(extra=[(0, key(-3, 0)), (4 * BAR, key(2, 1)), (8 * BAR, key(7, 0))])),
                                  track([(0, name("Piano"))] + chord_bars(0, 12))])
    s["sysex"] = smf(1, [track(conductor() + [(0, sysex([0x7E, 0x7F, 0x09, 0x01, 0xF7])),
                                              (10, sysex([0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7])),
                                              (BAR, sysex([0x7F, 0x7F, 0x04, 0x01, 0x00, 0x60, 0xF7]))]),
                         track([(0, name("Piano"))] + melody)])
    s["thousand-bars"] = smf(1, [track(conductor()), track([(0, name("Long"))] + chord_bars(0, 1000)),
                                 track([(0, name("Bass"))] + [e for b in range(1000) for e in notes(1, [36, 43], start=b * BAR, step=2 * DIVISION)])])
    s["sixteen-on-one-channel"] = smf(1, [track(conductor())] + [track([(0, name("Part %d" % (i + 1)))]
                                                                       + notes(0, [48 + i], start=i * DIVISION)) for i in range(16)])
    whole = smf(1, [track(conductor()), track([(0, name("Piano"))] + melody)])
    # Cut inside the last note-off, the track's announced length reaching past the file's end.
    s["cut-short"] = whole[:len(whole) - 6]
    s["not-midi"] = b"This is a shopping list, not a song.\nMilk\nBread\n"
    return s


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", help="folder to write to (default: a new folder under the temporary folder)")
    parser.add_argument("--only", nargs="*", help="shapes to write")
    parser.add_argument("--list", action="store_true", help="list the shapes and stop")
    args = parser.parse_args()
    every = shapes()
    if args.list:
        print("\n".join(every))
        return
    out = args.out or tempfile.mkdtemp(prefix="midigen-")
    os.makedirs(out, exist_ok=True)
    for shape, data in every.items():
        if not args.only or shape in args.only:
            with open(os.path.join(out, shape + ".mid"), "wb") as f:
                f.write(data)
    print(out)


if __name__ == "__main__":
    main()
