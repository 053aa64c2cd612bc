#pragma once
#include "music/settings/RynFormatSettings.h"

#include <vector>

// The product's print elements: the part elements 400-413, the ordered list of 50 with
// their report kinds, and which elements format each track.
class CFormatSettings : public CRynFormatSettings {
    KEP_SETTINGS_CLASS(CFormatSettings)
public:
    CFormatSettings();
    void GetTrackElementIds(const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements,
        std::vector<uint16_t>& secondElements) const override;
    void GetStaffTrackElementIds(const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements) const override;
    // The part elements 400-413 show their sample text, as the framework draws a print element.
    bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id) const override;
};
