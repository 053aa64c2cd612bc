/*
 * Stores a recorded cell in its section inside one undo transaction, with an optional callback
 * making further changes in the same step.
 */
#include "music/recording/model/RynRecordEdit.h"

#include "music/events/RynSegment.h"
#include "music/song/RynSection.h"
#include "music/song/RynUndoManager.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2243;
}  // namespace

namespace {

// The undo step's name: "Record".
constexpr uint16_t kOpRecordEdit = 119;

} // namespace

RynCellRange RynStoreRecordedCell(CRynSection& section, CRynUndoManager& undo, const RynRecordEditPlace& place,
                                  int32_t track, int32_t segment, const CRynSegment& recorded,
                                  const std::function<void()>& alsoInStep)
{
    CVrxTraceScope trace(kFileId, 1);
    undo.BeginTransaction(kOpRecordEdit, place.zoneId, place.cursor, place.range, nullptr);
    // Runs after the transaction opens and before the segment is set, so its changes belong to the
    // step. The test is needed because calling an empty std::function throws.
    if (alsoInStep)
        alsoInStep();
    const RynCellRange changed = section.SetSegment(track, segment, recorded);
    // Closed with the same place it was opened with.
    undo.EndTransaction(place.zoneId, place.cursor, place.range, nullptr);
    return changed;
}
