// Lyric texts as lyric meta events.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRenderSupport.h"
#include "music/tracks/RynTrackWriter.h"

namespace {
constexpr uint16_t kFileId = 2348;
constexpr uint32_t kText = 0x36900001;
}  // namespace

// Takes a section-level request: the section state must be set, and the part state and link
// context must be null. A refused request asserts and yields an empty track, not a null pointer.
// Only cell 0 is checked for its type.
std::unique_ptr<CRynMusicTrack> CRynLyricArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    auto track = std::make_unique<CRynMusicTrack>();
    if (request.linkContext != nullptr || request.sectionState == nullptr || request.partState != nullptr ||
        !RynSpanIsInside(request, *this) || (!IsEmpty() && dynamic_cast<CRynLyricSegment*>(GetAt(0)) == nullptr)) {
        AssertFail(2155);
        return track;
    }
    // Cells are read as stored: a repeat cell of the lyric track sings nothing.
    for (int n = 0; n < GetCount(); ++n) {
        const int64_t cellStart = GetStart(n);
        if (cellStart >= request.end)
            break;
        const CRynSegment& cell = *GetAt(n);
        const int32_t period = cell.GetLength();
        // The period is the step of the loop below, so a cell without length would never end it.
        if (cell.IsEmpty() || period <= 0)
            continue;
        // The cell's words repeat until its slot is full. With a period of 480 in a slot of 1200,
        // passes begin at 0, 480 and 960, and a word at 300 is dropped from the third because 1260
        // is past the slot.
        for (int64_t offset = 0; offset < GetLength(n); offset += period) {
            for (int k = 0; k < cell.GetCount(); ++k) {
                const int64_t inCell = cell.GetTime(k) + offset;
                if (inCell >= GetLength(n))
                    break;
                const int64_t x = cellStart + inCell;
                if (x >= request.end)
                    return track;
                // Words that begin before the span are left out even if their length reaches into
                // it.
                if (x >= request.start)
                    RenderText(*track, int32_t(x), *cell.GetEvent(k));
            }
        }
    }
    return track;
}

void CRynLyricArray::RenderText(CRynMusicTrack& track, int32_t tick, const CKepEventKernel& text) const {
    CVrxTraceScope trace(kFileId, 29);
    CRynTrackWriter out(track);
    const uint32_t kind = text.GetType();
    const uint32_t family = KepEventFamily(kind);
    // Events of these two families go out unchanged, before the check that accepts only text
    // events.
    if (family == 0x10 || family == 0x20) {
        out.Copy(tick, text);
        return;
    }
    if (kind != kText) {
        AssertFail(2156);
        return;
    }
    std::string s = text.GetDataString();
    // Strips the stored word marks: "[la_" is written as "la-". A text of just "[" becomes empty
    // and writes no event.
    if (!s.empty() && s.front() == '[')
        s.erase(0, 1);
    if (!s.empty() && s.back() == '_')
        s.back() = '-';
    if (!s.empty())
        out.Lyric(tick, RynGetDuration(text), s);
}
