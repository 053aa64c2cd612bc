/*
 * Puts a table of section edits through the undo manager and checks that each one can be undone
 * and redone exactly. Edits() pairs a transaction code with a lambda that acts on a Fixture, and
 * the test runs each lambda inside one transaction. The section is compared as text at four
 * points: before the edit, after it, after the undo and after the redo. A new edit is covered by
 * adding a row to the table, as long as it visibly changes the section.
 */
#include "SectionFixture.h"

#include "music/basics/MusicValueTypes.h"
#include "music/events/RynSegment.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSectionClipboard.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

struct EditCase {
    const char* name;
    // Handed to BeginTransaction as the transaction's code. Several cases share one, such as 118,
    // so failures are reported by name instead.
    uint16_t code;
    std::function<void(Fixture&)> edit;
};

RynAdjustParams AdjustAll(uint16_t operation, int firstBar, int lastBar)
{
    RynAdjustParams params;
    InitAdjustParams(params);
    // The value fields keep what InitAdjustParams gave them; the caller sets those its operation
    // needs.
    params.operation = operation;
    params.rangeStart = firstBar;
    params.rangeEnd = lastBar;
    return params;
}

std::vector<EditCase> Edits()
{
    std::vector<EditCase> cases;
    cases.push_back({"tempo change", 109, [](Fixture& f) {
                         CRynSegmentEvent e;
                         f.section->SetBarControl(1, RYN_SEG_TEMPO_CHANGE, e.MakeTempoChange(0, 1100000, 1100000));
                     }});
    cases.push_back({"insert bars", 106, [](Fixture& f) { f.section->InsertBars(1, 2, 0x0304); }});
    // The fixture has bars 0 to 3, so index 4 is one past the last bar and tests inserting at the
    // very end.
    cases.push_back({"append bars", 106, [](Fixture& f) { f.section->InsertBars(4, 1, 0x0404); }});
    cases.push_back({"delete bars", 107, [](Fixture& f) { f.section->DeleteBars(1, 2, false); }});
    // Same call and bars as the delete above; the last argument alone turns it into a crop.
    cases.push_back({"crop", 146, [](Fixture& f) { f.section->DeleteBars(1, 2, true); }});
    cases.push_back({"set segment", 118, [](Fixture& f) {
                         const int chord = f.Track(0x100);
                         // The track array creates the cell, so it has the type that track holds.
                         // Copying the old cell first leaves the pattern as the one difference.
                         std::unique_ptr<CRynSegment> cell = f.section->GetTrackArray(chord)->CreateSegment();
                         cell->Copy(*f.section->GetSegment(chord, 2), true);
                         cell->SetPattern(0x91200003);
                         f.section->SetSegment(chord, 2, *cell);
                     }});
    cases.push_back({"set track", 118, [](Fixture& f) {
                         const int drums = f.Track(0x500);
                         // The array is changed outside the section and handed back whole, which
                         // tests replacing a track rather than erasing in place.
                         std::unique_ptr<CRynSegmentArray> copy = f.section->GetTrackArray(drums)->CreateLike();
                         copy->CopyFrom(*f.section->GetTrackArray(drums));
                         copy->EraseRange(0, kBar, true);
                         f.section->SetTrackArray(drums, *copy);
                     }});
    cases.push_back({"move boundary", 118, [](Fixture& f) {
                         const int chord = f.Track(0x100);
                         // The first two values are tracks, then come the boundary's tick and the
                         // distance to move it: the chord boundary at kBar goes 72 ticks later.
                         f.section->MoveBoundary({chord, chord, kBar, 72}, kRynNoneCellRange);
                     }});
    cases.push_back({"join", 121, [](Fixture& f) {
                         // A cell range reads start tick, first track, end tick, last track, so
                         // this covers the first two bars on all tracks.
                         f.section->JoinRange({0, 0, 2 * kBar, f.section->GetTrackCount() - 1}, false);
                     }});
    cases.push_back({"split", 120, [](Fixture& f) {
                         // Starting at half a bar puts the cut inside a cell even on tracks that
                         // have one cell per bar.
                         f.section->SplitRange({kBar / 2, 0, kBar, f.section->GetTrackCount() - 1}, false);
                     }});
    cases.push_back({"clear", 101, [](Fixture& f) {
                         f.section->EraseRange({kBar, 0, 2 * kBar, f.section->GetTrackCount() - 1});
                     }});
    cases.push_back({"repeat", 122, [](Fixture& f) {
                         const int drums = f.Track(0x500);
                         f.section->SetFillMode({kBar, drums, 3 * kBar, drums}, RynFillMode::kRepeat);
                     }});
    static constexpr struct {
        const char* name;
        uint16_t operation;
        uint16_t code;
    } kAdjusts[] = {{"transpose", RYN_ADJUST_TRANSPOSE, 132}, {"velocity", RYN_ADJUST_VELOCITIZE, 133},
                    {"quantize", RYN_ADJUST_QUANTIZE, 134},   {"humanize", RYN_ADJUST_HUMANIZE, 135},
                    {"swing", RYN_ADJUST_SWINGIZE, 136},      {"shift", RYN_ADJUST_SHIFT, 137},
                    {"stretch", RYN_ADJUST_STRETCH, 138},     {"normalize", RYN_ADJUST_NORMALIZE, 142}};
    for (const auto& adjust : kAdjusts) {
        // Captured by value because the lambda runs after Edits() has returned, when a reference
        // to this local would dangle.
        const uint16_t operation = adjust.operation;
        cases.push_back({adjust.name, adjust.code, [operation](Fixture& f) {
                             RynAdjustParams params = AdjustAll(operation, 0, 3);
                             // One parameter set serves all eight operations; transpose gets 2
                             // here and the others 12.
                             params.value1 = operation == RYN_ADJUST_TRANSPOSE ? 2 : 12;
                             params.value2 = 1;
                             params.value3 = 64;
                             params.value4 = 100;
                             params.value6 = 20;
                             params.value7 = 0x00010004;
                             params.value8 = 100;
                             params.value9 = 1;
                             params.value10 = 3;
                             params.value5 = 0x0080;
                             params.value14 = 0;
                             // Has to follow the general assignment of value7 above, which would
                             // otherwise overwrite it.
                             if (operation == RYN_ADJUST_STRETCH)
                                 params.value7 = 0x00010002;
                             f.section->Adjust(params);
                         }});
    }
    cases.push_back({"paste", 103, [](Fixture& f) {
                         const std::string text =
                             f.section->MakeClipboardText({0, 0, 2 * kBar, f.section->GetTrackCount() - 1});
                         CRynPasteClipData data;
                         // The destination starts at 2 * kBar, right where the copied range ends,
                         // so the paste does not begin on top of its own source.
                         data.Load(text, *f.section, false, {2 * kBar, 0, 3 * kBar, 0});
                         // A failed ASSERT leaves just this lambda. The test then still ends the
                         // transaction and goes on to its own checks.
                         ASSERT_TRUE(data.CheckFailure(false));
                         RynCellRange target;
                         f.section->Paste(data, target);
                     }});
    return cases;
}

TEST(SectionEditUndo, EveryEditUndoesToTheExactSectionAndRedoesToTheEdited)
{
    for (const EditCase& c : Edits()) {
        // A fresh fixture per case keeps content and undo history apart; the count of one
        // transaction below depends on it.
        Fixture f;
        const std::string before = SectionText(*f.section);
        f.undo.BeginTransaction(c.code, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        c.edit(f);
        f.undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
        const std::string after = SectionText(*f.section);
        // Without this, an edit that did nothing would pass the undo and redo comparisons.
        EXPECT_NE(after, before) << c.name << " changed nothing";
        EXPECT_TRUE(f.section->IsModified()) << c.name;
        // However many tracks an edit touches, it must make one undo step. ASSERT stops the whole
        // test here, since the replays need that step.
        ASSERT_EQ(f.undo.GetCount(true), 1) << c.name;

        // True replays the undo side and false the redo side. The redo must come second, as it
        // needs the transaction that the undo has just reversed.
        Replay(*f.section, f.undo, true);
        EXPECT_EQ(SectionText(*f.section), before) << c.name;
        Replay(*f.section, f.undo, false);
        EXPECT_EQ(SectionText(*f.section), after) << c.name;
    }
}

} // namespace
