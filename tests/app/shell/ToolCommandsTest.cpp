// The music tools of the Tools menu, opened from their commands with a song open: what they
// answer, and a chord copied from one pasted into the cursor cell as one undo step.
#include "tests/app/shell/SongViewHarness.h"
#include "tests/app/shell/ModalDialogWatch.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepComboBox.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTrace.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "music/theory/RynFormulaClipboard.h"
#include "music/tools/dialogs/RynFretShapeCtrl.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynDevToolsDlg.h"
#include "music/tools/dialogs/RynMetronomeDlg.h"
#include "music/recording/dialogs/RynRecordOptionsDlg.h"
#include "music/settings/RynRecordSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/tools/dialogs/RynPatternRecordDlg.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/events/RynChordSegment.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/tools/dialogs/RynChordsToScalesDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynSynoPatternsDlg.h"
#include "music/tools/dialogs/RynTransposePatternsDlg.h"

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QWheelEvent>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <array>
#include <functional>
#include <set>

#include "GoldenImage.h"

namespace {

using songview::SongViewTest;

constexpr int kNotesToChords = 60032;
constexpr int kChordsToScales = 60034;
constexpr int kRelations = 60035;
constexpr int kMetronome = 60036;
constexpr int kGuitarChord = 60037;
constexpr int kScaleSynonyms = 60039;
constexpr int kNextChord = 60040;
constexpr int kTransposeChords = 60041;
constexpr int kPaste = 57637;
constexpr int kToolUndo = 57643;
constexpr int kRecord = 59969;
constexpr int kDevTools = 60736;

using songview::PatternAtBar;

using songview::WhenShown;

std::vector<std::string> Lines(const QWidget* list)
{
    std::vector<std::string> lines;
    const auto* widget = qobject_cast<const QListWidget*>(list);
    for (int i = 0; widget != nullptr && i < widget->count(); ++i)
        lines.push_back(widget->item(i)->text().toStdString());
    return lines;
}

// A choice in the chooser that an Add button opens.
void ChooseInPopup(CKepDialog& dialog, CRynPatternPopup& popup, int addButton, uint32_t pattern)
{
    QTest::mouseClick(dialog.GetDlgItem(addButton), Qt::LeftButton);
    ASSERT_TRUE(popup.IsOpen());
    CRynMatrixCtrl* matrix = popup.GetMatrix();
    matrix->SelectPattern(pattern);
    matrix->SelectCell(matrix->GetChosenCell(), true, false);
    KepDeliverPosted();
    EXPECT_FALSE(popup.IsOpen());
}

// A choice in a combo box as the user makes it.
void ChooseInCombo(CKepDialog& dialog, int id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    KepDeliverPosted();
}

void Picture(QWidget& dialog, const char* name)
{
    if (qEnvironmentVariableIsSet("KES_TOOL_PICTURES"))
        dialog.grab().save(qEnvironmentVariable("KES_TOOL_PICTURES") + QLatin1Char('/') + QLatin1String(name));
}

class ToolCommandsTest : public SongViewTest {
protected:
    // Drags over a chord in the chooser an Add button opens, the middle button held, and answers the
    // number of notes that sounded.
    int AuditionInPopup(CKepDialog& dialog, CRynPatternPopup& popup, int addButton)
    {
        QTest::mouseClick(dialog.GetDlgItem(addButton), Qt::LeftButton);
        EXPECT_TRUE(popup.IsOpen());
        if (!popup.IsOpen())
            return 0;
        CRynMatrixCtrl* matrix = popup.GetMatrix();
        matrix->SelectPattern(0x89000001); // C
        const KepRect cell = matrix->GetCellRect(matrix->GetChosenCell());
        output_->Clear();
        const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        QTest::mousePress(matrix, Qt::MiddleButton, Qt::NoModifier, at);
        int heard = 0;
        WaitFor([&] {
            heard = 0;
            for (const auto& message : Received())
                heard += message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0 ? 1 : 0;
            return heard >= 3;
        });
        QTest::mouseRelease(matrix, Qt::MiddleButton, Qt::NoModifier, at);
        popup.Close();
        return heard;
    }
    int ChordTrack() { return Section().FindTrack(0x0100); }
    void PutCursor(int track, int bar)
    {
        Grid().SetSelection(Section().CellAtBar(track, bar, false), kRynNoneCellRange, false);
        KepDeliverPosted();
    }
};

TEST_F(ToolCommandsTest, AChordFoundFromNotesPastesIntoTheCursorCellAsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    PutCursor(chords, 4);
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    ASSERT_TRUE(Enabled(kNotesToChords));

    bool reached = false;
    std::vector<std::string> found;
    WhenShown<CRynNotesToPatternsDlg>([&found](CRynNotesToPatternsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Notes To Chords");
        EXPECT_EQ(dialog.GetDlgItemText(11686), " Chords ") << "the list's frame names the kind";
        EXPECT_FALSE(dialog.GetDlgItem(CRynNotesToPatternsDlg::kCopy)->isEnabled());
        // D, F# and A: positions 3, 7 and 10 of a row that starts at C.
        for (int position : {3, 7, 10})
            QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]), Qt::LeftButton);
        found = Lines(dialog.GetDlgItem(CRynNotesToPatternsDlg::kMatches));
        EXPECT_EQ(dialog.GetDlgItemText(CRynNotesToPatternsDlg::kCount), std::to_string(found.size()));
        EXPECT_EQ(dialog.GetResult(), 0x89000003u);
        EXPECT_EQ(dialog.GetDlgItemText(CRynNotesToPatternsDlg::kNoteLabels[6]), "3");
        QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kCopy), Qt::LeftButton);
        QTest::mouseClick(dialog.GetDlgItem(2), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], " Dmaj");
    // Nothing changed in the song while the tool was open.
    EXPECT_EQ(songview::SectionText(Section()), before);

    ASSERT_TRUE(Enabled(kPaste));
    EXPECT_TRUE(Command(kPaste));
    KepDeliverPosted();
    EXPECT_EQ(PatternAtBar(Section(), chords, 4), 0x89000003u);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kToolUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

TEST_F(ToolCommandsTest, OnAChordCellNotesToChordsWritesTheChosenChordWithUpdate)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    PutCursor(chords, 6);
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    bool reached = false;
    WhenShown<CRynNotesToPatternsDlg>([](CRynNotesToPatternsDlg& dialog) {
        EXPECT_TRUE(dialog.GetDlgItem(1)->isVisible());
        EXPECT_EQ(dialog.GetDlgItemText(2), "Cancel");
        EXPECT_FALSE(dialog.GetDlgItem(1)->isEnabled()); // nothing chosen yet
        for (int position : {1, 5, 8}) // C, E and G
            QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]), Qt::LeftButton);
        EXPECT_EQ(dialog.GetResult(), 0x89000001u);
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(PatternAtBar(Section(), chords, 6), 0x89000001u);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
}

// Enter in the note finders: Update where the finder can write into the cursor cell, else Close;
// the song changes only through Update.
TEST_F(ToolCommandsTest, EnterInTheNoteFindersUpdatesTheCellOrCloses)
{
    Start();
    OpenFixtureSong();
    constexpr int kNotesToScales = 60033;
    const struct {
        int command;
        uint16_t track;
        bool apply;
    } cases[] = {
        {kNotesToChords, 0x0400, false},
        {kNotesToScales, 0x0100, false},
        {kNotesToScales, 0x0300, true},
        {kNotesToChords, 0x0100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " on track kind " + std::to_string(c.track));
        const int track = Section().FindTrack(c.track);
        PutCursor(track, 3);
        const std::string before = songview::SectionText(Section());
        bool reached = false;
        bool openWithoutMatch = false;
        bool closed = false;
        uint32_t result = 0;
        WhenShown<CRynNotesToPatternsDlg>([&](CRynNotesToPatternsDlg& dialog) {
            QWidget* list = dialog.GetDlgItem(CRynNotesToPatternsDlg::kMatches);
            list->setFocus();
            if (c.apply) {
                // With nothing chosen Update cannot write: Enter leaves the finder open.
                QTest::keyClick(list, Qt::Key_Return);
                KepDeliverPosted();
                openWithoutMatch = dialog.isVisible();
            }
            for (int position : {1, 5, 8}) // C, E and G
                QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]), Qt::LeftButton);
            result = dialog.GetResult();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            KepDeliverPosted();
            closed = !dialog.isVisible();
            if (!closed)
                dialog.EndDialog(IDCANCEL);
        }, reached);
        EXPECT_TRUE(Command(c.command));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        EXPECT_EQ(openWithoutMatch, c.apply);
        EXPECT_TRUE(closed);
        ASSERT_NE(result, 0u);
        if (c.apply)
            EXPECT_EQ(PatternAtBar(Section(), track, 3), result);
        else
            EXPECT_EQ(songview::SectionText(Section()), before);
    }
}

TEST_F(ToolCommandsTest, PastedTextThatIsNoTypeSaysSoAndChangesNothing)
{
    Start();
    OpenFixtureSong();
    PutCursor(ChordTrack(), 2);
    const std::string before = songview::SectionText(Section());
    // Another program's text under the chord format: a root of 13.
    ASSERT_TRUE(RynPutFormulaClipboardText("D|89000000,8000000,0,6D616A,1", true));
    ASSERT_TRUE(Enabled(kPaste));
    app_->shown.clear();
    EXPECT_TRUE(Command(kPaste));
    KepDeliverPosted();
    EXPECT_EQ(app_->shown, std::vector<int>{10241});
    EXPECT_EQ(songview::SectionText(Section()), before);
    // A chord type does not paste into a track of another kind.
    PutCursor(Section().FindTrack(0x0400), 2);
    EXPECT_FALSE(Enabled(kPaste));
}

TEST_F(ToolCommandsTest, TheGuitarChordFinderNamesTheShapeTypedIntoIt)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Enabled(kGuitarChord));
    bool reached = false;
    std::vector<std::string> matches;
    std::vector<std::string> fingerings;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(1)->isVisible()); // no chord cell to write to
        EXPECT_EQ(dialog.GetDlgItemText(2), "Close");
        CRynFretShapeCtrl* shape = dialog.GetShapeCtrl();
        // The shape and the matching chords take the chord colours; the list the large font.
        EXPECT_EQ(shape->GetTextColor(), ryntools::DisplayColour(203, 1));
        EXPECT_EQ(shape->GetBackgroundColor(), ryntools::DisplayColour(202, 1));
        const QWidget* list = dialog.GetDlgItem(CRynGuitarChordDlg::kMatches);
        const QColor back = list->palette().color(QPalette::Base);
        EXPECT_EQ(KepColor(back.red() | back.green() << 8 | back.blue() << 16), ryntools::DisplayColour(202, 1));
        EXPECT_EQ(list->font(), VrxGetAppFont(true, false));
        shape->setFocus();
        // X mutes the string at the caret and stays; a digit enters a fret and moves on.
        QTest::keyClick(shape, Qt::Key_X);
        QTest::keyClick(shape, Qt::Key_Right);
        QTest::keyClicks(shape, "32010");
        KepDeliverPosted();
        matches = Lines(dialog.GetDlgItem(CRynGuitarChordDlg::kMatches));
        EXPECT_EQ(dialog.GetSelectedChord(), 0x89000001u);
        fingerings = Lines(dialog.GetDlgItem(CRynGuitarChordDlg::kFingerings));
        Picture(dialog, "guitar_chord.png");
        dialog.EndDialog(2);
    }, reached);
    // The application's tool command: the finder alone, with no cell to write to.
    EXPECT_TRUE(app_->RunTool(kGuitarChord));
    ASSERT_TRUE(reached);
    EXPECT_FALSE(app_->RunTool(60031));
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(matches[0], " Cmaj");
    ASSERT_FALSE(fingerings.empty());
    EXPECT_EQ(fingerings[0], " x 3 2 0 1 0");
}

TEST_F(ToolCommandsTest, TheGuitarChordFinderWritesItsChordIntoTheChordCellAsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    // The cursor on the melody: the finder works on the chord cell of the same bar.
    PutCursor(Section().FindTrack(0x0400), 1);
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    bool reached = false;
    std::string startShape;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        EXPECT_TRUE(dialog.GetDlgItem(1)->isVisible());
        EXPECT_EQ(dialog.GetDlgItemText(2), "Cancel");
        // The cell's F major starts the shape as its easiest fingering, the barre.
        CRynFretShapeCtrl* shape = dialog.GetShapeCtrl();
        for (int string = 0; string < 6; ++string)
            startShape += std::to_string(shape->GetStringFret(string)) + " ";
        EXPECT_EQ(dialog.GetSelectedChord(), 0x89000006u);
        QTest::keyClick(shape, Qt::Key_Home);
        QTest::keyClicks(shape, "022000");
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetSelectedChord(), 0x91000005u); // E minor
        ChooseInCombo(dialog, CRynGuitarChordDlg::kInversion, 1); // Bass Pitch
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kGuitarChord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(startShape, "1 3 3 2 1 1 ");
    KepDeliverPosted();
    EXPECT_EQ(Grid().GetCursor().track, chords);
    EXPECT_EQ(PatternAtBar(Section(), chords, 1), 0x91000005u);
    const RynCell cell = Section().CellAtBar(chords, 1, false);
    const auto* written = dynamic_cast<const CRynChordSegment*>(Section().GetSegment(chords, cell.segment));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetBass(), 40); // the low E string
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kToolUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

TEST_F(ToolCommandsTest, RecordOnAChordCellWritesThePlayedChordAsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    PutCursor(chords, 1);
    app_->GetMusicConfig()->SetHiddenItem(214, 2);
    // No MIDI input: the mouse still records, after a word that says so.
    ASSERT_FALSE(app_->IsMidiInOpen());
    ASSERT_TRUE(Enabled(kRecord));
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    bool reached = false;
    std::string title;
    int modeShown = -1;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        title = dialog.windowTitle().toStdString();
        modeShown = qobject_cast<QComboBox*>(dialog.GetDlgItem(CRynPatternRecordDlg::kInversion))->currentIndex();
        std::array<uint16_t, 128> keys {};
        for (int key : {60, 64, 67})
            keys[size_t(key)] = 1;
        dialog.OnMidiInput(keys.data(), 0);
        dialog.OnCaptureTimer(1000);
        ChooseInCombo(dialog, CRynPatternRecordDlg::kInversion, 0); // Ignore
        QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(title, "Record Chord");
    EXPECT_EQ(modeShown, 2);
    EXPECT_EQ(app_->shown, (std::vector<int>{10602}));
    EXPECT_EQ(PatternAtBar(Section(), chords, 1), 0x89000001u);
    EXPECT_EQ(app_->GetMusicConfig()->GetHiddenSettings()->GetItem(214), 0);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
    EXPECT_TRUE(Command(kToolUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// Record Chord plays the captured notes and the chosen chord on the chord part's own channel,
// where the keys sounded through thru, not on the preview channel.
TEST_F(ToolCommandsTest, RecordChordPlaysOnTheChordPartsChannel)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    PutCursor(ChordTrack(), 1);
    const uint8_t partChannel = app_->GetPartChannel(0x0100, nullptr);
    ASSERT_LT(partChannel, 16);
    ASSERT_NE(partChannel, app_->GetPreviewChannel(0));
    bool reached = false;
    std::vector<std::set<int>> heard;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        std::array<uint16_t, 128> keys {};
        for (int key : {60, 64, 67})
            keys[size_t(key)] = 1;
        dialog.OnMidiInput(keys.data(), 0);
        dialog.OnCaptureTimer(1000);
        ASSERT_NE(dialog.GetSelectedPattern(), 0u);
        for (int button : {CRynPatternRecordDlg::kPlayCapture, CRynPatternRecordDlg::kPlayPattern}) {
            output_->Clear();
            QTest::mouseClick(dialog.GetDlgItem(button), Qt::LeftButton);
            std::set<int> channels;
            WaitFor([&] {
                channels.clear();
                for (const auto& message : Received())
                    if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                        channels.insert(message.bytes[0] & 0x0F);
                return channels.size() > 0;
            });
            heard.push_back(channels);
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(heard, (std::vector<std::set<int>>{{partChannel}, {partChannel}}));
}

TEST_F(ToolCommandsTest, RecordOnAScaleCellOpensRecordScaleAndCancelChangesNothing)
{
    Start();
    OpenFixtureSong();
    PutCursor(Section().FindTrack(0x0300), 0);
    const std::string before = songview::SectionText(Section());
    bool reached = false;
    std::string title;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        title = dialog.windowTitle().toStdString();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(title, "Record Scale");
    EXPECT_EQ(songview::SectionText(Section()), before);
}

TEST_F(ToolCommandsTest, RecordOptionsFromRecordChordStoresTheOptionsAndTheKeyboardFollows)
{
    Start();
    OpenFixtureSong();
    PutCursor(ChordTrack(), 0);
    const std::string before = songview::SectionText(Section());
    const CRynRecordSettings& stored = *app_->GetMusicConfig()->GetRecordSettings();
    ASSERT_NE(stored.cCap, 1);
    bool reached = false;
    bool optionsReached = false;
    bool enabled = false;
    int lowest = -1;
    bool listening = false;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        enabled = dialog.GetDlgItem(CRynPatternRecordDlg::kRecordOptions)->isEnabled();
        Picture(dialog, "record-chord-options-button.png");
        WhenShown<CRynRecordOptionsDlg>([&](CRynRecordOptionsDlg& options) {
            EXPECT_FALSE(dialog.IsInputStarted()) << "the options listen to the keys meanwhile";
            Picture(options, "record-options-chord.png");
            ChooseInCombo(options, CRynRecordOptionsDlg::kCapture, 1); // after 100 ms
            ChooseInCombo(options, CRynRecordOptionsDlg::kFrom, 127 - 48);
            QTest::mouseClick(options.GetDlgItem(1), Qt::LeftButton);
        }, optionsReached);
        QTest::mouseClick(dialog.GetDlgItem(CRynPatternRecordDlg::kRecordOptions), Qt::LeftButton);
        lowest = dialog.GetPiano()->GetLayout().GetLowest();
        listening = dialog.IsInputStarted();
        // The new capture delay holds: 100 ms of held keys capture them.
        std::array<uint16_t, 128> keys {};
        for (int key : {60, 64, 67})
            keys[size_t(key)] = 1;
        dialog.OnMidiInput(keys.data(), 0);
        dialog.OnCaptureTimer(100);
        EXPECT_EQ(dialog.GetCapture().GetCaptured().size(), 3u);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    ASSERT_TRUE(optionsReached);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(stored.cCap, 1);
    EXPECT_EQ(stored.keyLeft, 48);
    EXPECT_EQ(lowest, 48);
    EXPECT_TRUE(listening);
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// With the computer keyboard as input, its keys play while the candidate list has the focus:
// the list does not take the letter to pick an item.
TEST_F(ToolCommandsTest, RecordChordPlaysTheComputerKeysWhileItsListHasTheFocus)
{
    Start();
    OpenFixtureSong();
    Midi().inputDevice = kKepQwertyInputName;
    app_->OpenMidiDevicesFromSettings();
    ASSERT_TRUE(app_->IsQwertyInput());
    PutCursor(ChordTrack(), 0);
    bool reached = false;
    bool held = false;
    bool released = false;
    int lowest = -1;
    int highest = -1;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        lowest = dialog.GetPiano()->GetLayout().GetLowest();
        highest = dialog.GetPiano()->GetLayout().GetHighest();
        QWidget* list = dialog.GetDlgItem(CRynPatternRecordDlg::kCandidates);
        ASSERT_NE(list, nullptr);
        list->setFocus();
        QTest::keyPress(list, Qt::Key_Q);
        held = WaitFor([&dialog] {
            KepDeliverPosted();
            return dialog.GetPiano()->IsKeyDown(60);
        });
        QTest::keyRelease(list, Qt::Key_Q);
        released = WaitFor([&dialog] {
            KepDeliverPosted();
            return !dialog.GetPiano()->IsKeyDown(60);
        });
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    // The piano shows the computer keyboard's keys.
    EXPECT_EQ(lowest, 48);
    EXPECT_EQ(highest, 76);
    EXPECT_TRUE(held) << "Q plays middle C";
    EXPECT_TRUE(released);
}

TEST_F(ToolCommandsTest, TheDeveloperToolsOpenOnTheirCommandWithASongOpen)
{
    Start();
    EXPECT_TRUE(Enabled(kDevTools));
    bool reached = false;
    std::string title;
    WhenShown<CRynDevToolsDlg>([&](CRynDevToolsDlg& dialog) {
        title = dialog.windowTitle().toStdString();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kDevTools));
    ASSERT_TRUE(reached);
    EXPECT_EQ(title, "Dev Tools");
}

TEST_F(ToolCommandsTest, AScaleFoundForChordsPastesIntoTheScaleTrack)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    std::vector<std::string> scales;
    WhenShown<CRynChordsToScalesDlg>([&scales](CRynChordsToScalesDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CRynChordsToScalesDlg::kChordCount), "0");
        EXPECT_FALSE(dialog.GetDlgItem(CRynChordsToScalesDlg::kCopyScale)->isEnabled());
        ChooseInPopup(dialog, dialog.GetPopup(), CRynChordsToScalesDlg::kAdd, 0x89000001); // C
        ChooseInPopup(dialog, dialog.GetPopup(), CRynChordsToScalesDlg::kAdd, 0x89000003); // D
        EXPECT_EQ(dialog.GetDlgItemText(CRynChordsToScalesDlg::kChordCount), "2");
        scales = Lines(dialog.GetDlgItem(CRynChordsToScalesDlg::kScales));
        EXPECT_EQ(dialog.GetDlgItemText(CRynChordsToScalesDlg::kScaleCount), std::to_string(scales.size()));
        Picture(dialog, "chords_to_scales.png");
        QTest::mouseClick(dialog.GetDlgItem(CRynChordsToScalesDlg::kCopyScale), Qt::LeftButton);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales[0], " G Major\t100%");
    // A scale type does not go into the chord track; it goes into the scale track.
    PutCursor(ChordTrack(), 1);
    EXPECT_FALSE(Enabled(kPaste));
    const int scaleTrack = Section().FindTrack(0x0300);
    PutCursor(scaleTrack, 1);
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    ASSERT_TRUE(Enabled(kPaste));
    EXPECT_TRUE(Command(kPaste));
    KepDeliverPosted();
    EXPECT_EQ(PatternAtBar(Section(), scaleTrack, 1), 0xAD500008u);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
}

TEST_F(ToolCommandsTest, ASynonymCopiedInAKeyPastesWithItsRootInThatKey)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    std::string root;
    std::string synonym;
    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Scale Synonyms");
        EXPECT_EQ(dialog.GetBase(), 0u);
        EXPECT_FALSE(dialog.GetDlgItem(CRynSynoPatternsDlg::kKey)->isEnabled());
        auto* bases = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynSynoPatternsDlg::kBases));
        const QList<QListWidgetItem*> major = bases->findItems(QStringLiteral(" Major"), Qt::MatchExactly);
        ASSERT_EQ(major.size(), 1);
        bases->setCurrentItem(major[0]); // the list tells the dialog
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetBase(), 0xAD500001u);
        synonym = dialog.GetDlgItemText(CRynSynoPatternsDlg::kSynonymName);
        EXPECT_EQ(dialog.GetDlgItemText(CRynSynoPatternsDlg::kSynonymRoot), "(VI)");
        EXPECT_FALSE(dialog.GetDlgItem(CRynSynoPatternsDlg::kCopySynonym)->isEnabled());
        ChooseInCombo(dialog, CRynSynoPatternsDlg::kKey, 3); // D
        root = dialog.GetDlgItemText(CRynSynoPatternsDlg::kSynonymRoot);
        Picture(dialog, "scale_synonyms.png");
        QTest::mouseClick(dialog.GetDlgItem(CRynSynoPatternsDlg::kCopySynonym), Qt::LeftButton);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached) << (app_->shown.empty() ? 0 : app_->shown[0]);
    EXPECT_EQ(synonym, " Aeolian"); // the scale types of the song: Major and Aeolian
    EXPECT_EQ(root, "B");          // the sixth degree of D major
    const int scaleTrack = Section().FindTrack(0x0300);
    PutCursor(scaleTrack, 3);
    EXPECT_TRUE(Command(kPaste));
    KepDeliverPosted();
    EXPECT_EQ(PatternAtBar(Section(), scaleTrack, 3), 0xB5A0000Cu); // B Aeolian
}

// Tabbing into the list of types only shows where the keyboard is: no type is chosen until the
// user picks one.
TEST_F(ToolCommandsTest, TabbingIntoTheSynonymTypesChoosesNone)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        auto* bases = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynSynoPatternsDlg::kBases));
        ASSERT_GT(bases->count(), 0);
        bases->setFocus(Qt::TabFocusReason);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetBase(), 0u);
        EXPECT_FALSE(dialog.GetDlgItem(CRynSynoPatternsDlg::kKey)->isEnabled());
        EXPECT_EQ(dialog.GetDlgItemText(CRynSynoPatternsDlg::kBaseName), "");
        // A click on the first entry chooses it.
        const QRect first = bases->visualItemRect(bases->item(0));
        QTest::mouseClick(bases->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetBase(), uint32_t(bases->item(0)->data(Qt::UserRole).toLongLong()));
        EXPECT_TRUE(dialog.GetDlgItem(CRynSynoPatternsDlg::kKey)->isEnabled());
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);
}

TEST_F(ToolCommandsTest, TransposingMovesTheCollectedChordsToTheOtherKey)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    std::vector<std::string> moved;
    const std::string before = songview::SectionText(Section());
    WhenShown<CRynTransposePatternsDlg>([&moved](CRynTransposePatternsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Transpose Chords");
        ChooseInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd, 0x89000001); // C
        ChooseInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd, 0x9100000A); // Am
        ChooseInCombo(dialog, CRynTransposePatternsDlg::kTargetKey, 2); // D
        moved = Lines(dialog.GetDlgItem(CRynTransposePatternsDlg::kTargetList));
        Picture(dialog, "transpose_chords.png");
        QTest::mouseClick(dialog.GetDlgItem(CRynTransposePatternsDlg::kRemove), Qt::LeftButton);
        EXPECT_EQ(Lines(dialog.GetDlgItem(CRynTransposePatternsDlg::kTargetList)), std::vector<std::string>{" Dmaj"});
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kTransposeChords));
    ASSERT_TRUE(reached);
    EXPECT_EQ(moved, (std::vector<std::string>{" Dmaj", " Bm"}));
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// Removing a chord only takes it out of the lists: the one selected after it is not played, as
// choosing it would play it with the Action sound on.
TEST_F(ToolCommandsTest, RemovingATransposedChordPlaysNothing)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CRynSoundSettings* sound = app_->GetMusicConfig()->GetSoundSettings();
    ASSERT_NE(sound, nullptr);
    sound->action = true;
    bool reached = false;
    int heard = -1;
    std::vector<std::string> left;
    WhenShown<CRynTransposePatternsDlg>([&](CRynTransposePatternsDlg& dialog) {
        ChooseInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd, 0x89000001); // C
        ChooseInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd, 0x9100000A); // Am
        auto* source = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynTransposePatternsDlg::kSourceList));
        source->setCurrentRow(0);
        KepDeliverPosted();
        // What the choices played has sounded before the removal is listened to.
        QTest::qWait(300);
        output_->Clear();
        QTest::mouseClick(dialog.GetDlgItem(CRynTransposePatternsDlg::kRemove), Qt::LeftButton);
        KepDeliverPosted();
        QTest::qWait(300);
        heard = 0;
        for (const auto& message : Received())
            heard += message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0 ? 1 : 0;
        left = Lines(dialog.GetDlgItem(CRynTransposePatternsDlg::kTargetList));
        EXPECT_EQ(source->currentRow(), 0);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kTransposeChords));
    ASSERT_TRUE(reached);
    EXPECT_EQ(left, std::vector<std::string>{" Am"});
    EXPECT_EQ(heard, 0);
}

// The calculators close on Enter wherever it is pressed as they open: Close is their default
// button, not the Add button whose chooser would open instead.
TEST_F(ToolCommandsTest, EnterClosesTheCalculatorsFromTheControlThatHasTheFocus)
{
    Start();
    OpenFixtureSong();
    const struct {
        int command;
        const char* title;
    } tools[] = {
        {kChordsToScales, "Chords To Scales"},
        {kTransposeChords, "Transpose Chords"},
        {kScaleSynonyms, "Scale Synonyms"},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.title);
        bool reached = false;
        int defaultId = 0;
        bool closedByEnter = false;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), tool.title);
            for (const QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->isDefault())
                    defaultId = KepControlId(button);
            QWidget* focus = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
            QTest::keyClick(focus, Qt::Key_Return);
            KepDeliverPosted();
            closedByEnter = !dialog.isVisible();
            if (!closedByEnter)
                dialog.EndDialog(IDCANCEL);
        }, reached);
        EXPECT_TRUE(Command(tool.command));
        ASSERT_TRUE(reached);
        EXPECT_EQ(defaultId, IDCANCEL);
        EXPECT_TRUE(closedByEnter);
    }
}

// A chord auditioned in the Add chooser sounds; the two lists scroll together, each entry beside
// its transposition.
TEST_F(ToolCommandsTest, TransposesChooserClosesWhenTheUserGoesElsewhere)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    bool closedByFocus = false;
    bool closedByTab = false;
    bool secondClickOnlyCloses = false;
    WhenShown<CRynTransposePatternsDlg>([&](CRynTransposePatternsDlg& dialog) {
        dialog.activateWindow();
        // Focus moves only inside the active window: a busy machine may take a while to make it so.
        if (!QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 10000)) {
            ADD_FAILURE() << "the dialog never became the active window";
            dialog.EndDialog(2);
            return;
        }
        QWidget* add = dialog.GetDlgItem(CRynTransposePatternsDlg::kAdd);
        CRynPatternPopup& popup = dialog.GetPopup();
        // Another control takes the focus: the chooser closes.
        QTest::mouseClick(add, Qt::LeftButton);
        KepDeliverPosted();
        // It stands centred across the dialog, its bottom two pixels above the button.
        if (popup.IsOpen()) {
            const QRect placed = popup.GetMatrix()->parentWidget()->geometry();
            EXPECT_EQ(placed.left(), dialog.width() - 1 - placed.right());
            EXPECT_EQ(placed.bottom() + 1, add->geometry().top() - 2);
        }
        if (popup.IsOpen() && QTest::qWaitFor([&] { return popup.GetMatrix()->hasFocus(); }, 10000)) {
            dialog.GetDlgItem(CRynTransposePatternsDlg::kSourceKey)->setFocus();
            KepDeliverPosted();
            closedByFocus = !popup.IsOpen();
        }
        // Tab leaves it too.
        if (popup.IsOpen())
            popup.Close();
        QTest::mouseClick(add, Qt::LeftButton);
        KepDeliverPosted();
        if (popup.IsOpen()) {
            QTest::keyClick(popup.GetMatrix(), Qt::Key_Tab);
            KepDeliverPosted();
            closedByTab = !popup.IsOpen();
        }
        // A click on Add while it is open closes it without opening another.
        QTest::mouseClick(add, Qt::LeftButton);
        KepDeliverPosted();
        if (popup.IsOpen()) {
            QTest::mousePress(add, Qt::LeftButton);
            QTest::mouseRelease(add, Qt::LeftButton);
            KepDeliverPosted();
            secondClickOnlyCloses = !popup.IsOpen();
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kTransposeChords));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(closedByFocus);
    EXPECT_TRUE(closedByTab);
    EXPECT_TRUE(secondClickOnlyCloses);
}

TEST_F(ToolCommandsTest, TransposeAuditionsTheChooserAndKeepsTheListsSideBySide)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    bool reached = false;
    int heard = 0;
    int sourceTop = -1;
    int targetTop = -2;
    WhenShown<CRynTransposePatternsDlg>([&](CRynTransposePatternsDlg& dialog) {
        heard = AuditionInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd);
        // More chords than the lists show at once.
        for (int root = 1; root <= 12; ++root)
            for (uint32_t type : {0x89000000u, 0x91000000u})
                ChooseInPopup(dialog, dialog.GetPopup(), CRynTransposePatternsDlg::kAdd, type | uint32_t(root));
        auto* source = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynTransposePatternsDlg::kSourceList));
        auto* target = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynTransposePatternsDlg::kTargetList));
        // Scrolled down to an entry, then that entry picked.
        source->scrollToTop();
        ASSERT_EQ(source->count(), 24);
        source->scrollToItem(source->item(20), QAbstractItemView::EnsureVisible);
        source->setCurrentRow(20);
        sourceTop = source->indexAt(QPoint(0, 0)).row();
        targetTop = target->indexAt(QPoint(0, 0)).row();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kTransposeChords));
    ASSERT_TRUE(reached);
    EXPECT_GE(heard, 3);
    EXPECT_GT(sourceTop, 0);
    EXPECT_EQ(targetTop, sourceTop);
}

TEST_F(ToolCommandsTest, ChordsToScalesAuditionsTheChooser)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    bool reached = false;
    int heard = 0;
    WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& dialog) {
        heard = AuditionInPopup(dialog, dialog.GetPopup(), CRynChordsToScalesDlg::kAdd);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);
    EXPECT_GE(heard, 3);
}

// The scale finders list each scale with its share after a tab stop; the whole share shows
// inside the list, without scrolling it sideways.
TEST_F(ToolCommandsTest, TheScaleFindersShowEachShareWithinTheirLists)
{
    Start();
    OpenFixtureSong();
    constexpr int kNotesToScales = 60033;
    // The list's tab stop in quarters of its font's average character width.
    const auto widestEnd = [](const QListWidget* list, int tabStop) {
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            const QString share = text.mid(text.indexOf(QLatin1Char('\t')) + 1);
            widest = std::max(widest, metrics.averageCharWidth() * tabStop / 4 + metrics.horizontalAdvance(share));
        }
        return widest;
    };
    const struct {
        int command;
        int list;
        int tabStop;
    } finders[] = {
        {kChordsToScales, CRynChordsToScalesDlg::kScales, 85},
        {kNotesToScales, CRynNotesToPatternsDlg::kMatches, 88},
    };
    for (const auto& finder : finders) {
        SCOPED_TRACE(finder.command);
        bool reached = false;
        int needed = 0;
        int shown = 0;
        bool sideways = true;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            if (auto* chords = dynamic_cast<CRynChordsToScalesDlg*>(&dialog)) {
                ChooseInPopup(dialog, chords->GetPopup(), CRynChordsToScalesDlg::kAdd, 0x89000001); // C
            } else {
                for (int position : {1, 5, 8}) // C, E and G
                    QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]),
                                      Qt::LeftButton);
            }
            auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(finder.list));
            ASSERT_NE(list, nullptr);
            ASSERT_GT(list->count(), 0);
            QApplication::processEvents();
            needed = widestEnd(list, finder.tabStop);
            shown = list->viewport()->width();
            sideways = list->horizontalScrollBar()->isVisible();
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(finder.command));
        ASSERT_TRUE(reached);
        EXPECT_LT(needed, shown);
        EXPECT_FALSE(sideways);
    }
}

TEST_F(ToolCommandsTest, TheMetronomeKeepsItsFiveSettingsHoweverItCloses)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    std::vector<std::string> beats;
    WhenShown<CRynMetronomeDlg>([this, &beats](CRynMetronomeDlg& dialog) {
        EXPECT_EQ(dialog.GetItemValue(202), 0x0404);
        for (const auto& [id, image] : {std::pair<int, uint32_t>{CRynMetronomeDlg::kPlay, 9568}, {CRynMetronomeDlg::kStop, 9569}}) {
            const auto* button = dynamic_cast<CKepButton*>(dialog.GetDlgItem(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->GetImageId(), image);
            EXPECT_FALSE(button->toolTip().isEmpty()) << id;
        }
        // The tempo slider is the program's own, with its thumb in the tempo colour; moving it
        // shows the tempo in the box.
        auto* slider = dynamic_cast<CKepSliderCtrl*>(dialog.GetDlgItem(CRynMetronomeDlg::kSlider));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetThumbColor(), app_->GetConfigManager()->GetDisplaySettings()->GetColor(221));
        EXPECT_EQ(slider->GetPos(), 1200);
        EXPECT_TRUE(MatchesGolden(slider->grab().toImage(), "../app/metronome_tempo"));
        QWheelEvent up(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &up);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetItemValue(201), 1210);
        EXPECT_EQ(dialog.GetDlgItemText(CRynMetronomeDlg::kTempoEdit), "121");
        EXPECT_FALSE(dialog.GetDlgItem(CRynMetronomeDlg::kTempoSymbol)->isVisible()) << "the note is drawn in its place";
        // The time signatures are the framework's combo box in the time signature colour; the
        // arrow keys choose in it as the list does.
        auto* times = dynamic_cast<CKepComboBox*>(dialog.GetDlgItem(CRynMetronomeDlg::kTimeSig));
        ASSERT_NE(times, nullptr);
        const KepColor ink = app_->GetConfigManager()->GetDisplaySettings()->GetColor(217);
        EXPECT_EQ(times->palette().color(QPalette::Active, QPalette::Text),
                  QColor(int(KepRed(ink)), int(KepGreen(ink)), int(KepBlue(ink))));
        times->setFocus();
        QTest::keyClick(times, Qt::Key_Up);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetItemValue(202), 0x0304) << "Up from 4/4 chooses 3/4";
        QTest::keyClick(times, Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetItemValue(202), 0x0404);
        ChooseInCombo(dialog, CRynMetronomeDlg::kTimeSig, 5); // 3/4
        auto* list = qobject_cast<QComboBox*>(dialog.GetDlgItem(CRynMetronomeDlg::kBeats));
        for (int i = 0; i < list->count(); ++i)
            beats.push_back(list->itemText(i).toStdString());
        // A tempo typed below the range becomes the slowest.
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CRynMetronomeDlg::kTempoEdit));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "1x5");
        EXPECT_EQ(edit->text().toStdString(), "15") << "the box takes digits only";
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.GetDlgItemText(CRynMetronomeDlg::kTempoEdit), "30");
        // Enter applies the tempo only: it neither starts the click nor ends the dialog.
        EXPECT_FALSE(dialog.IsPlaying());
        EXPECT_TRUE(dialog.isVisible());
        Picture(dialog, "metronome.png");
        // Enter on a focused button presses that button: here Close.
        QWidget* close = dialog.GetDlgItem(IDCANCEL);
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << "Enter on Close closes";
        if (dialog.isVisible())
            dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kMetronome));
    ASSERT_TRUE(reached);
    EXPECT_EQ(beats, (std::vector<std::string>{"  All", "  Thirds"}));
    CKepHiddenSettings* hidden = app_->GetMusicConfig()->GetHiddenSettings();
    EXPECT_EQ(hidden->GetItem(201), 300);
    EXPECT_EQ(hidden->GetItem(202), 0x0304);
}

// A bar of eleven beats lies on two rows of six: the twelfth cell stays empty but the grid
// still closes around it.
TEST_F(ToolCommandsTest, TheMetronomesGridClosesAroundAnEmptyLastCell)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynMetronomeDlg>([](CRynMetronomeDlg& dialog) {
        ChooseInCombo(dialog, CRynMetronomeDlg::kTimeSig, 19); // 11/8
        ASSERT_EQ(dialog.GetItemValue(202), 0x0B08);
        const QRect area = dialog.GetDlgItem(CRynMetronomeDlg::kGrid)->geometry().adjusted(2, 2, -2, -2);
        const QImage picture = dialog.grab().toImage();
        const KepColor frame = KepGetSysColor(COLOR_WINDOWFRAME);
        const QRgb line = qRgb(int(KepRed(frame)), int(KepGreen(frame)), int(KepBlue(frame)));
        const int lastColumn = area.left() + MulDiv(area.width() - 1, 5, 6);
        const int right = area.left() + area.width() - 1;
        const int bottom = area.top() + area.height() - 1;
        const int middleRow = area.top() + MulDiv(area.height() - 1, 3, 4);
        const QPoint points[] = {{(lastColumn + right) / 2, bottom}, {right, middleRow}};
        for (const QPoint& point : points)
            EXPECT_EQ(picture.pixel(point), line) << point.x() << "," << point.y();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kMetronome));
    EXPECT_TRUE(reached);
}

// The lit beat follows the stream's positions: its cell is painted as the position arrives,
// not when the event loop next comes round.
TEST_F(ToolCommandsTest, TheMetronomesLitBeatIsPaintedAsItsPositionArrives)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynMetronomeDlg>([](CRynMetronomeDlg& dialog) {
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } counter;
        KepDeliverPosted();
        dialog.installEventFilter(&counter);
        // A window not yet on the screen paints nothing: wait until it has been drawn once.
        dialog.update();
        ASSERT_TRUE(QTest::qWaitFor([&counter] { return counter.paints > 0; }, 30000));
        dialog.WindowProc(0x140A, 0, 0); // the stream started
        const int before = counter.paints;
        dialog.WindowProc(0x140B, 0, 144); // beat 2 of 4/4
        EXPECT_EQ(dialog.GetCurrentBeat(), 2);
        EXPECT_GT(counter.paints, before);
        dialog.WindowProc(0x140D, 0, 1); // cancelled
        EXPECT_EQ(dialog.GetCurrentBeat(), 0);
        dialog.removeEventFilter(&counter);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kMetronome));
    EXPECT_TRUE(reached);
}

// The time signature reads in its display colour, and greys out as the program's lists do
// while the metronome plays.
TEST_F(ToolCommandsTest, TheMetronomesTimeSignatureShowsInItsDisplayColours)
{
    Start();
    OpenFixtureSong();
    const KepColor meter = 0x20A040;
    app_->GetConfigManager()->GetDisplaySettings()->GetElement(217)->SetColor(meter);
    const auto count = [](QWidget* widget, KepColor colour) {
        const QImage image = widget->grab().toImage();
        const QRgb wanted = qRgb(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
        return found;
    };
    bool reached = false;
    int shown = 0;
    int greyed = 0;
    WhenShown<CRynMetronomeDlg>([&](CRynMetronomeDlg& dialog) {
        QWidget* list = dialog.GetDlgItem(CRynMetronomeDlg::kTimeSig);
        ASSERT_NE(list, nullptr);
        shown = count(list, meter);
        dialog.WindowProc(0x140A, 0, 0); // the bar started
        EXPECT_FALSE(list->isEnabled());
        greyed = count(list, KepGetSysColor(COLOR_BTNSHADOW));
        dialog.WindowProc(0x140D, 0, 1); // cancelled
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kMetronome));
    ASSERT_TRUE(reached);
    EXPECT_GT(shown, 8) << "the chosen time signature in display element 217's colour";
    EXPECT_GT(greyed, 8) << "greyed in the button shadow colour while playing";
}

TEST_F(ToolCommandsTest, RelationsMarkTheChordsOfTheChosenScaleAndTheChordCopiesIntoTheSong)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    std::string scaleName;
    std::vector<uint32_t> marked;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kScaleName), " (no selection)");
        EXPECT_FALSE(dialog.GetDlgItem(CRynRelationsDlg::kCopyChord)->isEnabled());
        EXPECT_EQ(dialog.GetMatrix(false)->GetMarkCount(), 0);
        CRynMarkedMatrixCtrl* scales = dialog.GetMatrix(true);
        scales->SelectPattern(0xAD500001); // C major
        scales->SelectCell(scales->GetChosenCell(), true, false);
        KepDeliverPosted();
        scaleName = dialog.GetDlgItemText(CRynRelationsDlg::kScaleName);
        for (uint32_t chord : {0x89000001u, 0x89000006u, 0x89000008u, 0x91000003u, 0x91000005u, 0x9100000Au, 0x89000002u})
            if (dialog.GetMatrix(false)->GetMark(chord) != 0)
                marked.push_back(chord);
        CRynMarkedMatrixCtrl* chords = dialog.GetMatrix(false);
        chords->SelectPattern(0x9100000A); // A minor
        chords->SelectCell(chords->GetChosenCell(), true, false);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kChordName), " Am");
        EXPECT_NE(dialog.GetMatrix(true)->GetMark(0xAD500001), 0); // C major holds A minor
        Picture(dialog, "relations.png");
        QTest::mouseClick(dialog.GetDlgItem(CRynRelationsDlg::kCopyChord), Qt::LeftButton);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
    EXPECT_EQ(scaleName, " C Major");
    // The triads of C major, and not C# major.
    EXPECT_EQ(marked, (std::vector<uint32_t>{0x89000001u, 0x89000006u, 0x89000008u, 0x91000003u, 0x91000005u, 0x9100000Au}));
    const int chordTrack = ChordTrack();
    PutCursor(chordTrack, 5);
    const int undoBefore = Song().GetUndoManager().GetCount(true);
    EXPECT_TRUE(Command(kPaste));
    KepDeliverPosted();
    EXPECT_EQ(PatternAtBar(Section(), chordTrack, 5), 0x9100000Au);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), undoBefore + 1);
}

// A right-click chooses a cell too (the matrix reports it apart, for the hosts that offer a
// menu): the dialog names the scale it chose and marks its chords, so that Play and Copy act
// on the scale named.
TEST_F(ToolCommandsTest, RelationsFollowAScaleChosenWithTheRightButton)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        CRynMarkedMatrixCtrl* scales = dialog.GetMatrix(true);
        scales->SelectPattern(0xAD50000B); // Bb major, to find its cell
        const KepRect bbMajor = scales->GetCellRect(scales->GetChosenCell());
        scales->SelectPattern(0xAD500001); // C major
        scales->SelectCell(scales->GetChosenCell(), true, false);
        KepDeliverPosted();
        ASSERT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kScaleName), " C Major");
        QTest::mouseClick(scales, Qt::RightButton, {},
                          QPoint((bbMajor.left + bbMajor.right) / 2, (bbMajor.top + bbMajor.bottom) / 2));
        KepDeliverPosted();
        EXPECT_EQ(scales->GetSelectedPattern(), 0xAD50000Bu);
        EXPECT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kScaleName), " Bb Major");
        EXPECT_NE(dialog.GetMatrix(false)->GetMark(0x8900000B), 0); // Bb major triad
        EXPECT_EQ(dialog.GetMatrix(false)->GetMark(0x89000005), 0); // E major triad
        EXPECT_TRUE(dialog.GetDlgItem(CRynRelationsDlg::kPlayScale)->isEnabled());
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
}

// Multiple Selection ticked with a chord and a scale chosen keeps each of them as the one
// selected pattern of its side, and unticked again keeps it chosen, whether clicked or
// pressed with Space.
TEST_F(ToolCommandsTest, RelationsSwitchMultipleSelectionKeepingTheChosenChordAndScale)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        for (const auto& [scales, pattern] : {std::pair{true, 0xAD500001u}, std::pair{false, 0x9100000Au}}) {
            CRynMarkedMatrixCtrl* matrix = dialog.GetMatrix(scales);
            matrix->SelectPattern(pattern);
            matrix->SelectCell(matrix->GetChosenCell(), true, false);
        }
        KepDeliverPosted();
        auto* multiple = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynRelationsDlg::kMultiple));
        QTest::mouseClick(multiple, Qt::LeftButton);
        KepDeliverPosted();
        std::vector<uint32_t> selected;
        ASSERT_TRUE(dialog.GetMatrix(true)->IsMultiSelect());
        dialog.GetMatrix(true)->GetSelectedPatterns(selected);
        EXPECT_EQ(selected, (std::vector<uint32_t>{0xAD500001u}));
        dialog.GetMatrix(false)->GetSelectedPatterns(selected);
        EXPECT_EQ(selected, (std::vector<uint32_t>{0x9100000Au}));
        EXPECT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kChordName), " Am");
        EXPECT_NE(dialog.GetMatrix(true)->GetMark(0xAD500001), 0); // C major holds A minor
        multiple->setFocus();
        QTest::keyClick(multiple, Qt::Key_Space);
        KepDeliverPosted();
        EXPECT_FALSE(dialog.GetMatrix(false)->IsMultiSelect());
        EXPECT_EQ(dialog.GetMatrix(false)->GetSelectedPattern(), 0x9100000Au);
        EXPECT_EQ(dialog.GetMatrix(true)->GetSelectedPattern(), 0xAD500001u);
        EXPECT_EQ(dialog.GetDlgItemText(CRynRelationsDlg::kScaleName), " C Major");
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
}

// Show Sizes puts the tone counts in the row headings of both grids; both keep the scroll bar's
// room throughout, so their cells line up.
TEST_F(ToolCommandsTest, RelationsShowSizesOnBothGrids)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        for (bool scales : {true, false}) {
            EXPECT_TRUE(dialog.GetMatrix(scales)->IsScrollBarSpaceKept());
            EXPECT_FALSE(dialog.GetMatrix(scales)->IsToneCountShown());
        }
        QTest::mouseClick(dialog.GetDlgItem(CRynRelationsDlg::kShowSizes), Qt::LeftButton);
        KepDeliverPosted();
        for (bool scales : {true, false}) {
            EXPECT_TRUE(dialog.GetMatrix(scales)->IsScrollBarSpaceKept());
            EXPECT_TRUE(dialog.GetMatrix(scales)->IsToneCountShown());
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
}

// Walked by keys alone: the chord and scale choosers, which hold the focus when their dialog
// opens, move their focus with the arrows, choose with Space, and leave Enter and Escape to the
// dialog, which closes.
TEST_F(ToolCommandsTest, TheToolChoosersLeaveEnterAndEscapeToTheirDialogs)
{
    Start();
    OpenFixtureSong();
    struct Case {
        int command;
        Qt::Key key;
    };
    for (const Case& c : {Case{kRelations, Qt::Key_Return}, Case{kRelations, Qt::Key_Escape},
             Case{kNextChord, Qt::Key_Escape}}) {
        SCOPED_TRACE(std::to_string(c.command) + " key " + std::to_string(int(c.key)));
        // Next Chord walks the chord track, with the focus on its chooser.
        PutCursor(ChordTrack(), 1);
        bool reached = false;
        bool chose = false;
        bool closed = false;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            auto* matrix = dynamic_cast<CRynMatrixCtrl*>(dialog.focusWidget());
            ASSERT_NE(matrix, nullptr) << "the chooser has the focus";
            const uint32_t before = matrix->GetSelectedPattern();
            QTest::keyClick(matrix, Qt::Key_Down);
            QTest::keyClick(matrix, Qt::Key_Right);
            QTest::keyClick(matrix, Qt::Key_Space);
            KepDeliverPosted();
            chose = matrix->GetSelectedPattern() != before && matrix->GetSelectedPattern() != 0;
            QTest::keyClick(matrix, c.key);
            KepDeliverPosted();
            closed = !dialog.isVisible();
            if (!closed)
                dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(c.command));
        ASSERT_TRUE(reached);
        EXPECT_TRUE(chose);
        EXPECT_TRUE(closed);
    }
}

TEST_F(ToolCommandsTest, NextChordMarksTheSiblingsOfThePriorChord)
{
    Start();
    OpenFixtureSong();
    // The Staff view opens it as a tool, with the chord part for its sound.
    ASSERT_TRUE(Command(60674));
    KepDeliverPosted();
    bool reached = false;
    std::string prior;
    int marks = 0;
    bool minorMarked = false;
    bool seventhMarked = false;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        EXPECT_FALSE(dialog.IsSongMode());
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kUpdate)->isVisible());
        EXPECT_EQ(dialog.GetDlgItemText(2), "Close");
        EXPECT_EQ(dialog.GetDlgItemText(CRynNextChordDlg::kPrior), " (select)");
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kPlayPrior)->isEnabled());
        // The chooser drops down in the small interface font.
        QTest::mouseClick(dialog.GetDlgItem(CRynNextChordDlg::kPrior), Qt::LeftButton);
        ASSERT_NE(dialog.GetPopup().GetMatrix(), nullptr);
        EXPECT_EQ(dialog.GetPopup().GetMatrix()->font(), VrxGetAppFont(false, false));
        dialog.GetPopup().Close();
        ChooseInPopup(dialog, dialog.GetPopup(), CRynNextChordDlg::kPrior, 0x89000001); // C
        prior = dialog.GetDlgItemText(CRynNextChordDlg::kPrior);
        EXPECT_EQ(dialog.GetMatrix()->GetMarkCount(), 1); // "(none)": the prior chord alone
        ChooseInCombo(dialog, CRynNextChordDlg::kHighlight, 1);
        marks = dialog.GetMatrix()->GetMarkCount();
        minorMarked = dialog.GetMatrix()->GetMark(0x9100000A) != 0;
        seventhMarked = dialog.GetMatrix()->GetMark(0x89200001) != 0;
        // The prior chord's mark stands out in the chord colour; a sibling on the same root does not.
        const CRynMarkedMatrixCtrl& matrix = *dialog.GetMatrix();
        const CKepDisplaySettings* display = app_->GetSettingsStore()->GetDisplaySettings();
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(matrix.IsLargeMark(0x89000001));
        EXPECT_EQ(matrix.GetMarkColor(0x89000001), display->GetColor(203));
        EXPECT_NE(matrix.GetMark(0x91000001), 0); // C minor
        EXPECT_FALSE(matrix.IsLargeMark(0x91000001));
        EXPECT_EQ(matrix.GetMarkColor(0x91000001), display->GetColor(204));
        Picture(dialog, "next_chord.png");
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(prior, " Cmaj");
    EXPECT_GT(marks, 1);
    EXPECT_TRUE(minorMarked);   // A minor shares two of the three notes
    EXPECT_FALSE(seventhMarked); // a four-note chord is not the same size
}

// As a tool, the chord picked in the matrix stands in its frame as the song grid shows a chord:
// in chord colour 203 on chord background 202, inside a panel frame.
TEST_F(ToolCommandsTest, NextChordAsAToolShowsTheCandidateInTheChordColours)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(60674));
    KepDeliverPosted();
    const CKepDisplaySettings& display = *app_->GetSettingsStore()->GetDisplaySettings();
    const auto colour = [](KepColor c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); };
    const QColor text = colour(display.GetColor(203));
    const QColor back = colour(display.GetColor(202));
    bool reached = false;
    int before = -1;
    int after = -1;
    QColor edge;
    QColor outside;
    QColor face;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kChordFrame)->isVisible());
        const QRect frame = dialog.GetDlgItem(CRynNextChordDlg::kChordFrame)->geometry();
        const auto textPixels = [&] {
            const QImage picture = dialog.grab(frame).toImage();
            int count = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    count += std::abs(picture.pixelColor(x, y).red() - text.red()) +
                                     std::abs(picture.pixelColor(x, y).green() - text.green()) +
                                     std::abs(picture.pixelColor(x, y).blue() - text.blue()) < 48
                                 ? 1
                                 : 0;
            return count;
        };
        before = textPixels();
        dialog.GetMatrix()->SelectPattern(0x91000003); // D minor
        KepDeliverPosted();
        after = textPixels();
        edge = dialog.grab(frame).toImage().pixelColor(1, frame.height() / 2);
        // The frame's edge, one pixel left of the chord, against the dialog beside it.
        const QImage left = dialog.grab(frame.adjusted(-4, 0, 0, 0)).toImage();
        outside = left.pixelColor(3, frame.height() / 2);
        face = left.pixelColor(0, frame.height() / 2);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    // The picture may round each channel a little.
    EXPECT_LE(std::abs(edge.red() - back.red()) + std::abs(edge.green() - back.green()) + std::abs(edge.blue() - back.blue()), 12)
        << edge.name().toStdString() << " on " << back.name().toStdString();
    EXPECT_EQ(before, 0) << "no chord picked yet";
    EXPECT_GT(after, 0) << "the chord's symbol in colour 203";
    EXPECT_GT(std::abs(outside.red() - face.red()) + std::abs(outside.green() - face.green()) +
                  std::abs(outside.blue() - face.blue()),
              24)
        << "a frame around the chord: " << outside.name().toStdString() << " beside " << face.name().toStdString();
}

// The finders show chords and scales in the song grid's colours: Notes To Chords draws a note
// that is on (its button and the degree label under it) in colour 204 and one that is off in 203,
// its matches in 203 on 202; Scale Synonyms lists scales in 207 on 206.
TEST_F(ToolCommandsTest, TheFindersShowNotesAndMatchesInTheDisplayColours)
{
    Start();
    OpenFixtureSong();
    const CKepDisplaySettings& display = *app_->GetSettingsStore()->GetDisplaySettings();
    const auto colour = [&display](uint16_t element) {
        const KepColor c = display.GetColor(element);
        return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)).name().toStdString();
    };
    ASSERT_NE(colour(203), colour(204));
    const auto shown = [](QWidget* widget, QPalette::ColorRole role) {
        return widget->palette().color(role).name().toStdString();
    };
    bool reached = false;
    WhenShown<CRynNotesToPatternsDlg>([&](CRynNotesToPatternsDlg& dialog) {
        for (int position : {3, 7, 10}) // D, F# and A
            QTest::mouseClick(dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]), Qt::LeftButton);
        const auto button = [&](int position) { return dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteButtons[position - 1]); };
        const auto label = [&](int position) { return dialog.GetDlgItem(CRynNotesToPatternsDlg::kNoteLabels[position - 1]); };
        // The note buttons are the program's own: a note switched on is pressed in, in the "on"
        // colour and the large bold face, a note off in the small bold face.
        const auto noteButton = [&](int position) { return dynamic_cast<CKepButton*>(button(position)); };
        ASSERT_NE(noteButton(3), nullptr);
        EXPECT_TRUE(noteButton(3)->GetCheck());
        EXPECT_FALSE(noteButton(1)->GetCheck());
        EXPECT_EQ(noteButton(3)->GetTextColor(), display.GetColor(204));
        EXPECT_EQ(noteButton(3)->GetTextFont().weight, 900);
        EXPECT_EQ(noteButton(1)->GetTextFont().weight, 700);
        EXPECT_LT(noteButton(3)->GetTextFont().height, noteButton(1)->GetTextFont().height); // taller
        EXPECT_EQ(noteButton(3)->GetText(), "D");
        EXPECT_EQ(shown(label(7), QPalette::WindowText), colour(204));
        EXPECT_EQ(noteButton(1)->GetTextColor(), display.GetColor(203));
        EXPECT_EQ(shown(label(1), QPalette::WindowText), colour(203));
        QWidget* matches = dialog.GetDlgItem(CRynNotesToPatternsDlg::kMatches);
        EXPECT_EQ(shown(matches, QPalette::Text), colour(203));
        EXPECT_EQ(shown(matches, QPalette::Base), colour(202));
        // Switched off again, D goes back to the off colour.
        // The count and the matches in the large interface font.
        EXPECT_EQ(matches->font(), VrxGetAppFont(true, false));
        EXPECT_EQ(dialog.GetDlgItem(CRynNotesToPatternsDlg::kCount)->font(), VrxGetAppFont(true, false));
        QTest::mouseClick(button(3), Qt::LeftButton);
        EXPECT_FALSE(noteButton(3)->GetCheck());
        EXPECT_EQ(noteButton(3)->GetTextColor(), display.GetColor(203));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);

    reached = false;
    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        for (int id : {CRynSynoPatternsDlg::kBases, CRynSynoPatternsDlg::kSynonyms}) {
            EXPECT_EQ(shown(dialog.GetDlgItem(id), QPalette::Text), colour(207));
            EXPECT_EQ(shown(dialog.GetDlgItem(id), QPalette::Base), colour(206));
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);
}

// The finders follow the display settings the user chose for chords, scales and their marks,
// and write names and counts in the program's interface fonts.
TEST_F(ToolCommandsTest, TheFindersFollowTheDisplayColoursAndInterfaceFonts)
{
    Start();
    OpenFixtureSong();
    CKepDisplaySettings& display = *app_->GetSettingsStore()->GetDisplaySettings();
    // Marks in colours of the user's own, so that no built-in colour passes for them.
    display.GetElement(208)->SetColor(0x123456);
    display.GetElement(204)->SetColor(0x654321);
    const auto colour = [&display](uint16_t element) {
        const KepColor c = display.GetColor(element);
        return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)).name().toStdString();
    };
    const auto shown = [](QWidget* widget, QPalette::ColorRole role) {
        return widget->palette().color(role).name().toStdString();
    };
    const auto fontOf = [](QWidget* widget) { return widget->font().toString().toStdString(); };
    const std::string large = VrxGetAppFont(true, false).toString().toStdString();
    const std::string smallBold = VrxGetAppFont(false, true).toString().toStdString();
    ASSERT_NE(large, fontOf(app_->GetFrame()));

    bool reached = false;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        EXPECT_EQ(shown(dialog.GetDlgItem(CRynRelationsDlg::kScaleName), QPalette::WindowText), colour(208));
        EXPECT_EQ(shown(dialog.GetDlgItem(CRynRelationsDlg::kChordName), QPalette::WindowText), colour(204));
        EXPECT_EQ(fontOf(dialog.GetDlgItem(CRynRelationsDlg::kScaleName)), large);
        CRynMarkedMatrixCtrl* scales = dialog.GetMatrix(true);
        scales->SelectPattern(0xAD500001); // C major marks its chords
        scales->SelectCell(scales->GetChosenCell(), true, false);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetMatrix(false)->GetMarkColor(), display.GetColor(208));
        CRynMarkedMatrixCtrl* chords = dialog.GetMatrix(false);
        chords->SelectPattern(0x9100000A); // A minor marks its scales
        chords->SelectCell(chords->GetChosenCell(), true, false);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetMatrix(true)->GetMarkColor(), display.GetColor(204));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);

    reached = false;
    WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& dialog) {
        struct Side {
            int list;
            int count;
            uint16_t text;
            uint16_t back;
        };
        for (const Side& side : {Side{CRynChordsToScalesDlg::kChords, CRynChordsToScalesDlg::kChordCount, 203, 202},
                                 Side{CRynChordsToScalesDlg::kScales, CRynChordsToScalesDlg::kScaleCount, 207, 206}}) {
            EXPECT_EQ(shown(dialog.GetDlgItem(side.list), QPalette::Text), colour(side.text));
            EXPECT_EQ(shown(dialog.GetDlgItem(side.list), QPalette::Base), colour(side.back));
            EXPECT_EQ(shown(dialog.GetDlgItem(side.count), QPalette::WindowText), colour(side.text));
            EXPECT_EQ(fontOf(dialog.GetDlgItem(side.list)), large);
            EXPECT_EQ(fontOf(dialog.GetDlgItem(side.count)), large);
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);

    reached = false;
    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        for (int id : {CRynSynoPatternsDlg::kBaseName, CRynSynoPatternsDlg::kSynonymName, CRynSynoPatternsDlg::kSynonymRoot}) {
            EXPECT_EQ(fontOf(dialog.GetDlgItem(id)), smallBold);
            EXPECT_EQ(shown(dialog.GetDlgItem(id), QPalette::WindowText), "#000000");
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);

    reached = false;
    WhenShown<CRynTransposePatternsDlg>([&](CRynTransposePatternsDlg& dialog) {
        for (int id : {CRynTransposePatternsDlg::kSourceList, CRynTransposePatternsDlg::kTargetList}) {
            EXPECT_EQ(shown(dialog.GetDlgItem(id), QPalette::Text), colour(203));
            EXPECT_EQ(shown(dialog.GetDlgItem(id), QPalette::Base), colour(202));
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kTransposeChords));
    ASSERT_TRUE(reached);

    reached = false;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        const auto* prior = dynamic_cast<const CKepDropCtrl*>(dialog.GetDlgItem(CRynNextChordDlg::kPrior));
        ASSERT_NE(prior, nullptr);
        EXPECT_EQ(prior->GetTextColor(), display.GetColor(203));
        EXPECT_EQ(prior->GetBackgroundColor(), display.GetColor(202));
        EXPECT_EQ(fontOf(const_cast<CKepDropCtrl*>(prior)), large);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
}

// Each finder's play, copy and relations buttons are the framework's picture buttons, and
// each says what it does in its tooltip.
TEST_F(ToolCommandsTest, TheFindersButtonsShowPicturesAndTooltips)
{
    Start();
    OpenFixtureSong();
    struct Finder {
        int command;
        std::vector<int> buttons;
    };
    const Finder finders[] = {
        {kNotesToChords, {11331, 11336, 11329, 11334, 11936}},
        {kChordsToScales, {11345, 11344, 11364, 11367, 11400, 11936}},
        {kRelations, {11345, 11344, 11936, 11937}},
        {kGuitarChord, {11558, 11561}},
        {kScaleSynonyms, {11352, 11353, 11936, 11937}},
        {kNextChord, {11344, 11704, 11705}},
        {kTransposeChords, {11352, 11906}},
    };
    for (const Finder& finder : finders) {
        bool reached = false;
        std::vector<std::string> problems;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            for (int id : finder.buttons) {
                auto* button = dynamic_cast<CKepButton*>(dialog.GetDlgItem(id));
                if (button == nullptr)
                    problems.push_back(std::to_string(id) + " is no picture button");
                else if (button->toolTip().isEmpty() || button->toolTip().toStdString() != Cp1252ToUtf8(button->GetText()))
                    problems.push_back(std::to_string(id) + " has the tooltip \"" + button->toolTip().toStdString() + "\"");
            }
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(finder.command)) << finder.command;
        ASSERT_TRUE(reached) << finder.command;
        EXPECT_TRUE(problems.empty()) << finder.command << ": " << problems.front();
    }
    // Record Chord's buttons show their pictures alone; their tooltips still say what they do.
    PutCursor(ChordTrack(), 0);
    bool reached = false;
    std::vector<std::string> tips;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        for (int id : {11551, 11314, 11609, 11332, 11336})
            tips.push_back(dialog.GetDlgItem(id)->toolTip().toStdString());
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(std::count(tips.begin(), tips.end(), std::string()), 0) << tips.size();
}

TEST_F(ToolCommandsTest, TheMetronomeClicksBarAfterBarUntilStopped)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    output_->Clear();
    bool reached = false;
    int clicks = 0;
    bool sawBeat = false;
    bool stopped = false;
    WhenShown<CRynMetronomeDlg>([&](CRynMetronomeDlg& dialog) {
        CKepSliderCtrl* slider = dialog.GetTempoSlider();
        slider->SetPos(2400); // 240 beats per minute: a 4/4 bar lasts one second
        KepNotifyParent(slider, KEP_SN_CHANGING);
        QTest::mouseClick(dialog.GetDlgItem(CRynMetronomeDlg::kPlay), Qt::LeftButton);
        const auto noteOns = [this] {
            int count = 0;
            for (const auto& message : Received())
                count += message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0 ? 1 : 0;
            return count;
        };
        // More clicks than one bar holds: the bar started again.
        EXPECT_TRUE(WaitFor([&] {
            sawBeat = sawBeat || dialog.GetCurrentBeat() != 0;
            return noteOns() >= 6;
        }, 8000));
        clicks = noteOns();
        EXPECT_TRUE(dialog.IsPlaying());
        EXPECT_FALSE(dialog.GetDlgItem(CRynMetronomeDlg::kTimeSig)->isEnabled());
        QTest::mouseClick(dialog.GetDlgItem(CRynMetronomeDlg::kStop), Qt::LeftButton);
        stopped = WaitFor([&dialog] { return !dialog.IsPlaying(); }, 5000);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kMetronome));
    ASSERT_TRUE(reached);
    EXPECT_GE(clicks, 6);
    EXPECT_TRUE(sawBeat);
    EXPECT_TRUE(stopped);
}

std::vector<std::string>& MetronomeFaults()
{
    static std::vector<std::string> faults;
    return faults;
}

TEST(MetronomeBeats, TheFiveSettingsAreHiddenItems201To205AndNoOther)
{
    EXPECT_EQ(CRynMetronomeDlg::MetronomeItemCount, 5);
    for (int i = 0; i < CRynMetronomeDlg::MetronomeItemCount; ++i)
        EXPECT_EQ(CRynMetronomeDlg::MetronomeItemId(i), 201 + i);
    MetronomeFaults().clear();
    const VrxFaultHandler before = VrxGetFaultHandler();
    VrxSetFaultHandler([](const char* text) { MetronomeFaults().push_back(text); });
    const uint16_t beyond = CRynMetronomeDlg::MetronomeItemId(5);
    const uint16_t below = CRynMetronomeDlg::MetronomeItemId(-1);
    VrxSetFaultHandler(before);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(below, 0);
    ASSERT_EQ(MetronomeFaults().size(), 2u);
    EXPECT_EQ(MetronomeFaults()[0].rfind("A71@", 0), 0u) << MetronomeFaults()[0];
}

TEST(MetronomeBeats, TheLitBeatAllowsForTheOutputsLatencyAndTheGridWrapsLongBars)
{
    // 4/4 at 120 beats per minute, 100 ms of latency: 29 ticks.
    EXPECT_EQ(CRynMetronomeDlg::BeatAtPosition(0, 100, 1200, 0x0404, false), 0);
    EXPECT_EQ(CRynMetronomeDlg::BeatAtPosition(0, 100, 1200, 0x0404, true), 4);
    EXPECT_EQ(CRynMetronomeDlg::BeatAtPosition(29, 100, 1200, 0x0404, false), 1);
    EXPECT_EQ(CRynMetronomeDlg::BeatAtPosition(144 + 29, 100, 1200, 0x0404, false), 2);
    EXPECT_EQ(CRynMetronomeDlg::BeatAtPosition(72 * 5, 0, 900, 0x0608, false), 6);
    const struct {
        int beats;
        int rows;
        int columns;
    } shapes[] = {{4, 1, 4}, {9, 1, 9}, {11, 2, 6}, {12, 2, 6}, {15, 2, 8}};
    for (const auto& shape : shapes) {
        int rows = 0;
        int columns = 0;
        CRynMetronomeDlg::GridShape(shape.beats, rows, columns);
        EXPECT_EQ(rows, shape.rows) << shape.beats;
        EXPECT_EQ(columns, shape.columns) << shape.beats;
    }
}

} // namespace

// Record Chord turns thru on while it listens when the MIDI settings ask for thru while
// recording, even with the workspace's thru off, and gives thru back when it closes.
TEST_F(ToolCommandsTest, RecordChordTurnsThruOnWhileItListens)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CRynMidiSettings& midi = *app_->GetMusicConfig()->GetMidiSettings();
    midi.workspaceThru = false;
    app_->ApplyThru(false);
    PutCursor(ChordTrack(), 0);
    for (const bool recordingThru : {true, false}) {
        midi.recordingThru = recordingThru;
        ASSERT_FALSE(app_->IsThruOwner());
        bool reached = false;
        bool owner = false;
        WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
            EXPECT_TRUE(dialog.IsInputStarted());
            owner = app_->IsThruOwner();
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(kRecord));
        ASSERT_TRUE(reached);
        EXPECT_EQ(owner, recordingThru);
        EXPECT_FALSE(app_->IsThruOwner()) << "the workspace's thru is off again";
    }
}

// The chord pop-ups of Chords To Scales and Transpose take a share of the dialog's height above
// the Add button, rounded to the nearest pixel.
TEST_F(ToolCommandsTest, TheChordPopupsTakeTheirShareOfTheDialogRounded)
{
    Start();
    OpenFixtureSong();
    struct Case {
        int command;
        int add;
        int gap;
        int share;
    };
    for (const Case& c : {Case {kChordsToScales, CRynChordsToScalesDlg::kAdd, 0, 27},
                          Case {kTransposeChords, CRynTransposePatternsDlg::kAdd, 2, 30}}) {
        bool reached = false;
        int top = -1;
        int expected = -2;
        const auto check = [&](CKepDialog& dialog, CRynPatternPopup& popup) {
            const int bottom = dialog.GetDlgItem(c.add)->geometry().top() - c.gap;
            // A height whose share does not come out whole, and whose pop-up fits above the button.
            int height = 40;
            while (height < 4000 && ((height * c.share) % 40 < 20 || MulDiv(height, c.share, 40) >= bottom))
                ++height;
            ASSERT_LT(MulDiv(height, c.share, 40), bottom);
            dialog.SetSizable(true);  // the program's own sizes, not the form's
            dialog.resize(dialog.width(), height);
            QTest::mouseClick(dialog.GetDlgItem(c.add), Qt::LeftButton);
            KepDeliverPosted();
            ASSERT_NE(popup.GetFrame(), nullptr);
            top = popup.GetFrame()->geometry().top();
            expected = bottom - MulDiv(dialog.height(), c.share, 40);
            dialog.EndDialog(2);
        };
        if (c.command == kChordsToScales)
            WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& d) { check(d, d.GetPopup()); }, reached);
        else
            WhenShown<CRynTransposePatternsDlg>([&](CRynTransposePatternsDlg& d) { check(d, d.GetPopup()); }, reached);
        EXPECT_TRUE(Command(c.command));
        ASSERT_TRUE(reached);
        EXPECT_EQ(top, expected) << c.command;
    }
}

// The chord choosers of Chords To Scales, Transpose and Next Chord open in the program's drop-down
// holder: a thick frame in the dialog around the matrix, whose headings choose nothing. Next Chord's
// drops from its box in box style, fitted to the matrix; the Add choosers stand on their button.
TEST_F(ToolCommandsTest, TheChordChoosersOpenInTheDropHolderFrame)
{
    Start();
    OpenFixtureSong();
    struct Case {
        int command;
        int opener;
        bool boxStyle;
    };
    for (const Case& c : {Case {kChordsToScales, CRynChordsToScalesDlg::kAdd, false},
                          Case {kTransposeChords, CRynTransposePatternsDlg::kAdd, false},
                          Case {kNextChord, CRynNextChordDlg::kPrior, true}}) {
        SCOPED_TRACE(c.command);
        bool reached = false;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            CRynPatternPopup* popup = nullptr;
            if (auto* d = dynamic_cast<CRynChordsToScalesDlg*>(&dialog))
                popup = &d->GetPopup();
            else if (auto* t = dynamic_cast<CRynTransposePatternsDlg*>(&dialog))
                popup = &t->GetPopup();
            else if (auto* n = dynamic_cast<CRynNextChordDlg*>(&dialog))
                popup = &n->GetPopup();
            ASSERT_NE(popup, nullptr);
            QWidget* opener = dialog.GetDlgItem(c.opener);
            QTest::mouseClick(opener, Qt::LeftButton);
            KepDeliverPosted();
            CRynMatrixCtrl* matrix = popup->GetMatrix();
            ASSERT_NE(matrix, nullptr);
            auto* holder = dynamic_cast<CKepDropHolder*>(matrix->parentWidget());
            ASSERT_NE(holder, nullptr) << "the matrix stands in a drop-down holder";
            EXPECT_EQ(holder->parentWidget(), &dialog);
            EXPECT_EQ(holder->GetOwnerId(), c.opener);
            EXPECT_EQ(matrix->geometry(), holder->rect().adjusted(4, 4, -4, -4)) << "inside the thick frame";
            EXPECT_EQ(matrix->IsBoxStyle(), c.boxStyle);
            EXPECT_TRUE(matrix->IsSelectionShown());
            const QRect frame = holder->geometry();
            if (c.boxStyle) {
                EXPECT_EQ(frame.top(), opener->geometry().bottom() + 2) << "one pixel below the box";
                EXPECT_LE(frame.height(), matrix->GetIdealHeight() + 8) << "no taller than the matrix needs";
            } else {
                EXPECT_LE(frame.bottom(), opener->geometry().top()) << "standing on the button";
            }
            // A heading is no chord: clicking one chooses nothing and the chooser stays open.
            const KepRect heading = matrix->GetCellRect(RynMatrixCell {1, 0});
            QTest::mouseClick(matrix, Qt::LeftButton, Qt::NoModifier,
                QPoint((heading.left + heading.right) / 2, (heading.top + heading.bottom) / 2));
            KepDeliverPosted();
            EXPECT_TRUE(popup->IsOpen());
            EXPECT_EQ(popup->GetChosenPattern(), 0u);
            // Escape leaves it, the opener taking the focus back.
            QTest::keyClick(matrix, Qt::Key_Escape);
            KepDeliverPosted();
            EXPECT_FALSE(popup->IsOpen());
            dialog.EndDialog(2);
        }, reached);
        // The tool commands themselves: Next Chord as a tool, with its prior-chord box.
        EXPECT_TRUE(app_->RunTool(c.command));
        ASSERT_TRUE(reached);
    }
}

// Chords To Scales' picker closes when the focus goes elsewhere, and Add clicked while it is open
// only closes it.
TEST_F(ToolCommandsTest, ChordsToScalesPickerClosesWhenTheUserGoesElsewhere)
{
    Start();
    OpenFixtureSong();
    bool reached = false;
    bool closedByFocus = false;
    bool secondClickOnlyCloses = false;
    WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& dialog) {
        dialog.activateWindow();
        if (!QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 10000)) {
            ADD_FAILURE() << "the dialog never became the active window";
            dialog.EndDialog(2);
            return;
        }
        QWidget* add = dialog.GetDlgItem(CRynChordsToScalesDlg::kAdd);
        CRynPatternPopup& popup = dialog.GetPopup();
        QTest::mouseClick(add, Qt::LeftButton);
        KepDeliverPosted();
        if (popup.IsOpen() && QTest::qWaitFor([&] { return popup.GetMatrix()->hasFocus(); }, 10000)) {
            dialog.GetDlgItem(CRynChordsToScalesDlg::kHideSynonyms)->setFocus();
            KepDeliverPosted();
            closedByFocus = !popup.IsOpen();
        }
        popup.Close();
        QTest::mouseClick(add, Qt::LeftButton);
        KepDeliverPosted();
        if (popup.IsOpen() && QTest::qWaitFor([&] { return popup.GetMatrix()->hasFocus(); }, 10000)) {
            QTest::mouseClick(add, Qt::LeftButton);
            KepDeliverPosted();
            secondClickOnlyCloses = !popup.IsOpen();
        }
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(closedByFocus);
    EXPECT_TRUE(secondClickOnlyCloses);
}

// Relations and Next Chord choose single chords and scales: a click on a heading chooses no whole
// root or type, so no root or type alone is related, marked or written.
TEST_F(ToolCommandsTest, TheTheoryMatricesChooseCellsNotWholeRootsOrTypes)
{
    Start();
    OpenFixtureSong();
    const auto clickHeading = [](CRynMatrixCtrl* matrix, const RynMatrixCell& cell) {
        const KepRect r = matrix->GetCellRect(cell);
        QTest::mouseClick(matrix, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        KepDeliverPosted();
    };
    bool reached = false;
    std::vector<uint32_t> scales {1u};
    std::string scaleName;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        QTest::mouseClick(dialog.GetDlgItem(CRynRelationsDlg::kMultiple), Qt::LeftButton);
        KepDeliverPosted();
        clickHeading(dialog.GetMatrix(true), RynMatrixCell {1, 0}); // the whole first root
        dialog.GetMatrix(true)->GetSelectedPatterns(scales);
        scaleName = dialog.GetDlgItemText(CRynRelationsDlg::kScaleName);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(scales.empty());
    EXPECT_EQ(scaleName, " (no selection)");

    reached = false;
    uint32_t candidate = 1;
    bool playable = true;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        clickHeading(dialog.GetMatrix(), RynMatrixCell {0, 1}); // the whole first type
        candidate = dialog.GetMatrix()->GetSelectedPattern();
        playable = dialog.GetDlgItem(CRynNextChordDlg::kPlayChord)->isEnabled();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(app_->RunTool(kNextChord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(candidate, 0u);
    EXPECT_FALSE(playable);
}

// The guitar chord finder frames its shape like an edit box, and Play Chord from the Staff view
// (the staff's part, no chord cell) spells the chord from the chord sound's octave, not the part's.
TEST_F(ToolCommandsTest, TheGuitarChordFinderFramesItsShapeAndPlaysFromTheChordSoundsOctave)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    // The chord sound two octaves above middle C, far from the chord part's own register; no
    // sounds of their own while frets are typed.
    CRynSoundSettings* sound = app_->GetMusicConfig()->GetSoundSettings();
    ASSERT_NE(sound, nullptr);
    sound->action = false;
    ASSERT_NE(sound->GetElement(101), nullptr);
    sound->GetElement(101)->octave = 6;
    ASSERT_TRUE(Command(60674));
    KepDeliverPosted();
    bool reached = false;
    bool framed = false;
    int lowest = -1;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        const QImage image = dialog.grab().toImage();
        const QWidget* shape = dialog.GetShapeCtrl();
        const QRect rect(shape->mapTo(&dialog, QPoint(0, 0)), shape->size());
        framed = image.pixelColor(rect.left() - 1, rect.center().y()) != image.pixelColor(rect.left() - 4, rect.center().y());
        CRynFretShapeCtrl* frets = dialog.GetShapeCtrl();
        frets->setFocus();
        QTest::keyClick(frets, Qt::Key_X);
        QTest::keyClick(frets, Qt::Key_Right);
        QTest::keyClicks(frets, "32010");
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetSelectedChord(), 0x89000001u); // C
        output_->Clear();
        QTest::mouseClick(dialog.GetDlgItem(CRynGuitarChordDlg::kPlayChord), Qt::LeftButton);
        WaitFor([&] {
            int ons = 0;
            for (const auto& message : Received())
                ons += message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0 ? 1 : 0;
            return ons >= 3;
        });
        for (const auto& message : Received())
            if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                lowest = lowest < 0 ? message.bytes[1] : std::min(lowest, int(message.bytes[1]));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kGuitarChord));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(framed);
    EXPECT_EQ(lowest, app_->GetAuditionPitch(1, false));
}

// Frets typed faster than the window answers still sound each string's own note, in order.
TEST_F(ToolCommandsTest, TheGuitarChordFinderSoundsEachStringTypedInABurst)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    CRynSoundSettings* sound = app_->GetMusicConfig()->GetSoundSettings();
    ASSERT_NE(sound, nullptr);
    sound->action = true;
    bool reached = false;
    std::vector<int> notes;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        CRynFretShapeCtrl* frets = dialog.GetShapeCtrl();
        frets->setFocus();
        output_->Clear();
        // Open low E and the A string at the second fret, both keys before either is answered.
        QTest::keyClicks(frets, "02");
        KepDeliverPosted();
        WaitFor([&] {
            notes.clear();
            for (const auto& message : Received())
                if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                    notes.push_back(message.bytes[1]);
            return notes.size() >= 2;
        });
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(app_->RunTool(kGuitarChord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(notes, (std::vector<int>{40, 47}));
}
