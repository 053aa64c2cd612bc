/*
 * Grows a range setting just enough to include the notes marked as used, and reports whether it
 * had to change. The event's type decides how the range is stored and compared; an unknown type, a
 * null argument or an empty map gives false and leaves the setting alone.
 */
#include <algorithm>

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynDrumKitIndex.h"

namespace {
constexpr uint16_t kFileId = 2024;
constexpr uint8_t kUsed = 1;
constexpr uint8_t kNotFound = 128;
} // namespace

bool WidenRangeSetting(CKepEventKernel* setting, const CKepMidiMap* used)
{
    CVrxTraceScope trace(kFileId, 1);
    if (setting == nullptr || used == nullptr)
        return false;
    const uint8_t lowest = used->FindFirst(kUsed);
    const uint8_t highest = used->FindLast(kUsed);
    if (lowest == kNotFound)
        return false;
    switch (setting->GetType()) {
    case RYN_SEG_CHORD_RANGE:
        // The chord range stores its upper end exclusively: with 64 stored, note 63 fits, while
        // note 64 raises it to 65.
        if (highest < setting->GetDword(0))
            return false;
        setting->SetDword(0, uint32_t(highest) + 1);
        return true;
    case RYN_SEG_NOTE_RANGE: {
        const uint8_t low = setting->GetByte(0);
        const uint8_t high = setting->GetByte(1);
        if (lowest >= low && highest <= high)
            return false;
        setting->SetByte(0, std::min(lowest, low));
        setting->SetByte(1, std::max(high, highest));
        return true;
    }
    case RYN_SEG_DRUM_KIT: {
        // The kit is indexed with and without the used notes; only a larger count shows that they
        // add something.
        CRynDrumKitIndex kitAlone;
        kitAlone.Build(setting, nullptr);
        CRynDrumKitIndex kitWithUsed;
        kitWithUsed.Build(setting, used);
        if (kitWithUsed.GetCount() <= kitAlone.GetCount())
            return false;
        const auto& pitches = kitWithUsed.GetPitches();
        setting->SetData(int(pitches.size()), pitches.data());
        return true;
    }
    default:
        return false;
    }
}
