#pragma once

class CKepMidiStream;

// Plays two streams as one: the records of both in time order, the first stream's first at
// equal times, the second's ticks scaled to the first's ticks per quarter note. The header
// (tempo, volume, reverb, user value) is the first stream's. False, with the merged stream
// left empty, when either stream is not ready or its records do not read whole.
bool RynMergeStreams(const CKepMidiStream& first, const CKepMidiStream& second, CKepMidiStream& merged);
