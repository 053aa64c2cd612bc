// The adjust commands' operations and undo kinds, and how a choice is packed into the record
// the section applies.
#include "music/songedits/AdjustChoice.h"

#include "music/tracks/RynSegmentArray.h"

#include <gtest/gtest.h>

namespace {

// Undo kinds keep step with the operations only up to 7: operations 1 to 7 give 132 to 138, then 8
// jumps to 142, so the kind is not simply operation + 131. Commands 59946 and 59938 are no adjust
// commands and give 0 for both.
TEST(AdjustChoiceTest, EachAdjustCommandHasItsOperationAndUndoKind)
{
    const struct {
        int command;
        uint16_t operation;
        uint16_t undoKind;
    } cases[] = {
        { 59939, 1, 132 },
        { 59940, 2, 133 },
        { 59941, 3, 134 },
        { 59942, 4, 135 },
        { 59943, 5, 136 },
        { 59944, 6, 137 },
        { 59945, 7, 138 },
        { 59947, 8, 142 },
        { 59946, 0, 0 },
        { 59938, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(AdjustOperationFromCommand(c.command), c.operation);
        // The expected operation goes in, not the one just computed, so a wrong command mapping
        // cannot disturb the undo check.
        EXPECT_EQ(AdjustUndoKind(c.operation), c.undoKind);
    }
}

TEST(AdjustChoiceTest, TheChoiceFillsTheFieldsTheSectionReads)
{
    RynAdjustChoice quantize;
    quantize.operation = RYN_ADJUST_QUANTIZE;
    quantize.trackId = 0x0400;
    quantize.firstBar = 2;
    quantize.lastBar = 5;
    quantize.fraction = 0x00010004;
    quantize.strength = 80;
    quantize.locations = true;
    quantize.durations = true;
    quantize.limitMode = 4;
    // One record serves all three fills, so a fill has to overwrite what the last one left: value7
    // holds 0x00010004 after quantize and must read 0 after normalize.
    RynAdjustParams params;
    RynFillAdjustParams(quantize, params);
    EXPECT_EQ(params.operation, RYN_ADJUST_QUANTIZE);
    EXPECT_EQ(params.option, 0x0400);
    EXPECT_EQ(params.rangeStart, 2);
    EXPECT_EQ(params.rangeEnd, 5);
    EXPECT_EQ(params.value7, 0x00010004);
    EXPECT_EQ(params.value8, 80);
    EXPECT_EQ(params.value9, 4);
    EXPECT_EQ(params.value10, CRynSegmentArray::kAdjustLocations | CRynSegmentArray::kAdjustDurations);
    EXPECT_EQ(params.value3, 128) << "velocities stay none";

    RynAdjustChoice normalize;
    normalize.operation = RYN_ADJUST_NORMALIZE;
    normalize.fraction = 0x00010008;
    normalize.normalizeOptions = 0x0181;
    RynFillAdjustParams(normalize, params);
    EXPECT_EQ(params.value5, 0x0181);
    // What value10 holds depends on the operation: quantize and humanize put their option flags
    // there, while normalize puts its fraction there and leaves value7 at 0.
    EXPECT_EQ(params.value10, 0x00010008) << "the concurrency window";
    EXPECT_EQ(params.value7, 0);

    RynAdjustChoice humanize;
    humanize.operation = RYN_ADJUST_HUMANIZE;
    humanize.locations = true;
    humanize.preserveSequence = true;
    humanize.preserveOverlaps = true;
    RynFillAdjustParams(humanize, params);
    EXPECT_EQ(params.value10,
        CRynSegmentArray::kAdjustLocations | CRynSegmentArray::kAdjustPreserveSequence
            | CRynSegmentArray::kAdjustPreserveOverlaps);
}

} // namespace
