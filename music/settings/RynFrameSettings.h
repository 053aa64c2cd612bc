#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>

// How the chord sheet prints (group 251): the line length, the sizes and spacing of its
// lines, what divides sections, where frames go, bar marks, and how chords and lyrics fit.
class CRynFrameSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynFrameSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // Quarter notes per line: 0 takes the song's own line length, else 8 to 32.
    int32_t lineQuarters = 0;
    int16_t sizeLine = 0; // -2 to 2, Smallest to Largest
    int16_t spaceLine = 0; // -2 to 2
    uint16_t sectionDivider = 2; // nothing, new line, new line with a gap, page break
    uint16_t frameCover = 1; // nothing, the lyrics, chords and lyrics
    uint16_t barMarks = 1; // none, marks, numbers
    uint16_t fitChord = 3; // compress, shift, both (1-3)
    uint16_t slashChord = 0; // never, if specified, if inversion
    uint16_t fitLyric = 3; // compress, shift, both (1-3)
    bool timeSignatures = true;
};
