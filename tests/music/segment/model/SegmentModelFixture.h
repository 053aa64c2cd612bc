/*
 * Gives the melody model and layout tests a ready cell with known geometry, so that expected
 * pixels and ticks can be worked out by hand. SetUp runs in dependency order: time signatures give
 * the segment its length, the note range gives the model its rows, and the layout takes placement,
 * rows and view settings before it computes. Tests then add notes and read the segment back as
 * text.
 */
#pragma once
#include "music/events/RynMelodySegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/segment/model/RynMelodyGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"

#include <gtest/gtest.h>
#include <string>

// A melody cell over song bars 1-2 (4/4, 144 ticks a quarter) with the rows 60-72, laid out
// with a quarter note 100 pixels wide (Z = 50), rows 10 pixels high and the ruler on top.
class SegmentModelFixture : public ::testing::Test {
protected:
    static constexpr int32_t kRes = 144;

    void SetUp() override
    {
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
        placement.resolution = kRes;
        placement.segmentKind = 4;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        state.segment = &segment;
        model.Attach(&layout, &state);
        CRynSegmentEvent range;
        range.MakeNoteRange(60, 72);
        // The range must be set before BuildRows, which makes the 13 rows from it; row 0 is the
        // lowest pitch, 60.
        model.SetPartSetting(range.GetKernel());
        std::vector<std::string> labels;
        std::vector<uint8_t> values;
        model.BuildRows(labels, values, nullptr);
        layout.SetContext(nullptr, &placement, nullptr, &labels, &values);
        SegmentViewSettings view = DefaultSegmentView();
        view.grid = 3; // eighths... 8 divisions: 18 ticks
        layout.SetView(view, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, nullptr);
        // Compute comes last because it works from the context and view set above.
        layout.Compute(1000, 600, 10, 20, 60, 40, 530, 10, 45, 900, 0, 50, 50, true, 16);
    }

    // Inserts a note and rebuilds the model's selection at once, so a note added as selected
    // counts for the next edit.
    void AddNote(int32_t tick, int32_t duration, int32_t pitch, int32_t velocity = 100, bool selected = false)
    {
        CRynSegmentEvent note;
        note.MakeNote(duration, pitch, velocity);
        note.GetOwnedKernel()->SetFlags(kSegFlagSelected, selected);
        segment.Insert(tick, note.GetKernel(), false);
        model.RebuildSelection();
    }

    std::string Text() const
    {
        std::string text;
        segment.ToText(text);
        return text;
    }

    CRynTimeSigArray sigs;
    CRynMelodySegment segment;
    SegmentPlacement placement;
    SegmentEditState state;
    CRynSegmentLayout layout;
    CRynMelodyGridModel model;
};
