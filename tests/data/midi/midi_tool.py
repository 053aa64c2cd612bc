#!/usr/bin/python3
"""Reads and writes MIDI files with other tools, for the interoperability tests.

  dump FILE      every event as read by mido: "track tick HEX" lines
  csvdump FILE   the same from midicsv's listing (meta events without their data)
  make FILE      writes a file through mido: several tracks, running status, SysEx,
                 meta events of every kind
"""
import subprocess
import sys

import mido


def hexs(values):
    return ''.join('%02X' % v for v in values)


def canonical(track_index, tick, raw):
    # A note on without velocity ends the note, as every reader treats it.
    if len(raw) == 3 and raw[0] & 0xF0 == 0x90 and raw[2] == 0:
        raw = [0x80 | (raw[0] & 0x0F), raw[1], 0]
    return '%d %d %s' % (track_index, tick, hexs(raw))


def dump(path):
    for index, track in enumerate(mido.MidiFile(path).tracks):
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.is_meta:
                if msg.type == 'end_of_track':
                    continue
                raw = msg.bytes()
                # FF, type, length, data: keep the type and the data.
                at = 2
                while raw[at] & 0x80:
                    at += 1
                print(canonical(index, tick, [0xFF, raw[1]] + list(raw[at + 1:])))
            elif msg.type == 'sysex':
                print(canonical(index, tick, [0xF0] + list(msg.data)))
            else:
                print(canonical(index, tick, msg.bytes()))


META_TYPES = {
    'Sequence_number': 0x00, 'Text_t': 0x01, 'Copyright_t': 0x02, 'Title_t': 0x03,
    'Instrument_name_t': 0x04, 'Lyric_t': 0x05, 'Marker_t': 0x06, 'Cue_point_t': 0x07,
    'Channel_prefix': 0x20, 'MIDI_port': 0x21, 'Tempo': 0x51, 'SMPTE_offset': 0x54,
    'Time_signature': 0x58, 'Key_signature': 0x59, 'Sequencer_specific': 0x7F,
}
CHANNEL = {'Note_off_c': 0x80, 'Note_on_c': 0x90, 'Poly_aftertouch_c': 0xA0, 'Control_c': 0xB0,
           'Program_c': 0xC0, 'Channel_aftertouch_c': 0xD0, 'Pitch_bend_c': 0xE0}


def csvdump(path):
    result = subprocess.run(['midicsv', path], capture_output=True, text=True, encoding='latin-1')
    if result.returncode != 0 or result.stderr:
        sys.stderr.write(result.stderr)
        sys.exit(1)
    for line in result.stdout.splitlines():
        fields = [f.strip() for f in line.split(',')]
        track, tick, kind = int(fields[0]) - 1, int(fields[1]), fields[2]
        args = fields[3:]
        if kind in CHANNEL:
            values = [int(a) for a in args]
            status = CHANNEL[kind] | values[0]
            if kind == 'Pitch_bend_c':
                raw = [status, values[1] & 0x7F, values[1] >> 7]
            else:
                raw = [status] + values[1:]
            print(canonical(track, tick, raw))
        elif kind == 'System_exclusive':
            data = [int(a) for a in args[1:]]
            if data and data[-1] == 0xF7:
                data = data[:-1]
            print(canonical(track, tick, [0xF0] + data))
        elif kind in META_TYPES:
            print(canonical(track, tick, [0xFF, META_TYPES[kind]]))
        elif kind == 'Unknown_meta_event':
            print(canonical(track, tick, [0xFF, int(args[0])]))


def make(path):
    mid = mido.MidiFile(type=1, ticks_per_beat=384)
    conductor = mido.MidiTrack()
    conductor += [
        mido.MetaMessage('sequence_number', number=7, time=0),
        mido.MetaMessage('track_name', name='Conductor', time=0),
        mido.MetaMessage('copyright', text='(c) nobody', time=0),
        mido.MetaMessage('text', text='made elsewhere', time=0),
        mido.MetaMessage('set_tempo', tempo=428571, time=0),
        mido.MetaMessage('time_signature', numerator=6, denominator=8, clocks_per_click=36,
                         notated_32nd_notes_per_beat=8, time=0),
        mido.MetaMessage('key_signature', key='Bbm', time=0),
        mido.MetaMessage('smpte_offset', frame_rate=25, hours=1, minutes=2, seconds=3, frames=4,
                         sub_frames=5, time=0),
        mido.MetaMessage('marker', text='Intro', time=0),
        mido.MetaMessage('cue_marker', text='Go', time=384),
        mido.MetaMessage('set_tempo', tempo=500000, time=384),
        mido.MetaMessage('sequencer_specific', data=[0x7D, 1, 2], time=0),
        mido.UnknownMetaMessage(0x4B, data=[1, 2, 3], time=0),
        mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0),
    ]
    mid.tracks.append(conductor)
    piano = mido.MidiTrack()
    piano += [
        mido.MetaMessage('track_name', name='Piano', time=0),
        mido.MetaMessage('instrument_name', name='Grand', time=0),
        mido.MetaMessage('channel_prefix', channel=2, time=0),
        mido.MetaMessage('midi_port', port=1, time=0),
        mido.Message('program_change', channel=2, program=1, time=0),
        mido.Message('control_change', channel=2, control=7, value=100, time=0),
    ]
    # Runs of one status are written with running status.
    for step in range(16):
        note = 48 + (step * 5) % 24
        piano.append(mido.Message('note_on', channel=2, note=note, velocity=64 + step, time=0 if step == 0 else 96))
        piano.append(mido.Message('note_on', channel=2, note=note, velocity=0, time=90))
    piano.append(mido.Message('pitchwheel', channel=2, pitch=-8192, time=10))
    piano.append(mido.Message('pitchwheel', channel=2, pitch=8191, time=10))
    piano.append(mido.Message('aftertouch', channel=2, value=33, time=0))
    piano.append(mido.Message('polytouch', channel=2, note=60, value=44, time=0))
    piano.append(mido.MetaMessage('lyrics', text='la', time=5))
    mid.tracks.append(piano)
    drums = mido.MidiTrack()
    for step in range(8):
        drums.append(mido.Message('note_on', channel=9, note=36 + step % 3, velocity=100, time=192))
        drums.append(mido.Message('note_off', channel=9, note=36 + step % 3, velocity=0, time=20))
    mid.tracks.append(drums)
    mid.save(path)


if __name__ == '__main__':
    {'dump': dump, 'csvdump': csvdump, 'make': make}[sys.argv[1]](sys.argv[2])
