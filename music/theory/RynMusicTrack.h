#pragma once
#include "framework/foundation/KepEventArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepEventState;
class CKepMidiMap;
class CKepMidiTrack;
class CKepValueArray;

// Note statistics of a track.
struct RynNoteStats {
    uint8_t lowest = 128;
    uint8_t highest = 128;
    int32_t counted = 0;
    int32_t skipped = 0;
    int32_t others = 0;
};

// Empties the state and adds the 18 set-up events every sounding track starts from.
void RynSetDefaultControllerState(CKepEventState& state);

// One compiled or recorded track of music events, with an optional initial controller
// state played before them.
class CRynMusicTrack : public CKepEventArray {
public:
    CRynMusicTrack();
    ~CRynMusicTrack() override;

    // A copy of the state becomes the track's own; null deletes it.
    void SetInitialState(const CKepEventState* state);
    const CKepEventState* GetInitialState() const { return m_initialState.get(); }

    // One point per event of the kind: its tick and its small value at the index, signed.
    void CollectValues(CKepValueArray& values, uint32_t kind, int valueIndex) const;

    // Copies of the state's events ahead of the events at the tick (null: the own state).
    void InsertState(int32_t tick, const CKepEventState* state);
    // Sustain off, then reset all controllers, after the events at the tick.
    void InsertResetState(int32_t tick);
    void Clear(bool keepState);
    // The next time signature at or after the index (with knownOnly, of the known meters).
    int FindValidTimeSig(int start, bool knownOnly) const;
    // Mode 0 drops notes that cross an edge, 1 cuts them, 2 keeps them; KEP_NONE ends are open.
    void Crop(int32_t start, int32_t end, int mode);
    // -12..12 semitones, folding an octave at the ends; answers the events rewritten.
    int Transpose(int32_t semitones);
    void GetNoteStats(RynNoteStats& stats, CKepMidiMap& pitches, int32_t minimumLength, bool skipQuiet) const;
    // Per kind of the list (every music kind but notes without one): the first event, the
    // one with the greatest first value, or the last at or before the tick.
    void CaptureFirstState(CKepEventState* state, const std::vector<uint32_t>* kinds) const;
    void CaptureMaxState(CKepEventState* state, const std::vector<uint32_t>* kinds) const;
    void CaptureStateAt(CKepEventState* state, int32_t tick, const std::vector<uint32_t>* kinds) const;
    // The texts of the kind's events joined by CR LF and trimmed.
    std::string CollectTexts(uint32_t kind, bool firstOnly, bool remove);
    // Writes the track as MIDI on the channel (128: non-channel events only), note-offs
    // merged in before the events of their tick; a null message holds the track to end.
    void WriteMidiTrack(CKepMidiTrack& target, uint8_t channel, int32_t end, uint16_t mode) const;
    // Rebuilds the track from one channel of a MIDI track; answers the events it could
    // not use, which go to the leftover track when one is given.
    int ReadMidiTrack(const CKepMidiTrack& source, uint8_t channel, int32_t end, CKepEventArray* leftovers);
    // One line per event: tick, then the event's description; the voice namer, when given,
    // names programs.
    void Dump(std::string& text, uint16_t preference, bool lowerOctave,
              const std::function<std::string(int)>& voiceName = {}) const;

private:
    std::unique_ptr<CKepEventState> m_initialState;
};

// Writes every event of the state as MIDI on the channel into the batch, in state order.
class CKepMidiBatch;
void RynOutputState(CKepMidiBatch& batch, const CKepEventState& state, uint8_t channel);

// The heading of a dump, with an optional centred title.
void RynDumpHeader(std::string& text, const char* title);
