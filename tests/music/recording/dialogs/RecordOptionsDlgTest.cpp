#include "music/exchange/RynQwertyMap.h"
#include "music/recording/dialogs/RynRecordOptionsDlg.h"
#include "music/tools/dialogs/RynPianoCtrl.h"

#include "RecordingDialogSupport.h"
#include "tests/support/AssertCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class RecordOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        settings.ResetDefaults();
        rows.Fill(CKepMidiMap::kUnmapped);
        for (int r = 0; r < 49; ++r)
            rows.SetAt(uint8_t(r), uint8_t(36 + r));
    }
    void Open(CRynRecordOptionsDlg& dialog, int kind, CRynQwertyMap* qwerty = nullptr)
    {
        dialog.Setup(settings, kind, kind == 2 ? 6 : 49, &rows, 0x8080FF, 0, {1, 2, 4, 3, 0}, 0xFFFF);
        dialog.SetQwertyMap(qwerty);
        ASSERT_TRUE(dialog.Create());
    }

    // A melody part's dialog, shown and active, with the focus on its metronome list; null
    // when it did not open.
    QComboBox* OpenWithTheFocusOnAList(CRynRecordOptionsDlg& dialog, CRynQwertyMap& qwerty)
    {
        dialog.Setup(settings, 4, 49, &rows, 0x8080FF, 0, {1, 2, 4, 3, 0}, 0xFFFF);
        dialog.SetQwertyMap(&qwerty);
        if (!dialog.Create())
            return nullptr;
        dialog.show();
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return nullptr;
        QComboBox* list = ComboOf(dialog, CRynRecordOptionsDlg::kMetronome);
        list->setFocus();
        return list;
    }

    CRynRecordSettings settings;
    CKepMidiMap rows;
    RecordingMessageHost host;
};

// Keeps what the computer keyboard sends instead of handing it to the input.
class KeysDialog : public CRynRecordOptionsDlg {
public:
    std::vector<uint32_t> sent;

protected:
    void SendQwertyMessage(uint32_t message) override { sent.push_back(message); }
};

} // namespace

TEST_F(RecordOptions, KeyRangeIsCorrectedToAnOctave)
{
    CRynRecordOptionsDlg dialog;
    Open(dialog, 4);
    Choose(dialog, CRynRecordOptionsDlg::kFrom, 120);
    EXPECT_EQ(dialog.GetOptions().keyLeft, 115);
    EXPECT_EQ(dialog.GetOptions().keyRight, 127);
    EXPECT_EQ(SelectedData(dialog, CRynRecordOptionsDlg::kFrom), 115);
    EXPECT_EQ(SelectedData(dialog, CRynRecordOptionsDlg::kTo), 127);
    Choose(dialog, CRynRecordOptionsDlg::kTo, 5);
    EXPECT_EQ(dialog.GetOptions().keyLeft, 0);
    EXPECT_EQ(dialog.GetOptions().keyRight, 12);
    EXPECT_EQ(dialog.GetPiano()->GetLayout().GetLowest(), 0);
    EXPECT_EQ(dialog.GetPiano()->GetLayout().GetHighest(), 12);
}

TEST_F(RecordOptions, ListsAndLabelsFollowTheTrackKind)
{
    CRynRecordOptionsDlg melody;
    Open(melody, 4);
    EXPECT_EQ(melody.findChild<QLabel*>("label11594")->text().toStdString(), "Enforce Scale :");
    EXPECT_EQ(ComboOf(melody, CRynRecordOptionsDlg::kStartKey)->count(), 3);
    EXPECT_EQ(ComboOf(melody, CRynRecordOptionsDlg::kKeyMapping)->count(), 13);
    EXPECT_FALSE(ComboOf(melody, CRynRecordOptionsDlg::kCapture)->isEnabled());

    CRynRecordOptionsDlg rhythm;
    Open(rhythm, 2);
    Choose(rhythm, CRynRecordOptionsDlg::kKeyMapping, 5); // Guitar Open
    EXPECT_FALSE(ComboOf(rhythm, CRynRecordOptionsDlg::kStartKey)->isEnabled());
    EXPECT_EQ(ComboOf(rhythm, CRynRecordOptionsDlg::kStartKey)->currentText().toStdString(), " (auto)");
    EXPECT_TRUE(rhythm.GetDlgItem(CRynRecordOptionsDlg::kMultitone)->isEnabled());

    CRynRecordOptionsDlg chord;
    Open(chord, 1);
    for (int id : {CRynRecordOptionsDlg::kTempo, CRynRecordOptionsDlg::kMetronome, CRynRecordOptionsDlg::kCountOff,
                   CRynRecordOptionsDlg::kTransport}) {
        EXPECT_FALSE(ComboOf(chord, id)->isEnabled()) << id;
        EXPECT_EQ(ComboOf(chord, id)->currentIndex(), -1) << id;
    }
    EXPECT_TRUE(ComboOf(chord, CRynRecordOptionsDlg::kCapture)->isEnabled());
    EXPECT_EQ(ComboOf(chord, CRynRecordOptionsDlg::kCapture)->itemText(3).toStdString(), " After 300 ms");
    EXPECT_EQ(ComboOf(chord, CRynRecordOptionsDlg::kCountOff)->itemText(1).toStdString(), " 1 Bar");
}

TEST_F(RecordOptions, ComputerKeyboardFixesTheRangeAndLabelsTheKeys)
{
    CRynQwertyMap qwerty;
    CRynRecordOptionsDlg dialog;
    Open(dialog, 4, &qwerty);
    EXPECT_EQ(SelectedData(dialog, CRynRecordOptionsDlg::kFrom), 48);
    EXPECT_EQ(SelectedData(dialog, CRynRecordOptionsDlg::kTo), 76);
    EXPECT_FALSE(ComboOf(dialog, CRynRecordOptionsDlg::kFrom)->isEnabled());
    EXPECT_FALSE(ComboOf(dialog, CRynRecordOptionsDlg::kTransport)->isEnabled());
    Choose(dialog, CRynRecordOptionsDlg::kMetronome, 2);
    EXPECT_EQ(dialog.GetOptions().keyLeft, settings.keyLeft); // not stored
    EXPECT_EQ(dialog.GetOptions().recMet, 2);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(dialog.GetPiano()->GetKeyMarks().GetAt(uint8_t(key)), 0);
}

// The note keys play whichever list has the focus, a held key sends one note, and keys outside
// the map keep their meaning in the dialog.
TEST_F(RecordOptions, ComputerKeysPlayWhateverListHasTheFocus)
{
    CRynQwertyMap qwerty;
    KeysDialog dialog;
    QComboBox* list = OpenWithTheFocusOnAList(dialog, qwerty);
    ASSERT_NE(list, nullptr);
    const int selected = list->currentIndex();
    QTest::keyPress(list, Qt::Key_Q);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", true);
    QApplication::sendEvent(list, &repeat);
    QTest::keyRelease(list, Qt::Key_Q);
    ASSERT_TRUE(SentCount(dialog.sent, 2));
    QTest::keyClick(list, Qt::Key_P);
    ASSERT_TRUE(SentCount(dialog.sent, 4));
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x603C90, 0x3C80, 0x604C90, 0x4C80}));
    EXPECT_EQ(list->currentIndex(), selected);
    dialog.sent.clear();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(dialog.sent.empty());
    EXPECT_NE(list->currentIndex(), selected);
    // Function keys and Alt combinations are the dialog's: no note for F1 (help) or Alt+Z;
    // nor for the numeric keypad's digits, which are not the digit row.
    QTest::keyClick(list, Qt::Key_F1);
    QTest::keyClick(list, Qt::Key_F3);
    QTest::keyClick(list, Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_2, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.sent.empty());
    dialog.close();
}

// Shift is the sustain pedal: while it is held the digit row's keys type signs, and they
// still play the sharps of the upper row.
TEST_F(RecordOptions, DigitKeysPlayWhileShiftHoldsTheSustain)
{
    CRynQwertyMap qwerty;
    KeysDialog dialog;
    QComboBox* list = OpenWithTheFocusOnAList(dialog, qwerty);
    ASSERT_NE(list, nullptr);
    QTest::keyPress(list, Qt::Key_Shift);
    // The key "2" as the keyboard reports it with Shift down: "@", scan code 11.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier, 11, 0x40, 0, "@");
    QApplication::sendEvent(list, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_At, Qt::ShiftModifier, 11, 0x40, 0, "@");
    QApplication::sendEvent(list, &up);
    ASSERT_TRUE(SentCount(dialog.sent, 3));
    // "9" without a scan code: known by the sign Shift gives it.
    QTest::keyClick(list, Qt::Key_ParenLeft, Qt::ShiftModifier);
    QTest::keyRelease(list, Qt::Key_Shift);
    EXPECT_EQ(dialog.sent, (std::vector<uint32_t>{0x7F40B0, 0x603D90, 0x3D80, 0x604990, 0x4980, 0x40B0}));
    dialog.close();
}

// A note track's options need the caller's pitch map and transport marks: without them the
// piano could show no key, a caller's fault (check 369). Chord and scale tracks need neither.
TEST_F(RecordOptions, NoteTracksNeedTheirPitchMapAndMarks)
{
    {
        AssertCapture capture;
        CRynRecordOptionsDlg melody;
        melody.Setup(settings, 4, 0, nullptr, 0x8080FF, 0, {}, 0xFFFF);
        ASSERT_TRUE(melody.Create());
        ASSERT_GE(capture.Count(), 1u);
        EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A369@");
    }
    CRynRecordOptionsDlg chord;
    chord.Setup(settings, 1, 0, nullptr, 0x8080FF, 0, {}, 0xFFFF);
    ASSERT_TRUE(chord.Create());
    for (int key = 0; key < 128; ++key)
        EXPECT_TRUE(chord.GetPiano()->IsKeyEnabled(uint8_t(key))) << key;
}

TEST_F(RecordOptions, ResetRestoresOnlyTheKindsValues)
{
    settings.keyLeft = 50;
    settings.dkm = 0;
    settings.mkm = 7;
    CRynRecordOptionsDlg dialog;
    Open(dialog, 5);
    Press(dialog, CRynRecordOptionsDlg::kReset);
    EXPECT_EQ(dialog.GetOptions().keyLeft, 36);
    EXPECT_EQ(dialog.GetOptions().keyRight, 95);
    EXPECT_EQ(dialog.GetOptions().dkm, 2);
    EXPECT_EQ(dialog.GetOptions().mkm, 7);
}

// Enter on a list ends the dialog with OK and keeps what was chosen; it must not reset.
TEST_F(RecordOptions, EnterIsOkAndKeepsTheChoices)
{
    settings.countOff = 2;
    CRynRecordOptionsDlg dialog;
    Open(dialog, 4);
    dialog.show();
    QComboBox* list = ComboOf(dialog, CRynRecordOptionsDlg::kMetronome);
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_EQ(dialog.GetOptions().countOff, 2);
}

TEST(QwertyKeys, ComputerKeysPlayTheNotesThePianoLabels)
{
    CRynQwertyMap map;
    const std::string keys = QwertyMapKeys();
    ASSERT_EQ(keys.size(), 29u);
    for (size_t i = 0; i < keys.size(); ++i) {
        uint32_t message = 0;
        ASSERT_TRUE(map.TranslateKey(message, KEP_WM_KEYDOWN, uint32_t(keys[i])));
        EXPECT_EQ(message & 0xFF, 0x90u);
        EXPECT_EQ(message >> 8 & 0x7F, 48 + i) << keys[i];
        map.TranslateKey(message, KEP_WM_KEYUP, uint32_t(keys[i]));
    }
    EXPECT_EQ(QwertyMapNoteBound(1), 48);
    EXPECT_EQ(QwertyMapNoteBound(0), 76);
}

// Writes the dialog's picture when KES_SHOT_DIR names a folder, to look at it.
TEST_F(RecordOptions, PictureForReview)
{
    const char* folder = std::getenv("KES_SHOT_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "KES_SHOT_DIR is not set";
    CRynQwertyMap qwerty;
    CRynRecordOptionsDlg dialog;
    Open(dialog, 4, &qwerty);
    CKepMidiMap held;
    held.Fill(0);
    held.SetAt(60, 1);
    held.SetAt(64, 1);
    dialog.GetPiano()->SetKeyStates(held);
    dialog.grab().save(QString(folder) + "/record-options.png");
    CRynRecordOptionsDlg drums;
    Open(drums, 5);
    drums.grab().save(QString(folder) + "/record-options-drums.png");
}
