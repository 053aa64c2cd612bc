/*
 * Turns a song command into an adjust operation, finds that operation's undo kind, and packs the
 * choices of the adjust sheet into a record of numbered values. Both lookups search the same
 * table, so a new operation needs a row there to be reached from a command and to get an undo
 * kind. Packing does not use the table; it resets the record, then fills it, with a separate path
 * for Normalize.
 */
#include "music/songedits/AdjustChoice.h"

#include "music/tracks/RynSegmentArray.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2288;
}  // namespace

namespace {
struct Operation {
    int command;
    uint16_t operation;
    uint16_t undoKind;
};
// The numbers are not evenly spaced: the commands skip 59946 and the undo kinds jump from 138 to
// 142, so they are looked up rather than computed by an offset.
constexpr Operation kOperations[] = {
    { 59939, RYN_ADJUST_TRANSPOSE, 132 },
    { 59940, RYN_ADJUST_VELOCITIZE, 133 },
    { 59941, RYN_ADJUST_QUANTIZE, 134 },
    { 59942, RYN_ADJUST_HUMANIZE, 135 },
    { 59943, RYN_ADJUST_SWINGIZE, 136 },
    { 59944, RYN_ADJUST_SHIFT, 137 },
    { 59945, RYN_ADJUST_STRETCH, 138 },
    { 59947, RYN_ADJUST_NORMALIZE, 142 },
};
} // namespace

uint16_t AdjustOperationFromCommand(int command)
{
    CVrxTraceScope trace(kFileId, 1);
    for (const Operation& entry : kOperations)
        if (entry.command == command)
            return entry.operation;
    return 0;
}

uint16_t AdjustUndoKind(uint16_t operation)
{
    CVrxTraceScope trace(kFileId, 2);
    for (const Operation& entry : kOperations)
        if (entry.operation == operation)
            return entry.undoKind;
    return 0;
}

void RynFillAdjustParams(const RynAdjustChoice& choice, RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 3);
    // Has to come before the assignments. Normalize returns early without writing value7, which
    // then stays as this call leaves it.
    InitAdjustParams(params);
    params.operation = choice.operation;
    params.option = choice.trackId;
    params.rangeStart = choice.firstBar;
    params.rangeEnd = choice.lastBar;
    params.value1 = choice.amount;
    params.value2 = choice.velocityMode;
    params.value3 = choice.velocity1;
    params.value4 = choice.velocity2;
    params.value5 = choice.normalizeOptions;
    params.value6 = choice.swing;
    params.value8 = choice.strength;
    params.value9 = choice.limitMode;
    params.value14 = choice.shiftTail ? 1 : 0;
    // Normalize takes its concurrency window where the others take their switches.
    if (choice.operation == RYN_ADJUST_NORMALIZE) {
        params.value10 = choice.fraction;
        return;
    }
    params.value7 = choice.fraction;
    // The four switches share value10 as bits, the same field that holds a plain number for
    // Normalize, so a reader must look at the operation first.
    params.value10 = (choice.locations ? CRynSegmentArray::kAdjustLocations : 0)
        | (choice.durations ? CRynSegmentArray::kAdjustDurations : 0)
        | (choice.preserveSequence ? CRynSegmentArray::kAdjustPreserveSequence : 0)
        | (choice.preserveOverlaps ? CRynSegmentArray::kAdjustPreserveOverlaps : 0);
}
