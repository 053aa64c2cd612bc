// The pattern sheet works on a copy of the cell, names its tabs and caption by the cell's
// kind, and hands the Relations page the edited harmony (the previous one for a repeat cell).
#include "music/tools/dialogs/RynPatternSheet.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynInverter.h"
#include "music/tools/dialogs/RynPatrelPage.h"
#include "music/tools/dialogs/RynPatternPage.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/ui/KepForms.h"
#include "tests/music/tools/ToolTypeSets.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

// A pattern joins a type mask with a root in the low bits, counted in semitones from C = 1, so F,
// five semitones higher, is 6.
constexpr uint32_t kCMajorChord = chords::kMaj | 1;
constexpr uint32_t kFMajorChord = chords::kMaj | 6;

class PatternSheetTest : public ::testing::Test {
protected:
    // The sheet's cell and its predecessor get the same length, but only the predecessor gets a
    // chord. F major there cannot be mistaken for the C major that the tests put in the cell, so a
    // preview shows which of the two it was built from.
    void SetUp() override
    {
        KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
        LoadToolSet(chords_, true);
        settings_.SetType(0x31050000);
        settings_.SetDword(0, 3);
        settings_.SetByte(1, 48);
        settings_.SetByte(2, 5);
        context_.Setup(&chords_, &settings_);
        cell_.SetLength(1920, 480);
        previous_.SetLength(1920, 480);
        previous_.SetPattern(kFMajorChord);
    }
    // The arguments point at the fixture's own members and copy nothing. A test must therefore put
    // cell_ into the wanted state before it passes them to SetPattern.
    RynPatternSheetArgs Args()
    {
        RynPatternSheetArgs args;
        args.chordTrackId = 0x100;
        args.cell = &cell_;
        args.previous = &previous_;
        args.voicing = &context_;
        return args;
    }

    CRynFormulaSettings chords_;
    CKepEventKernel settings_;
    CRynInverter context_;
    CRynChordSegment cell_;
    CRynChordSegment previous_;
};

TEST_F(PatternSheetTest, TheSheetEditsACopyAndNamesItsTabsAndCaptionByTheKind)
{
    cell_.SetPattern(kCMajorChord);
    // The flag is set on the original so that the zero flags expected of the sheet's segment
    // further down prove that the copy drops them.
    cell_.GetEvent(0)->SetFlags(1, true);
    CRynPatternSheet sheet;
    sheet.SetPattern(Args());
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPatternPage()->GetTitle(), "    Chord    ");
    EXPECT_GE(sheet.GetRelationsPage()->GetTitle().size(), 12u);
    sheet.SetActivePage(0);
    sheet.GetPatternPage()->OnShiftInversion(true);
    // The original is written out after the inversion was shifted. Had the sheet edited cell_
    // itself, both texts would be equal and the comparison would fail.
    std::string original;
    cell_.ToText(original);
    std::string edited;
    sheet.GetSegment()->ToText(edited);
    EXPECT_NE(edited, original);
    EXPECT_EQ(cell_.GetBass(), 128);
    EXPECT_EQ(sheet.GetSegment()->GetEvent(0)->GetFlags(), 0u);

    RynPatternSheetArgs scale;
    CRynScaleSegment scaleCell;
    scaleCell.SetLength(1920, 480);
    scale.scale = true;
    scale.scaleTrackId = 0x300;
    scale.cell = &scaleCell;
    CRynPatternSheet scaleSheet;
    scaleSheet.SetPattern(scale);
    EXPECT_EQ(scaleSheet.GetPatternPage()->GetTitle(), "    Scale    ");
    EXPECT_EQ(scaleSheet.GetSegment()->GetKind(), 3);

    // OK and Cancel only: the copy goes back on OK, there is nothing to apply before.
    bool applyShown = true;
    // DoModal blocks in its own event loop, so the check has to be queued beforehand and must end
    // the dialog itself, or the call would not return.
    QTimer::singleShot(0, &scaleSheet, [&] {
        const QPushButton* apply = scaleSheet.GetButton(ID_APPLY_NOW);
        // A missing button counts the same as a hidden one.
        applyShown = apply != nullptr && !apply->isHidden();
        scaleSheet.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(scaleSheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(applyShown);
}

// The sheet opens with the focus on the page's chooser; Enter there is the sheet's OK and
// Escape its Cancel, for a chord cell and a scale cell alike.
TEST_F(PatternSheetTest, EnterAndEscapeOnTheChooserEndTheSheet)
{
    CRynScaleSegment scaleCell;
    scaleCell.SetLength(1920, 480);
    for (const bool scale : {false, true})
        for (const auto& [key, result] : {std::pair{Qt::Key_Return, int(IDOK)}, std::pair{Qt::Key_Escape, int(IDCANCEL)}}) {
            SCOPED_TRACE(std::string(scale ? "scale" : "chord") + " key " + std::to_string(int(key)));
            RynPatternSheetArgs args = Args();
            if (scale) {
                args.scale = true;
                args.scaleTrackId = 0x300;
                args.cell = &scaleCell;
            }
            CRynPatternSheet sheet;
            sheet.SetPattern(args);
            bool focused = false;
            // The key is captured through a named copy, because a lambda cannot capture a
            // structured binding directly before C++20.
            QTimer::singleShot(0, &sheet, [&, key = key] {
                QWidget* focus = sheet.focusWidget();
                focused = dynamic_cast<CRynMatrixCtrl*>(focus) != nullptr;
                // Without a focused widget the key goes to the sheet, so the test fails on the
                // focus expectation and not on a null pointer.
                QTest::keyClick(focus != nullptr ? focus : &sheet, key);
                // A key that leaves the sheet open would hang the test in DoModal. Ending it with
                // -5, which is neither IDOK nor IDCANCEL, turns that into a failed comparison.
                if (sheet.isVisible())
                    sheet.EndDialog(-5);
            });
            EXPECT_EQ(sheet.DoModal(), result);
            EXPECT_TRUE(focused);
        }
}

TEST_F(PatternSheetTest, ThePreviewIsTheVoicedCellOrThePreviousChordUnvoicedForARepeatCell)
{
    cell_.SetPattern(kCMajorChord);
    CRynPatternSheet sheet;
    sheet.SetPattern(Args());
    CRynLinkContext preview;
    sheet.FillPreview(preview);
    ASSERT_EQ(preview.GetItemCount(), 1);
    EXPECT_EQ(preview.GetTrackId(), 0x100);
    EXPECT_EQ(preview.GetSingleHarmony()->GetPattern(), kCMajorChord);
    CRynInverter voiced;
    // The expected voicing is worked out on a copy, which leaves context_ in its unvoiced state
    // for the comparison in the repeat case.
    voiced.Copy(context_);
    voiced.VoiceChord(cell_.GetEvent(0));
    EXPECT_EQ(preview.GetItem(0).pitches.GetByteArray(), voiced.GetVoicing().GetByteArray());

    cell_.SetFillMode(CRynSegment::kFillRepeat);
    CRynPatternSheet repeat;
    repeat.SetPattern(Args());
    // The same preview object is filled again, so a count of one also shows that FillPreview
    // replaces the earlier item.
    repeat.FillPreview(preview);
    ASSERT_EQ(preview.GetItemCount(), 1);
    // This compares addresses: the preview refers to the previous segment itself, which must
    // therefore outlive it.
    EXPECT_EQ(preview.GetSingleHarmony(), &previous_);
    EXPECT_EQ(preview.GetItem(0).pitches.GetByteArray(), context_.GetVoicing().GetByteArray());

    // An empty cell without a previous one: nothing to show, and the Relations page cannot play it.
    cell_.SetFillMode(CRynSegment::kFillEvents);
    RynPatternSheetArgs args = Args();
    args.previous = nullptr;
    CRynPatternSheet empty;
    empty.SetPattern(args);
    empty.FillPreview(preview);
    EXPECT_TRUE(preview.IsEmpty());
    empty.SetActivePage(1);
    EXPECT_FALSE(empty.GetRelationsPage()->GetDlgItem(empty.GetRelationsPage()->PlayButton(true))->isEnabled());
}

} // namespace
