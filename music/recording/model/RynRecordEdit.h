#pragma once
#include "music/song/RynCell.h"

#include <cstdint>
#include <functional>

class CRynSection;
class CRynSegment;
class CRynUndoManager;

// Where the user stood when the take was stored, for the undo step to go back to.
struct RynRecordEditPlace {
    uint16_t zoneId = 0;
    RynCell cursor;
    RynCellRange range;
};

// Stores a recorded cell into its section as one undoable edit, so that Undo removes the
// whole take (every pass of a loop recording) in one step. Answers the cells that changed.
// alsoInStep makes other recorded changes (the part set up during recording) in the same step.
RynCellRange RynStoreRecordedCell(CRynSection& section, CRynUndoManager& undo, const RynRecordEditPlace& place,
                                  int32_t track, int32_t segment, const CRynSegment& recorded,
                                  const std::function<void()>& alsoInStep = {});
