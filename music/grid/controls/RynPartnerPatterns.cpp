/*
 * Finds which patterns of a type set suit the harmony on the linked partner track during one
 * segment. The partner's notes over that span are gathered into a link context, their combined
 * pitch classes go to a matcher, and its results fill the caller's map. The returned marks carry
 * the colour and an optional root for highlighting.
 */
#include "music/grid/controls/RynPartnerPatterns.h"

#include "framework/foundation/KepValueMap.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynLinkContext.h"
#include "common/VrxTraceScope.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2285;
}  // namespace

namespace {
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kScaleTrack = 0x0300;
constexpr int kMatchWithin = 3;   // chord types within the notes
constexpr int kMatchHolding = 2;  // scales holding the notes
constexpr int kTolerance = 12;
} // namespace

RynPartnerMarks RynFindPartnerPatterns(const CRynSection& section, int track, int segment, bool chords,
                                       uint16_t linkMask, const CRynFormulaSettings& types, CKepValueMap& counts)
{
    CVrxTraceScope trace(kFileId, 1);
    RynPartnerMarks marks;
    // Emptied before the early returns, so a failed search leaves no old counts behind.
    counts.RemoveAll();
    const uint16_t partner = chords ? kScaleTrack : kChordTrack;
    const uint16_t trackId = section.GetTrackId(track);
    if ((section.GetParts().GetLinkFlags(partner, trackId) & linkMask) == 0 || section.FindTrack(partner) < 0)
        return marks;
    CRynLinkContext context;
    // LinkTrack must run first, as the later tests read the context it fills.
    if (!section.LinkTrack(context, partner, section.GetSegmentRange(track, segment)) ||
        context.GetItemCount() == 0 || context.GetCombinedClasses() == 0)
        return marks;
    CRynMatcher matcher;
    matcher.FindPatterns(context.GetCombinedClasses(), chords ? kMatchWithin : kMatchHolding, 0xFFFF, kTolerance,
                         false, types);
    matcher.FillPatternList(counts, false);
    std::vector<uint32_t> patterns;
    // With two or more patterns there is no single root, so reference stays 0.
    if (context.GetPatterns(patterns) == 1)
        marks.reference = RynMakePattern(uint8_t(RynGetPatternRoot(patterns[0])), 0);
    marks.colour = chords ? 208 : 204;
    // Set without looking at counts, so it tells that the partner had harmony, not that a type
    // matched.
    marks.found = true;
    return marks;
}
