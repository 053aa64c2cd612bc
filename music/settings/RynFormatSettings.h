#pragma once
#include "framework/settings/KepFormatSettings.h"

#include <cstdint>
#include <vector>

// The print elements of the music sheets (201-232) and the mapping of tracks to them,
// which the product supplies.
class CRynFormatSettings : public CKepFormatSettings {
    KEP_SETTINGS_CLASS(CRynFormatSettings)
public:
    CRynFormatSettings();

    bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id) const override;

    // The elements that format each track in the chord and lyric sheets.
    virtual void GetTrackElementIds(const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements,
        std::vector<uint16_t>& secondElements) const;
    // The same for the staff sheet.
    virtual void GetStaffTrackElementIds(const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements) const;
};
