#pragma once
#include "framework/foundation/KepMidiMap.h"
#include "framework/settings/KepSettings.h"

#include <array>
#include <cstdint>

// Recording from a MIDI keyboard (group 207): the keyboard range, how keys map onto
// melody pitches, rhythm and drum voices, the transport keys, capture delays, count-off,
// metronome and tempo adjustment. Each field is stored under the key of its name.
class CRynRecordSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynRecordSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // The keyboard range and the fields of one track kind (0: all of them).
    void ResetForKind(int trackKind);

    // The key map for recording a rhythm (2), melody (4) or drum (5) track: entry k is the
    // voice or the index into the pitch list that key k plays, 128 for none.
    void BuildKeyMap(CKepMidiMap& map, int trackKind, int count, const CKepMidiMap& pitches, uint16_t scaleMask) const;
    // Entry n (1-12, C = 1) is the semitones keyboard note n is moved by; none is INT32_MIN.
    std::array<int32_t, 13> BuildMelodyNoteOffsets(uint16_t scaleMask) const;
    // Puts the transport codes (zero-terminated) on free keys; 0 means no code.
    void BuildTransportKeyMap(CKepMidiMap& map, const uint8_t* codes, const CKepMidiMap& keysInUse) const;

    uint8_t keyLeft = 36;
    uint8_t keyRight = 95;
    uint16_t mkm = 1;
    uint16_t esmMel = 1;
    uint16_t rkm = 0;
    uint8_t rKey = 128;
    uint16_t dkm = 2;
    uint8_t dKey = 128;
    uint16_t cCap = 4;
    uint16_t sCap = 1;
    uint16_t countOff = 1;
    uint16_t recMet = 1;
    int32_t tempoAdj = 0;
    uint16_t rtm = 1;
    bool joinTones = true;

private:
    void BuildRhythmMap(CKepMidiMap& map, int count) const;
    void BuildDrumMap(CKepMidiMap& map, int count, const CKepMidiMap& pitches) const;
    void BuildMelodyMap(CKepMidiMap& map, int count, const CKepMidiMap& pitches, uint16_t scaleMask) const;
    // The scale mask in keyboard notes when the keyboard sounds t semitones higher.
    static uint16_t RotateMask(uint16_t mask, int t);
};

int CaptureDelayMs(int step);
int TempoAdjustPercent(int step);
bool IsGuitarRhythmMapping(int mode);
