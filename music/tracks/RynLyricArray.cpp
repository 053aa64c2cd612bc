/*
 * Runs the general array edits and then refits the durations in the lyric cells they touched.
 * Merge, paste, shift and stretch each call the base class first and hand the range it reports to
 * FitDurationsInRange, then return both ranges joined. That order matters, because the fit has to
 * see the cells as the edit left them.
 */
#include "music/tracks/RynLyricArray.h"

#include "music/events/RynLyricSegment.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2346;
}  // namespace

KepRange CRynLyricArray::FitDurationsInRange(int32_t first, int32_t end) {
    CVrxTraceScope trace(kFileId, 22);
    const KepRange span = ResolveRange(first, end);
    KepRange changed = KepNoneRange;
    if (span.first >= span.last)
        return changed;
    // The range's end is exclusive, so the last cell is the one holding the tick before it. An
    // empty range has already returned.
    for (int i = IndexAt(span.first); i != KEP_NONE && i <= IndexAt(span.last - 1); ++i) {
        auto* cell = dynamic_cast<CRynLyricSegment*>(GetAt(i));
        // Only cells whose durations really changed add to the result, each with the range
        // GetRepeatRange gives for it; cells of another class are passed over.
        if (cell != nullptr && cell->FitDurations())
            changed.Union(GetRepeatRange(i));
    }
    return changed;
}

KepRange CRynLyricArray::MergeSegments(int first, int last) {
    CVrxTraceScope trace(kFileId, 23);
    KepRange changed = CRynSegmentArray::MergeSegments(first, last);
    // If the base class reports no change there is no range to fit, and the empty result is
    // returned as it is.
    if (!changed.IsNone())
        changed.Union(FitDurationsInRange(changed.first, changed.last));
    return changed;
}

KepRange CRynLyricArray::PasteArray(int32_t tick, bool overlay, int32_t resolution, const CRynSegmentArray& source) {
    CVrxTraceScope trace(kFileId, 24);
    KepRange changed = CRynSegmentArray::PasteArray(tick, overlay, resolution, source);
    if (!changed.IsNone())
        changed.Union(FitDurationsInRange(changed.first, changed.last));
    return changed;
}

KepRange CRynLyricArray::ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                    const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
                                        CVrxTraceScope trace(kFileId, 25);
    KepRange changed = CRynSegmentArray::ShiftRange(first, end, params, repeats, autostyles);
    if (!changed.IsNone())
        changed.Union(FitDurationsInRange(changed.first, changed.last));
    return changed;
}

KepRange CRynLyricArray::StretchRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                      const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
                                          CVrxTraceScope trace(kFileId, 26);
    KepRange changed = CRynSegmentArray::StretchRange(first, end, params, repeats, autostyles);
    // Stretching can alter cell lengths throughout the reported range, so all of it is fitted
    // rather than just the part the caller named.
    if (!changed.IsNone())
        changed.Union(FitDurationsInRange(changed.first, changed.last));
    return changed;
}
