#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <string_view>

// How the lyric sheet prints (group 261): which of section labels, chords and lyrics it
// holds, its size and spacing, marker labels, page breaks, beat marks and word joining.
class CRynBriefSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynBriefSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // The characters a beat mark may be, in the order the options list them.
    static std::string_view GetBeatChars();
    // 100 + 2 x step percent for a sizing step of -25 to 25, else 0.
    static int GetSizePercent(int step);

    bool sections = true;
    bool chords = false;
    bool lyrics = true;
    int16_t sizeLine = 0; // -25 to 25
    int16_t spaceLine = 0; // -2 to 2
    int16_t spaceSection = 0; // -2 to 2
    uint16_t markLabel = 1; // with the text, aligned left
    bool wholeSections = true; // a section never breaks across pages
    bool beatMarks = true;
    uint8_t beatChar = '/';
    uint16_t slashBass = 0; // never, if specified, if inversion
    bool lyricsBelow = true;
    bool joinHyphens = true;
};
