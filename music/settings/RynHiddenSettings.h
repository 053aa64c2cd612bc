#pragma once
#include "framework/settings/KepHiddenSettings.h"

// The music layer's remembered state: the metronome tool, dialog sizes and switches.
class CRynHiddenSettings : public CKepHiddenSettings {
    KEP_SETTINGS_CLASS(CRynHiddenSettings)
public:
    CRynHiddenSettings();

    // The metronome's meter must be one of the allowed meters and its accents must fit it.
    bool ReadFromMap(const KepStringMap& map) override;
};

// 0 all, 1 odds, 2 evens, 3 thirds; a pattern that does not fit the numerator becomes 0.
bool ValidateAccentPattern(int32_t& pattern, int32_t numerator);
