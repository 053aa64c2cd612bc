// The pattern record dialog fed as the MIDI input hook feeds it: key-state words at times in
// milliseconds; a held chord is captured, recognised, drawn and handed back for the cell.
#include "framework/controls/KepListBox.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/tools/dialogs/RynPatternRecordDlg.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxApp.h"
#include "tests/music/tools/ToolTypeSets.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

class RynPatternRecordDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        LoadToolSet(chords_, true);
        LoadToolSet(scales_, false);
    }

    // Holds or releases keys as the input reports them: one channel mask per key.
    void Keys(CRynPatternRecordDlg& dialog, std::initializer_list<int> keys, bool down, int64_t time)
    {
        for (int key : keys)
            words_[size_t(key)] = down ? 0x0001 : 0;
        dialog.OnMidiInput(words_.data(), time);
    }

    QListWidget* List(CRynPatternRecordDlg& dialog)
    {
        return qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynPatternRecordDlg::kCandidates));
    }

    CRynFormulaSettings chords_;
    CRynFormulaSettings scales_;
    std::array<uint16_t, 128> words_ {};
};

TEST_F(RynPatternRecordDlgTest, AHeldChordIsCapturedRecognisedAndHandedBackWithItsVoicing)
{
    CRynPatternRecordDlg dialog;
    dialog.Setup(0x0100, 3, 2);
    dialog.SetTypes(&chords_);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Record Chord");
    EXPECT_FALSE(dialog.GetDlgItem(1)->isEnabled());
    // With nothing captured only what needs notes or a choice is greyed: Clear Capture stays.
    EXPECT_TRUE(dialog.GetDlgItem(CRynPatternRecordDlg::kClearCapture)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CRynPatternRecordDlg::kPlayCapture)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CRynPatternRecordDlg::kPlayPattern)->isEnabled());
    Keys(dialog, {60, 64, 67}, true, 0);
    EXPECT_TRUE(dialog.GetPiano()->IsKeyDown(64));
    dialog.OnCaptureTimer(499);
    EXPECT_TRUE(dialog.GetCapture().GetCaptured().empty());
    dialog.OnCaptureTimer(500);
    ASSERT_EQ(dialog.GetCapture().GetCaptured().size(), 3u);
    EXPECT_EQ(dialog.GetSelectedPattern(), chords::kMaj | 1);
    EXPECT_EQ(List(dialog)->currentItem()->text().toStdString(), " Cmaj");
    EXPECT_TRUE(dialog.GetDlgItem(1)->isEnabled());
    // The candidates are the framework's list in the pattern colours.
    EXPECT_NE(dynamic_cast<CKepListBox*>(List(dialog)), nullptr);
    // The staff shows the three notes.
    EXPECT_EQ(dialog.GetStaff()->GetLayout().GetRow(0).items.size(), 3u);
    if (const char* folder = std::getenv("KES_TOOL_PICTURES"))
        dialog.grab().save(QString(folder) + "/record-chord.png");

    int mode = -1;
    const CKepEventKernel* event = dialog.GetPatternEvent(&mode);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(uint32_t(event->GetLong(0)), chords::kMaj | 1);
    EXPECT_EQ(event->GetByte(2), 60);
    EXPECT_EQ(event->GetDataArray(), (std::vector<uint8_t> {60, 64, 67}));

    // Choosing Ignore drops bass and voicing.
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(CRynPatternRecordDlg::kInversion));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setCurrentIndex(0);
    event = dialog.GetPatternEvent(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(event->GetByte(2), 128);
    EXPECT_TRUE(event->GetDataArray().empty());
    dialog.EndDialog(2);
}

// The keys are the program's on-screen piano in the place the form keeps for it: the record
// range (36 to 95 by default), every key playable, keys as wide as the place allows but no
// wider than 22 % of its height.
TEST_F(RynPatternRecordDlgTest, ThePianoFillsItsPlaceWithTheRecordRange)
{
    CRynPatternRecordDlg dialog;
    dialog.Setup(0x0100, 4, 0);
    dialog.SetTypes(&chords_);
    ASSERT_TRUE(dialog.Create());
    CRynPianoCtrl* piano = dialog.GetPiano();
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(dialog.GetDlgItem(CRynPatternRecordDlg::kKeyboard), piano);
    const CRynPianoLayout& keys = piano->GetLayout();
    EXPECT_EQ(keys.GetLowest(), 36);
    EXPECT_EQ(keys.GetHighest(), 95);
    ASSERT_GT(piano->width(), 0);
    EXPECT_EQ(keys.GetKeyWidth(), std::max(1, std::min(piano->width() / 61, piano->height() * 22 / 100)));
    for (uint8_t key : {uint8_t(36), uint8_t(61), uint8_t(95)})
        EXPECT_TRUE(piano->IsKeyEnabled(key)) << int(key);
    // A key pressed with the mouse is captured as it is pressed; more keys add to it.
    const QPoint point(keys.GetKeyX(64, piano->GetScrollX()) + keys.GetKeyWidth() / 2, piano->height() - 3);
    QTest::mousePress(piano, Qt::LeftButton, {}, point);
    KepDeliverPosted();
    EXPECT_EQ(dialog.GetCapture().GetCaptured(), std::vector<uint8_t>{64});
    QTest::mouseRelease(piano, Qt::LeftButton, {}, point);
    KepDeliverPosted();
    // A quick click, released before the dialog hears of the press, still plays its key.
    const QPoint quick(keys.GetKeyX(67, piano->GetScrollX()) + keys.GetKeyWidth() / 2, piano->height() - 3);
    QTest::mousePress(piano, Qt::LeftButton, {}, quick);
    QTest::mouseRelease(piano, Qt::LeftButton, {}, quick);
    KepDeliverPosted();
    EXPECT_EQ(dialog.GetCapture().GetCaptured(), (std::vector<uint8_t>{64, 67}));
    dialog.EndDialog(2);
}

TEST_F(RynPatternRecordDlgTest, AScaleIsBuiltNoteByNoteWithTheMouseAndNeedsAChoiceBeforeUpdate)
{
    CRynPatternRecordDlg dialog;
    dialog.Setup(0x0300, 12, 0);
    dialog.SetTypes(&scales_);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Record Scale");
    EXPECT_FALSE(dialog.GetDlgItem(CRynPatternRecordDlg::kEnforce)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(CRynPatternRecordDlg::kInversion)->isVisible());
    CRynPianoCtrl* piano = dialog.GetPiano();
    for (int key : {60, 62, 64, 65, 67, 69, 71}) {
        const CRynPianoLayout& keys = piano->GetLayout();
        const QPoint point(keys.GetKeyX(uint8_t(key), piano->GetScrollX()) + keys.GetKeyWidth() / 2, piano->height() - 3);
        ASSERT_EQ(keys.HitTest(point.x(), piano->GetScrollX()), key);
        QTest::mousePress(piano, Qt::LeftButton, {}, point);
        KepDeliverPosted(); // the dialog reads the key while it is held
        QTest::mouseRelease(piano, Qt::LeftButton, {}, point);
        KepDeliverPosted();
    }
    EXPECT_EQ(dialog.GetCapture().GetCaptured().size(), 7u);
    ASSERT_GT(List(dialog)->count(), 0);
    EXPECT_NE(dialog.GetSelectedPattern(), 0u);
    EXPECT_TRUE(dialog.GetDlgItem(1)->isEnabled());
    const CKepEventKernel* event = dialog.GetPatternEvent(nullptr);
    EXPECT_EQ(uint32_t(event->GetLong(0)), dialog.GetSelectedPattern());

    // The input hook's message carries the key states the same way.
    std::array<uint16_t, 128> held {};
    held[48] = 0x0001;
    dialog.WindowProc(0x1410, 0, reinterpret_cast<LPARAM>(held.data()));
    EXPECT_TRUE(dialog.GetPiano()->IsKeyDown(48));
    held[48] = 0;
    dialog.WindowProc(0x1410, 0, reinterpret_cast<LPARAM>(held.data()));
    EXPECT_FALSE(dialog.GetPiano()->IsKeyDown(48));
    // Keys held on the input start a new capture; released before the delay, nothing.
    Keys(dialog, {50}, true, 1000);
    Keys(dialog, {50}, false, 1050);
    dialog.OnCaptureTimer(2000);
    EXPECT_EQ(dialog.GetCapture().GetCaptured().size(), 7u);
    // Clear Capture empties the notes and the candidates; Update is off again.
    QTest::mouseClick(dialog.GetDlgItem(CRynPatternRecordDlg::kClearCapture), Qt::LeftButton);
    EXPECT_TRUE(dialog.GetCapture().GetCaptured().empty());
    EXPECT_EQ(List(dialog)->count(), 0);
    EXPECT_FALSE(dialog.GetDlgItem(1)->isEnabled());
    dialog.EndDialog(2);
}

TEST(RynPatternStaffCtrlTest, NotesForeignToTheReferenceRowAreDrawnInTheSecondColour)
{
    EXPECT_EQ(CRynPatternStaffCtrl::SmoothingFactor(false, 5), 1);
    EXPECT_EQ(CRynPatternStaffCtrl::SmoothingFactor(true, 5), 3);
    EXPECT_EQ(CRynPatternStaffCtrl::SmoothingFactor(true, 10), 2);
    EXPECT_EQ(CRynPatternStaffCtrl::SmoothingFactor(true, 16), 1);

    // Labels are written in the program's interface face.
    const std::string savedFace = CVrxApp::SetUiFaceName(nullptr);
    CVrxApp::SetUiFaceName("DejaVu Serif");
    CRynPatternStaffCtrl staff(90);
    staff.resize(320, 200);
    staff.EnsureLayout();
    EXPECT_EQ(staff.GetLabelFont().faceName, "DejaVu Serif");
    CVrxApp::SetUiFaceName(savedFace.c_str());
    EXPECT_EQ(staff.GetLineSpacing(), 200 * 100 / 90 / 20);
    EXPECT_EQ(staff.GetLabelFont().height, staff.GetLineSpacing() + 2) << "a cell one line spacing and two high";
    EXPECT_EQ(staff.GetLabelFont().weight, 700);
    auto colours = [&](const CRynPitchArray& chord) {
        CRynPitchArray scale;
        for (int p : {60, 62, 64, 65, 67, 69, 71})
            scale.Add(uint8_t(p));
        staff.SetStaffMode(2, false);
        staff.SetPattern(0, 0, 0, chord, 0, nullptr, 0x0000FF, 1, 0xFF0000);
        staff.SetPattern(1, 1, 0, scale, 0, nullptr, 0x00FF00, CRynPatternStaffLayout::kNoRow, 0x808080);
        staff.Refresh();
        const QImage face = staff.PaintedFace();
        int red = 0, blue = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
                blue += c.blue() > 200 && c.green() < 80 && c.red() < 80;
            }
        return std::pair {red, blue};
    };
    CRynPitchArray inside;
    for (int p : {60, 64, 67})
        inside.Add(uint8_t(p));
    const auto [red, blue] = colours(inside);
    EXPECT_GT(red, 20);
    EXPECT_EQ(blue, 0);
    CRynPitchArray seventh;
    seventh.Copy(inside);
    seventh.Add(70);
    EXPECT_GT(colours(seventh).second, 20);
}

} // namespace
