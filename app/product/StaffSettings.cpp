#include "app/product/StaffSettings.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 9213;

// The parts top to bottom as a lead sheet sets them: the chord symbols over the melody, the
// words under it, then the other parts in the product's order.
constexpr uint16_t kPartTracks[] = { 0x0100, 0x0400, 0x0600, 0x0401, 0x0300, 0x0200, 0x0402, 0x0500 };
} // namespace

void CStaffSettings::SetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynStaffSettings::SetDefaults();
    RemoveAllItems();
    auto control = NewTrackItem();
    control->trackId = 0;
    control->active = true;
    control->controlFlags = 7;
    AppendItem(std::move(control));
    const bool everyPart = GetVariant() == 1;
    for (uint16_t trackId : kPartTracks) {
        if (!everyPart && trackId == 0x0500)
            continue;
        auto item = NewTrackItem();
        item->trackId = trackId;
        item->active = everyPart || trackId == 0x0100 || trackId == 0x0400 || trackId == 0x0600;
        // A chord written with its bass ("D/F#") shows it.
        if (trackId == 0x0100)
            item->slash = 1;
        AppendItem(std::move(item));
    }
}
