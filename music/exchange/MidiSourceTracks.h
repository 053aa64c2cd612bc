#pragma once
#include "music/exchange/MidiImportOptions.h"

#include <memory>
#include <string>
#include <vector>

// How the sources of a MIDI file are named in the Import Midi wizard.
struct MidiSourceLabels {
    // A chunk without a track name, by its number from 1.
    std::string chunkFormat = "Track#%d";
    // The part of a chunk that holds its events without a channel.
    std::string common = "common";
    // A channel part, by its channel number.
    std::string channelFormat = "ch.%02d";
    // Channel numbers shown from 1 rather than from 0.
    bool channelsFromOne = true;
};

// Splits the file's track chunks into one source per channel, named "chunk / part": the
// chunk's own track name (its number for a chunk without one; nothing for a file of format
// 0), then "common" for its events without a channel or the channel. A common part of
// nothing but names, texts, channel prefixes and ports is left out.
void BuildMidiSourceTracks(const std::vector<CKepMidiTrack>& chunks, int format, const MidiSourceLabels& labels,
                           std::vector<std::unique_ptr<MidiImportSource>>& sources);

// The texts of a file written in UTF-8 (its texts, copyright, track and instrument names,
// words, markers and cues) become the program's Windows-1252 text. A file is read as UTF-8
// only when every such text is UTF-8 and one holds a character beyond ASCII; a single other
// accented byte means the file is in Windows-1252 already, and nothing changes.
void ReadMidiTextsAsProgramText(std::vector<CKepMidiTrack>& chunks);

// The file's own title: the first track name of its first chunk, trimmed; empty without one,
// and empty when it is controlName, the name this program gives the control track of its own
// exports (such a file is titled by its file name).
std::string FindMidiFileTitle(const std::vector<CKepMidiTrack>& chunks, const std::string& controlName);

// Autoselect: the sources on the drum channel (9) and the common parts, then, while the quota
// lasts, the source with the most notes among the rest (the first of equals); none without notes.
// With a quota, every line in the bass register (below E3 on average) is chosen as well.
std::vector<bool> AutoselectMidiSources(const std::vector<std::unique_ptr<MidiImportSource>>& sources, int quota);
