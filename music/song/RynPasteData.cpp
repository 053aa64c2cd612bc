/*
 * Resets a paste description to its empty state and answers two questions about it: how many
 * copied tracks have a given kind, and whether the whole zone needs a refresh.
 */
#include "music/song/RynPasteData.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynPartRecord.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2155;
} // namespace

CRynPasteData::CRynPasteData() : pastePosition(KEP_NONE), firstTargetBar(KEP_NONE)
{
}

CRynPasteData::~CRynPasteData() = default;

// Puts every field back to its constructed value; bars and tracks own their cells, so pointers
// into them end here.
void CRynPasteData::Clear()
{
    CVrxTraceScope trace(kFileId, 1);
    trackCount = 0;
    length = 0;
    offset = 0;
    bars.reset();
    tracks.clear();
    extendsPastEnd = 0;
    pastePosition = KEP_NONE;
    firstTargetBar = KEP_NONE;
    singleCell = 0;
    targetIds.clear();
    pasteMode = 0;
    pasteBars = 0;
}

int CRynPasteData::CountTracksOfKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 2);
    int count = 0;
    for (const RynPasteTrack& track : tracks)
        count += RynTrackKind(track.partId) == kind ? 1 : 0;
    return count;
}

bool CRynPasteData::RefreshesWholeZone() const
{
    CVrxTraceScope trace(kFileId, 3);
    // A replace or merge answers false only while extendsPastEnd and pasteBars are both zero.
    return pasteMode == kInsert || pasteMode == kAppend || extendsPastEnd != 0 || pasteBars != 0;
}
