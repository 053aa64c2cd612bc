#pragma once
#include "framework/settings/KepDisplaySettings.h"

// The display elements of the music layer's screens.
class CRynDisplaySettings : public CKepDisplaySettings {
    KEP_SETTINGS_CLASS(CRynDisplaySettings)
public:
    CRynDisplaySettings();

    bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id, uint16_t scheme, const CKepDisplayElement* text,
                    const CKepDisplayElement* background) const override;
    // An element's sample text in bold at the left and a note drawn as the segment editor
    // shows it, in shades of the element's colour.
    void DrawNoteSample(KepDC& dc, const KepRect& rect, const CKepDisplayElement& element) const;
};

// count copies of a character; empty for a count of 0 or less.
std::string RepeatChar(char character, int count);
