/*
 * Checks how edits become undo steps and how those steps move between the undo and the redo stack.
 * An edit is framed by BeginTransaction and EndTransaction, with Record calls between them that
 * save the state before the change. Undo and redo are framed by StartUndoRedo and FinishUndoRedo,
 * and what is recorded between those two becomes the step on the opposite stack. The action code
 * decides whether a new step may merge with the one before, and the limit covers both stacks
 * together.
 */
#include "music/events/RynMelodySegment.h"
#include "music/song/RynUndoManager.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

namespace {

// The two ranges differ in every field, so a test can tell the selection before an edit from the
// one after it.
const RynCellRange kBefore {0, 1, 144, 1};
const RynCellRange kAfter {144, 2, 288, 2};

// Makes one complete edit. The values have different indexes, so none is dropped as a repeat, and
// 0 items gives a transaction that is opened and closed with nothing in it.
void Edit(CRynUndoManager& undo, uint16_t code, int items)
{
    undo.BeginTransaction(code, 3, kRynNoneCell, kBefore, nullptr);
    for (int i = 0; i < items; ++i)
        undo.RecordMasterValue(i, i);
    undo.EndTransaction(3, kRynNoneCell, kAfter, nullptr);
}

// Takes one step back or forward. The metronome item stands in for the reverse state, so that the
// opposite stack gets a step with something in it. A failed ASSERT leaves this helper only, and
// the calling test goes on.
void UndoOrRedo(CRynUndoManager& undo, bool isUndo)
{
    ASSERT_NE(undo.StartUndoRedo(isUndo), nullptr);
    undo.RecordMetronome(1);
    undo.FinishUndoRedo();
}

TEST(UndoManager, TheLimitDropsTheOldestTransaction)
{
    CRynUndoManager undo;
    // Neighbouring edits have different codes and so cannot merge, which leaves the limit as the
    // only reason for 20 steps out of 21.
    for (int i = 0; i < 21; ++i)
        Edit(undo, uint16_t(101 + i % 3), 1);
    EXPECT_EQ(undo.GetCount(true), 20);
}

TEST(UndoManager, AnEditClearsTheRedoStackUnlessItChangedNothing)
{
    // A merged edit still happened after the undone ones: redoing them later would overwrite it.
    // An edit that filed nothing (a dialog cancelled) leaves them to redo.
    struct Case {
        const char* name;
        uint16_t code;
        int items;
        int redoLeft;
    };
    // Two of the three edits are undone, so 116 is on top of the undo stack when the last edit
    // comes. That lets the third case merge, while the first files a step of its own.
    for (const Case& c : {Case {"filed", 101, 1, 0}, Case {"no item", 101, 0, 2}, Case {"merged", 116, 1, 0}}) {
        CRynUndoManager undo;
        Edit(undo, 116, 1);
        Edit(undo, 101, 1);
        Edit(undo, 101, 1);
        UndoOrRedo(undo, true);
        UndoOrRedo(undo, true);
        ASSERT_EQ(undo.GetCount(false), 2) << c.name;
        Edit(undo, c.code, c.items);
        EXPECT_EQ(undo.GetCount(false), c.redoLeft) << c.name;
    }
}

TEST(UndoManager, RepeatedPanOfOnePartMergesAndOfTwoPartsDoesNot)
{
    CRynUndoManager undo;
    for (int i = 0; i < 5; ++i) {
        undo.BeginTransaction(114, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        undo.RecordPartValue(0x0201, 10 + i);
        undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    }
    ASSERT_EQ(undo.GetCount(true), 1);
    // The merged step keeps the value recorded first. Undoing it goes back to 10, the state before
    // the whole run, and not to 14.
    EXPECT_EQ(undo.GetTop(true)->GetItem(0)->GetPartValue(), 10);

    undo.BeginTransaction(114, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // Same code but another part, so merging would lose track of which part to restore.
    undo.RecordPartValue(0x0202, 1);
    undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    EXPECT_EQ(undo.GetCount(true), 2);
}

TEST(UndoManager, CompactionKeepsTheEarliestStateOfEachPiece)
{
    CRynMelodySegment segment;
    segment.SetLength(576, 144);
    const RynPartRecord part{};
    CRynUndoManager undo;
    undo.BeginTransaction(118, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    undo.RecordSegment(1, 0x0401, 0, &segment);
    undo.RecordSegment(1, 0x0401, 1, &segment);  // another cell: kept
    undo.RecordSegment(2, 0x0401, 0, &segment);  // another section: kept
    undo.RecordSegment(1, 0x0401, 0, &segment);  // the first again: dropped
    undo.RecordPartValue(0x0401, 5);             // part values never cover each other
    undo.RecordPartValue(0x0401, 6);
    undo.RecordPart(0x0401, &part);
    undo.RecordPartValue(0x0401, 7);             // covered by the part record before it
    undo.RecordMasterValue(1, 10);
    undo.RecordMasterValue(2, 11);
    undo.RecordMasterValue(1, 12);               // dropped
    undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    const CRynUndoTransact* top = undo.GetTop(true);
    // Eleven items are recorded and three dropped: the repeated segment, the part value after the
    // part record, and the second master value 1. The order is kept, so the three segments come
    // first, then 5 and 6, the part record, and the master values 10 and 11.
    ASSERT_EQ(top->GetItemCount(), 8);
    EXPECT_EQ(top->GetItem(3)->GetPartValue(), 5);
    EXPECT_EQ(top->GetItem(4)->GetPartValue(), 6);
    // Master value 1 keeps 10, its state before the transaction, and not the later 12.
    EXPECT_EQ(top->GetItem(6)->GetMasterValue(), 10);
}

TEST(UndoManager, UndoAndRedoSwapTheSelections)
{
    CRynUndoManager undo;
    Edit(undo, 121, 1);
    const CRynUndoTransact* applied = undo.StartUndoRedo(true);
    ASSERT_NE(applied, nullptr);
    // GetRange(true) is the selection at the end of the edit and GetRange(false) the one at its
    // start.
    EXPECT_TRUE(CellRectEquals(applied->GetRange(true), kAfter));
    undo.RecordMasterValue(0, 0);
    undo.FinishUndoRedo();
    ASSERT_EQ(undo.GetCount(false), 1);
    // The reverse step has the two selections exchanged, since an undo ends where the edit began.
    // The redo below exchanges them again and restores the original order.
    EXPECT_TRUE(CellRectEquals(undo.GetTop(false)->GetRange(true), kBefore));
    UndoOrRedo(undo, false);
    ASSERT_EQ(undo.GetCount(true), 1);
    EXPECT_TRUE(CellRectEquals(undo.GetTop(true)->GetRange(true), kAfter));
    EXPECT_TRUE(CellRectEquals(undo.GetTop(true)->GetRange(false), kBefore));
}

TEST(UndoManager, LoweringTheLimitTrimsUndoFirstThenTheRedoBottom)
{
    CRynUndoManager undo;
    for (int i = 0; i < 7; ++i)
        Edit(undo, uint16_t(101 + i), 1);
    // Leaves 101 to 104 on the undo stack. The redo stack holds 107 at the bottom, then 106, with
    // 105 on top.
    for (int i = 0; i < 3; ++i)
        UndoOrRedo(undo, true);
    ASSERT_EQ(undo.GetCount(true), 4);
    undo.SetLimit(5);
    // Seven steps have to become five. The two oldest undo steps, 101 and 102, go, and the redo
    // stack is not touched.
    EXPECT_EQ(undo.GetCount(true), 2);
    EXPECT_EQ(undo.GetCount(false), 3);
    EXPECT_EQ(undo.GetTop(true)->GetCode(), 104);
    // Both remaining undo steps go first, then 107 and 106 from the bottom of the redo stack. 105
    // stays because it is the next one to redo, and the later ones build on it.
    undo.SetLimit(1);
    EXPECT_EQ(undo.GetCount(true), 0);
    EXPECT_EQ(undo.GetCount(false), 1);
    EXPECT_EQ(undo.GetTop(false)->GetCode(), 105);
}

TEST(UndoManager, MenuTextsNameTheAction)
{
    CRynUndoManager undo;
    std::string text;
    // With nothing to undo the call returns false but still fills in the text, so the menu item
    // has a caption.
    EXPECT_FALSE(undo.GetUndoMenuText(&text));
    EXPECT_EQ(text, "&Undo\tCtrl+Z");
    Edit(undo, 106, 1);
    EXPECT_TRUE(undo.GetUndoMenuText(&text));
    EXPECT_EQ(text, "&Undo Insert Bars\tCtrl+Z");
    UndoOrRedo(undo, true);
    EXPECT_TRUE(undo.GetRedoMenuText(&text));
    EXPECT_EQ(text, "&Redo Insert Bars\tCtrl+Y");
    EXPECT_EQ(RynUndoActionName(146), "Crop Song");
    EXPECT_EQ(RynUndoActionName(147), "");
}

TEST(UndoManager, ProtocolMisuseIsAFault)
{
    AssertCapture faults;
    CRynUndoManager undo;
    undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    EXPECT_EQ(undo.StartUndoRedo(true), nullptr);
    undo.BeginTransaction(101, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    undo.BeginTransaction(101, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    undo.SetLimit(0);
    // One fault for each misuse above: an end without a begin, an undo with an empty stack, a
    // begin inside an open transaction, and a limit of 0.
    EXPECT_EQ(faults.Count(), 4u);
    // Recording with nothing open is allowed and does nothing.
    CRynUndoManager idle;
    idle.RecordMetronome(1);
    EXPECT_EQ(idle.GetCount(true), 0);
}

} // namespace

namespace {

// A settings group with a single value, enough to tell a saved copy from the live object.
class TestGroup : public CKepSettings {
    KEP_SETTINGS_CLASS(TestGroup)
public:
    void WriteToMap(KepStringMap& map) const override { map = {{"V", std::to_string(value)}}; }
    bool ReadFromMap(const KepStringMap&) override { return true; }
    // The base part is copied first. The cast is to a reference, so a group of another type throws
    // std::bad_cast instead of being copied wrongly.
    void CopyFrom(const CKepSettings& other, bool copyVariant) override
    {
        CKepSettings::CopyFrom(other, copyVariant);
        value = dynamic_cast<const TestGroup&>(other).value;
    }
    void ResetDefaults() override { value = 0; }
    int value = 0;
};

TEST(UndoManager, SettingsItemsHoldCopiesAndSongSettingsCoverPartState)
{
    TestGroup group;
    group.value = 4;
    CRynUndoManager undo;
    undo.BeginTransaction(105, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // The saved song settings already contain the part value, the master value, the metronome and
    // the part recorded after them, so those four are dropped. The credits are a group of their
    // own and stay, which makes two items.
    undo.RecordSongSettings(&group);
    undo.RecordPartValue(0x0201, 1);
    undo.RecordMasterValue(1, 1);
    undo.RecordMetronome(1);
    const RynPartRecord part{};
    undo.RecordPart(0x0201, &part);
    undo.RecordCredits(&group);
    undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    // Changed after the transaction is closed: the item must still say 4, so it holds a copy and
    // not a pointer to this group.
    group.value = 9;
    const CRynUndoTransact* top = undo.GetTop(true);
    ASSERT_EQ(top->GetItemCount(), 2);
    const auto* saved = dynamic_cast<const TestGroup*>(top->GetItem(0)->GetSettings(CRynUndoItem::kSongSettings));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->value, 4);
    EXPECT_EQ(top->GetItem(1)->GetKind(), CRynUndoItem::kCredits);

    // Staff view changes merge into one step.
    for (int i = 0; i < 3; ++i) {
        undo.BeginTransaction(140, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        undo.RecordStaffSettings(&group);
        undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    }
    EXPECT_EQ(undo.GetCount(true), 2);
}

TEST(UndoManager, ChordAndScaleTypeSetsAreKeptApartAndTheEarliestCopyWins)
{
    TestGroup chords;
    TestGroup scales;
    chords.value = 1;
    scales.value = 2;
    CRynUndoManager undo;
    undo.BeginTransaction(105, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    undo.RecordFormulas(true, &chords);
    undo.RecordSongSettings(&chords);
    undo.RecordFormulas(false, &scales);
    chords.value = 5;
    // The chord types are recorded a second time with 5, but the copy made when the value was 1 is
    // the state to go back to, so this one is dropped. The 7 set later must not show either.
    undo.RecordFormulas(true, &chords);
    undo.EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    chords.value = 7;
    const CRynUndoTransact* top = undo.GetTop(true);
    ASSERT_EQ(top->GetItemCount(), 3) << "the song settings cover neither set";
    const auto* chordCopy = dynamic_cast<const TestGroup*>(top->GetItem(0)->GetSettings(CRynUndoItem::kChordFormulas));
    const auto* scaleCopy = dynamic_cast<const TestGroup*>(top->GetItem(2)->GetSettings(CRynUndoItem::kScaleFormulas));
    ASSERT_NE(chordCopy, nullptr);
    ASSERT_NE(scaleCopy, nullptr);
    EXPECT_EQ(chordCopy->value, 1);
    EXPECT_EQ(scaleCopy->value, 2);
    AssertCapture faults;
    // Asking an item for another kind of settings than it holds is a fault and returns null.
    EXPECT_EQ(top->GetItem(0)->GetSettings(CRynUndoItem::kScaleFormulas), nullptr);
    EXPECT_EQ(faults.Count(), 1u);
}

} // namespace
