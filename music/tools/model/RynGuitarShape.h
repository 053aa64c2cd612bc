#pragma once
#include "music/tools/model/RynToolEntry.h"
#include "music/theory/RynPitchArray.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CRynFormulaSettings;

// A chord shape on a six-string guitar in standard tuning, lowest string first: a fret per
// string (0 open), 127 a muted string, 126 undecided. It sounds the open pitch plus the
// fret, and names the chords those pitches make.
class CRynGuitarShape {
public:
    static constexpr int kStrings = 6;
    static constexpr uint8_t kMuted = 127;
    static constexpr uint8_t kUndecided = 126;
    static constexpr uint8_t kHighestFret = 19;
    static constexpr uint8_t kNoPitch = 128;
    static constexpr std::array<uint8_t, kStrings> kOpenPitches{40, 45, 50, 55, 59, 64};

    // How a chord taken from the shape keeps the shape's sound: 0 the chord alone, 1 with
    // the lowest string as its bass, 2 with every string as its voicing.
    enum InversionMode : uint16_t { kIgnore = 0, kBassPitch = 1, kExact = 2 };

    CRynGuitarShape();
    explicit CRynGuitarShape(const std::array<uint8_t, kStrings>& frets) : frets_(frets) { }

    uint8_t GetFret(int string) const;
    void SetFret(int string, uint8_t fret);
    bool HasFret() const;
    // 128 for a string that sounds nothing.
    uint8_t GetStringPitch(int string) const;
    // The sounding pitches in string order, each once.
    int CollectPitches(CRynPitchArray& pitches) const;
    // At most eight chords whose notes hold every pitch of the shape, best first: the symbol
    // and, when the shape lacks tones of the chord, the lead text and the missing tones'
    // note names joined by ",", spelled with the flat mask and the naming style.
    int FindChords(const CRynFormulaSettings& chords, uint16_t flats, int namingStyle, const std::string& missingLead,
        std::vector<RynToolEntry>& found) const;

    // What a chord cell receives for the chosen chord (0 for none): its bass (128 none)
    // and, when it carries one, a voicing made exactly voiceCount long.
    struct ChordChoice {
        uint32_t pattern = 0;
        uint8_t bass = kNoPitch;
        bool hasVoicing = false;
        CRynPitchArray voicing;
    };
    ChordChoice MakeChordChoice(uint32_t chord, int mode, int voiceCount) const;

private:
    std::array<uint8_t, kStrings> frets_;
};
