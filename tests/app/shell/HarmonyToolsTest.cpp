// The theory tools as the song views open them: each starts from the chords, scales and notes
// of the selected cells and the section's chord part, and Next Chord walks the chord track,
// writing each picked chord into the song as one undo step and sounding the change as the
// song voices it.
#include "tests/app/shell/ModalDialogWatch.h"
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepListBox.h"
#include "framework/icons/KepIconManager.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/settings/RynSoundSettings.h"
#include "framework/foundation/KepEventState.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tools/dialogs/RynChordsToScalesDlg.h"
#include "music/tools/dialogs/RynFretShapeCtrl.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynPatternRecordDlg.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/tools/dialogs/RynSynoPatternsDlg.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/views/RynStaffCtrl.h"
#include "platform/vrmulti/Vrmulti.h"
#include "music/basics/NoteArithmetic.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/views/RynHarmonyContext.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

using songview::SongViewTest;
using songview::Timed;
using songview::WhenShown;

constexpr int kNotesToChords = 60032;
constexpr int kChordsToScales = 60034;
constexpr int kRelations = 60035;
constexpr int kGuitarChord = 60037;
constexpr int kScaleSynonyms = 60039;
constexpr int kNextChord = 60040;
constexpr int kUndo = 57643;
constexpr int kStaffView = 60674;
constexpr int kRecordCell = 59969;
constexpr int kSetupTrack = 59936;
constexpr uint32_t kPartIcon = 9688;

constexpr uint32_t kC = 0x89000001;
constexpr uint32_t kF = 0x89000006;
constexpr uint32_t kG = 0x89000008;
constexpr uint32_t kAm = 0x9100000A;
constexpr uint32_t kDm = 0x91000003;
constexpr uint32_t kMajorScale = 0xAD500001;

std::vector<std::string> Lines(const QWidget* list)
{
    std::vector<std::string> lines;
    const auto* widget = qobject_cast<const QListWidget*>(list);
    for (int i = 0; widget != nullptr && i < widget->count(); ++i)
        lines.push_back(widget->item(i)->text().toStdString());
    return lines;
}

// A picture of a window for looking at, when KES_TOOL_PICTURES names a folder.
void Picture(QWidget& window, const char* name)
{
    if (qEnvironmentVariableIsSet("KES_TOOL_PICTURES"))
        window.grab().save(qEnvironmentVariable("KES_TOOL_PICTURES") + QLatin1Char('/') + QLatin1String(name));
}

// A matrix cell chosen as a click on it chooses it.
void ChooseInMatrix(CRynMatrixCtrl& matrix, uint32_t pattern)
{
    matrix.SelectPattern(pattern);
    matrix.SelectCell(matrix.GetChosenCell(), true, false);
    KepDeliverPosted();
}

void Click(CKepDialog& dialog, int id)
{
    QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton);
    KepDeliverPosted();
}

class HarmonyToolsTest : public SongViewTest {
protected:
    int ChordTrack() const { return Section().FindTrack(0x0100); }
    uint32_t ChordAt(int bar) const { return songview::PatternAtBar(Section(), ChordTrack(), bar); }
    int ChordCell(int bar) const { return Section().CellAtBar(ChordTrack(), bar, false).segment; }
    void PutCursor(int track, int bar)
    {
        Grid().SetSelection(Section().CellAtBar(track, bar, false), kRynNoneCellRange, true);
        KepDeliverPosted();
    }
    // Bars first to last over every track, the cursor on the melody's first cell.
    void SelectBars(int first, int last)
    {
        const CRynControlArray& bars = Section().GetBarArray();
        const RynCellRange range{bars.GetStart(first), 0, bars.GetRange(last).last, Section().GetTrackCount() - 1};
        Grid().SetSelection(Section().CellAtBar(Section().FindTrack(0x0400), first, false), range, true);
        KepDeliverPosted();
    }
    int Undos() const { return Song().GetUndoManager().GetCount(true); }
};

TEST_F(HarmonyToolsTest, EachTheoryToolStartsFromTheSelectedCells)
{
    Start();
    OpenFixtureSong();
    // Bars 1-4: C, F, G and C again under the melody's C to G, one semitone a beat.
    SelectBars(0, 3);
    const std::string before = songview::SectionText(Section());

    bool reached = false;
    std::vector<bool> notes;
    WhenShown<CRynNotesToPatternsDlg>([&notes](CRynNotesToPatternsDlg& dialog) {
        for (int id : CRynNotesToPatternsDlg::kNoteButtons)
            notes.push_back(dialog.IsDlgButtonChecked(id));
        EXPECT_EQ(dialog.GetDlgItemText(2), "Close"); // the cursor is on the melody: nothing to write
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    EXPECT_EQ(notes, (std::vector<bool>{true, true, true, true, true, true, true, true, false, false, false, false}));

    std::vector<std::string> chords;
    std::vector<std::string> scales;
    WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& dialog) {
        chords = Lines(dialog.GetDlgItem(CRynChordsToScalesDlg::kChords));
        EXPECT_EQ(dialog.GetDlgItemText(CRynChordsToScalesDlg::kChordCount), "3");
        scales = Lines(dialog.GetDlgItem(CRynChordsToScalesDlg::kScales));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);
    std::sort(chords.begin(), chords.end());
    EXPECT_EQ(chords, (std::vector<std::string>{" Cmaj", " Fmaj", " Gmaj"}));
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales[0], " C Major\t100%");

    std::vector<uint32_t> related;
    bool multiple = false;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        multiple = dialog.IsDlgButtonChecked(CRynRelationsDlg::kMultiple);
        dialog.GetMatrix(false)->GetSelectedPatterns(related);
        // Chosen cells are outlined, with their cross, in both matrices.
        for (const bool scaleMatrix : {false, true}) {
            EXPECT_TRUE(dialog.GetMatrix(scaleMatrix)->IsBoxStyle()) << scaleMatrix;
            EXPECT_TRUE(dialog.GetMatrix(scaleMatrix)->IsSelectionShown()) << scaleMatrix;
        }
        Picture(dialog, "relations_from_song.png");
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
    EXPECT_TRUE(multiple);
    std::sort(related.begin(), related.end());
    EXPECT_EQ(related, (std::vector<uint32_t>{kC, kF, kG}));

    // The scales of those bars are all major: the synonyms start from the major type.
    uint32_t base = 0;
    WhenShown<CRynSynoPatternsDlg>([&base](CRynSynoPatternsDlg& dialog) {
        base = dialog.GetBase();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);
    EXPECT_EQ(base, kMajorScale);
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// The tools' lists are the framework's lists in their kind's colours; the arrow keys choose in
// them as clicks do.
TEST_F(HarmonyToolsTest, TheToolsListsAreTheFrameworksListsAndAnswerKeys)
{
    Start();
    OpenFixtureSong();
    SelectBars(0, 3);
    const auto own = [](const CKepDialog& dialog, int id) {
        return dynamic_cast<CKepListBox*>(dialog.GetDlgItem(id));
    };
    const auto down = [](QListWidget* list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        KepDeliverPosted();
    };
    bool reached = false;
    WhenShown<CRynChordsToScalesDlg>([&](CRynChordsToScalesDlg& dialog) {
        CKepListBox* chords = own(dialog, CRynChordsToScalesDlg::kChords);
        CKepListBox* scales = own(dialog, CRynChordsToScalesDlg::kScales);
        ASSERT_NE(chords, nullptr);
        ASSERT_NE(scales, nullptr);
        const uint32_t back = ryntools::DisplayColour(206, 0xFFFFFF);
        EXPECT_EQ(scales->palette().color(QPalette::Base), QColor(int(back & 0xFF), int((back >> 8) & 0xFF),
                                                                  int((back >> 16) & 0xFF)))
            << "scales on the scale background";
        ASSERT_GT(scales->count(), 1);
        scales->setCurrentRow(0);
        KepDeliverPosted();
        down(scales);
        EXPECT_EQ(uint32_t(scales->item(1)->data(Qt::UserRole).toLongLong()), dialog.GetSelectedScale());
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kChordsToScales));
    ASSERT_TRUE(reached);

    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        CKepListBox* bases = own(dialog, CRynSynoPatternsDlg::kBases);
        ASSERT_NE(bases, nullptr);
        ASSERT_NE(own(dialog, CRynSynoPatternsDlg::kSynonyms), nullptr);
        const int row = bases->currentRow();
        ASSERT_LT(row + 1, bases->count());
        down(bases);
        EXPECT_EQ(uint32_t(bases->item(row + 1)->data(Qt::UserRole).toLongLong()), dialog.GetBase());
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);

    WhenShown<CRynNotesToPatternsDlg>([&](CRynNotesToPatternsDlg& dialog) {
        EXPECT_NE(own(dialog, CRynNotesToPatternsDlg::kMatches), nullptr);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);

    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        EXPECT_NE(own(dialog, CRynGuitarChordDlg::kMatches), nullptr);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kGuitarChord));
    ASSERT_TRUE(reached);
}

// In the track view, the notes chosen in the melody editor that has the focus are the notes the
// tools start from; with the focus elsewhere the selected cells' notes are.
TEST_F(HarmonyToolsTest, TheMelodyEditorsChosenNotesAreTheNotesOfTheTrackView)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    // Focus is the window system's: the window must be the active one.
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    PutCursor(Section().FindTrack(0x0400), 0);
    CKestrovaView& view = View();
    ASSERT_TRUE(view.SelectEntryByKey(202, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    ASSERT_TRUE(editor.HasSegment());
    editor.ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    const uint16_t chosen = editor.GetSelectedPitchClasses();
    ASSERT_NE(chosen, 0);

    RynHarmonyContext context;
    Grid().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid().hasFocus(); }));
    view.GetTrackZone()->GetHarmonyContext(context);
    const int32_t cells = context.notes;
    editor.GetGrid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.GetGrid()->hasFocus(); }));
    view.GetTrackZone()->GetHarmonyContext(context);
    EXPECT_EQ(context.notes, chosen);
    EXPECT_NE(context.notes, cells);

    bool reached = false;
    std::vector<bool> notes;
    WhenShown<CRynNotesToPatternsDlg>([&notes](CRynNotesToPatternsDlg& dialog) {
        for (int id : CRynNotesToPatternsDlg::kNoteButtons)
            notes.push_back(dialog.IsDlgButtonChecked(id));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    ASSERT_EQ(notes.size(), 12u);
    for (int note = 0; note < 12; ++note)
        EXPECT_EQ(notes[size_t(note)], (chosen & NoteToMask(note + 1)) != 0) << "note " << note + 1;
}

TEST_F(HarmonyToolsTest, TheSetupTrackCommandShowsTheCurrentTracksIcon)
{
    Start();
    OpenFixtureSong();
    CKepIconManager& icons = *app_->GetIconManager();
    const CRynSongSettings& settings = Song().GetSongSettings();
    // The mute icon takes the current part's colour: its pixels differ between two parts.
    const auto pixels = [&icons] {
        KepBitmap bitmap;
        std::vector<KepColor> all;
        if (!icons.RenderIcon(kPartIcon, 16, 16, 1, bitmap))
            return all;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                all.push_back(bitmap.GetPixel(x, y));
        return all;
    };
    std::vector<std::vector<KepColor>> drawn;
    for (const uint16_t track : {uint16_t(0x0400), uint16_t(0x0500), uint16_t(0x0100)}) {
        PutCursor(Section().FindTrack(track), 0);
        EXPECT_EQ(icons.GetCommandIcon(kSetupTrack), settings.GetPartIconId(track)) << std::hex << track;
        drawn.push_back(pixels());
    }
    ASSERT_FALSE(drawn[0].empty());
    ASSERT_NE(settings.GetPartColourId(0x0400), settings.GetPartColourId(0x0500));
    EXPECT_NE(drawn[0], drawn[1]);
}

TEST_F(HarmonyToolsTest, NextChordWalksTheChordCellsAndWritesEachPickAsOneUndoStep)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    // On the melody: the tool works on the chord cell of the same bar.
    PutCursor(Section().FindTrack(0x0400), 1);
    const std::string before = songview::SectionText(Section());
    const int undoBefore = Undos();
    bool reached = false;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        ASSERT_TRUE(dialog.IsSongMode());
        EXPECT_EQ(Grid().GetCursor().track, chords);
        EXPECT_EQ(dialog.GetCurrentCell(), ChordCell(1));
        EXPECT_EQ(dialog.GetPriorChord(), kC);
        EXPECT_EQ(dialog.GetMatrix()->GetSelectedPattern(), kF);
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kPrior)->isVisible());
        EXPECT_TRUE(dialog.GetDlgItem(CRynNextChordDlg::kUpdate)->isVisible());
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kUpdate)->isEnabled()); // nothing picked yet
        EXPECT_TRUE(dialog.GetDlgItem(CRynNextChordDlg::kPlayChange)->isEnabled());
        EXPECT_EQ(dialog.GetDlgItemText(2), "Cancel");

        // A pick waits for the move; "Update Move" writes it into the cell that was current.
        ChooseInMatrix(*dialog.GetMatrix(), kAm);
        ASSERT_NE(dialog.GetPendingSegment(), nullptr);
        EXPECT_TRUE(dialog.GetDlgItem(CRynNextChordDlg::kUpdate)->isEnabled());
        EXPECT_EQ(ChordAt(1), kF);
        Picture(dialog, "next_chord_song.png");
        Click(dialog, CRynNextChordDlg::kNextCell);
        EXPECT_EQ(ChordAt(1), kAm);
        EXPECT_EQ(Undos(), undoBefore + 1);
        EXPECT_EQ(dialog.GetCurrentCell(), ChordCell(2));
        EXPECT_EQ(Grid().GetCursor().segment, ChordCell(2));
        EXPECT_EQ(dialog.GetPriorChord(), kAm);
        EXPECT_EQ(dialog.GetPendingSegment(), nullptr);

        // Without "Update Move" a pick is lost on the move.
        ChooseInMatrix(*dialog.GetMatrix(), kDm);
        Click(dialog, CRynNextChordDlg::kUpdateMove);
        Click(dialog, CRynNextChordDlg::kPriorCell);
        EXPECT_EQ(ChordAt(2), kG);
        EXPECT_EQ(Undos(), undoBefore + 1);
        EXPECT_EQ(dialog.GetCurrentCell(), ChordCell(1));
        EXPECT_EQ(dialog.GetMatrix()->GetSelectedPattern(), kAm);

        // Update writes the pick and closes.
        ChooseInMatrix(*dialog.GetMatrix(), kDm);
        Click(dialog, CRynNextChordDlg::kUpdate);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(ChordAt(1), kDm);
    EXPECT_EQ(ChordAt(2), kG);
    EXPECT_EQ(Undos(), undoBefore + 2);
    EXPECT_TRUE(Command(kUndo));
    EXPECT_TRUE(Command(kUndo));
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// From a cell that begins inside its bar, the chord tools take the chord cell under that start,
// not the bar's first one.
TEST_F(HarmonyToolsTest, FromACellStartingInsideABarTheToolsTakeTheChordUnderItsStart)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    const int melody = Section().FindTrack(0x0400);
    const int32_t middle = Section().GetTimeline().GetBarStart(1) + 2 * Section().GetTicksPerQuarter();
    Section().SplitAllAt(middle);
    const RynCell start = Section().CellAt(melody, middle);
    ASSERT_EQ(Section().GetCellRange(start).first, middle);
    const int underStart = Section().CellAt(chords, middle).segment;
    ASSERT_NE(underStart, ChordCell(1)) << "two chord cells in bar 2";
    for (int command : {kNextChord, kGuitarChord}) {
        Grid().SetSelection(start, kRynNoneCellRange, true);
        KepDeliverPosted();
        bool reached = false;
        int current = KEP_NONE;
        WhenShown<CKepDialog>([&](CKepDialog& dialog) {
            current = Grid().GetCursor().segment;
            dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(command));
        EXPECT_TRUE(reached) << command;
        EXPECT_EQ(current, underStart) << command;
        EXPECT_EQ(Grid().GetCursor().track, chords) << command;
    }
}

TEST_F(HarmonyToolsTest, NextChordStopsAtTheEndsOfTheChordTrackAndCancelWritesNothing)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    PutCursor(chords, 0);
    const std::string before = songview::SectionText(Section());
    const int cells = Section().GetTrackArray(chords)->GetCount();
    bool reached = false;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        EXPECT_EQ(dialog.GetCurrentCell(), 0);
        EXPECT_EQ(dialog.GetPriorChord(), 0u);
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kPriorCell)->isEnabled());
        // The cell buttons show their pictures; their tooltips say which way they go.
        EXPECT_EQ(dialog.GetDlgItem(CRynNextChordDlg::kPriorCell)->toolTip(), "Prior Cell");
        EXPECT_EQ(dialog.GetDlgItem(CRynNextChordDlg::kNextCell)->toolTip(), "Next Cell");
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kPlayPrior)->isEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kPlayChange)->isEnabled());
        EXPECT_TRUE(dialog.GetDlgItem(CRynNextChordDlg::kPlayChord)->isEnabled());
        for (int step = 1; step < cells; ++step)
            Click(dialog, CRynNextChordDlg::kNextCell);
        EXPECT_EQ(dialog.GetCurrentCell(), cells - 1);
        EXPECT_FALSE(dialog.GetDlgItem(CRynNextChordDlg::kNextCell)->isEnabled());
        // The last cell repeats the ones before: no chord of its own until one is picked.
        ASSERT_EQ(Section().GetSegment(chords, cells - 1)->GetFillMode(), CRynSegment::kFillRepeat);
        EXPECT_FALSE(dialog.GetMatrix()->IsSelectionShown());
        Picture(dialog, "next_chord_repeat_cell.png");
        ChooseInMatrix(*dialog.GetMatrix(), kAm);
        EXPECT_TRUE(dialog.GetMatrix()->IsSelectionShown());
        Click(dialog, 2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// The right button chooses a matrix cell as well (the matrix reports it apart): Next Chord
// takes it as the pick, so the chord frame, Update and Play Chord follow the cell it shows.
TEST_F(HarmonyToolsTest, NextChordTakesACellChosenWithTheRightButtonAsThePick)
{
    Start();
    OpenFixtureSong();
    PutCursor(ChordTrack(), 1);
    bool reached = false;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        CRynMarkedMatrixCtrl* matrix = dialog.GetMatrix();
        ASSERT_EQ(matrix->GetSelectedPattern(), kF);
        matrix->SelectPattern(kAm);
        const KepRect cell = matrix->GetCellRect(matrix->GetChosenCell());
        matrix->SelectPattern(kF);
        QTest::mouseClick(matrix, Qt::RightButton, {}, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        KepDeliverPosted();
        EXPECT_EQ(matrix->GetSelectedPattern(), kAm);
        ASSERT_NE(dialog.GetPendingSegment(), nullptr);
        EXPECT_EQ(dialog.GetPendingSegment()->GetPattern(), kAm);
        EXPECT_TRUE(dialog.GetDlgItem(CRynNextChordDlg::kUpdate)->isEnabled());
        Click(dialog, CRynNextChordDlg::kUpdate);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    KepDeliverPosted();
    EXPECT_EQ(ChordAt(1), kAm);
}

// Enter in Next Chord on a chord track writes the picked chord as Update does; with nothing
// picked it closes as Cancel does.
TEST_F(HarmonyToolsTest, EnterInNextChordUpdatesAPickAndElseCloses)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    const int undoBefore = Undos();
    for (const uint32_t pick : {0u, kAm}) {
        SCOPED_TRACE(pick);
        PutCursor(chords, 1);
        bool reached = false;
        bool closed = false;
        WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
            if (pick != 0)
                ChooseInMatrix(*dialog.GetMatrix(), pick);
            QWidget* focus = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
            QTest::keyClick(focus, Qt::Key_Return);
            KepDeliverPosted();
            closed = !dialog.isVisible();
            if (!closed)
                dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(kNextChord));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        EXPECT_TRUE(closed);
        EXPECT_EQ(ChordAt(1), pick != 0 ? pick : kF);
        EXPECT_EQ(Undos(), undoBefore + (pick != 0 ? 1 : 0));
    }
}

// Enter in the guitar chord finder's shape: on a chord cell it writes the chord as Update does;
// from the Staff view, where it has nothing to write, it closes as Close does.
TEST_F(HarmonyToolsTest, EnterInTheGuitarChordFinderUpdatesTheCellOrCloses)
{
    Start();
    OpenFixtureSong();
    constexpr uint32_t kEm = 0x91000005;
    for (const bool staffView : {false, true}) {
        SCOPED_TRACE(staffView ? "Staff view" : "chord cell");
        if (staffView) {
            ASSERT_TRUE(Command(kStaffView));
            KepDeliverPosted();
        } else {
            PutCursor(ChordTrack(), 1);
        }
        const std::string before = songview::SectionText(Section());
        bool reached = false;
        bool closed = false;
        WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
            CRynFretShapeCtrl* shape = dialog.GetShapeCtrl();
            shape->setFocus();
            QTest::keyClick(shape, Qt::Key_Home);
            QTest::keyClicks(shape, "022000");
            KepDeliverPosted();
            EXPECT_EQ(dialog.GetSelectedChord(), kEm);
            QTest::keyClick(shape, Qt::Key_Return);
            KepDeliverPosted();
            closed = !dialog.isVisible();
            if (!closed)
                dialog.EndDialog(2);
        }, reached);
        EXPECT_TRUE(Command(kGuitarChord));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        EXPECT_TRUE(closed);
        if (staffView)
            EXPECT_EQ(songview::SectionText(Section()), before);
        else
            EXPECT_EQ(ChordAt(1), kEm);
    }
}

TEST_F(HarmonyToolsTest, TheCellRequestWritesWhereTheSongAllowsItAndMovesEitherWay)
{
    Start();
    OpenFixtureSong();
    const int chords = ChordTrack();
    PutCursor(chords, 1);
    const int undoBefore = Undos();
    const auto request = [this](uint32_t chord, uint32_t flags) {
        const auto answer = int32_t(KepSendMessage(&View(), CRynNextChordDlg::kMsgCellRequest, chord, flags));
        KepDeliverPosted();
        return answer;
    };
    // Asking alone answers the current cell.
    EXPECT_EQ(request(0, 0), ChordCell(1));
    EXPECT_EQ(request(kDm, CRynNextChordDlg::kRequestWrite | CRynNextChordDlg::kRequestNext), ChordCell(2));
    EXPECT_EQ(ChordAt(1), kDm);
    EXPECT_EQ(Undos(), undoBefore + 1);
    // A protected song refuses the chord with its message; the move still happens.
    Song().GetSongSettings().protectionFlags = 4;
    app_->shown.clear();
    app_->answers = {kKepIdNo};
    EXPECT_EQ(request(kAm, CRynNextChordDlg::kRequestWrite | CRynNextChordDlg::kRequestPrior), ChordCell(1));
    EXPECT_EQ(app_->shown, std::vector<int>{10591});
    EXPECT_EQ(ChordAt(2), kG);
    EXPECT_EQ(Undos(), undoBefore + 1);
}

TEST_F(HarmonyToolsTest, PlayChangeSoundsThePriorAndThePickedChordAsTheSongVoicesThem)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    // Picks stay silent, so that only Play Change sounds.
    app_->GetMusicConfig()->GetSoundSettings()->action = false;
    const int chords = ChordTrack();
    PutCursor(chords, 1);
    // The song's voicing: the chords before the prior cell, then C, then the change to A minor.
    CRynInverter inverter;
    Section().PrimeInverter(inverter, ChordCell(0));
    inverter.VoiceChord(Section().GetSegment(chords, ChordCell(0))->GetEvent(0));
    std::multiset<int> first;
    for (int i = 0; i < inverter.GetVoicing().GetCount(); ++i)
        first.insert(inverter.GetVoicing().GetAt(i));
    CRynSegmentEvent am;
    inverter.VoiceChord(am.MakeChord(int32_t(kAm), 0, 128, nullptr));
    std::multiset<int> second;
    for (int i = 0; i < inverter.GetVoicing().GetCount(); ++i)
        second.insert(inverter.GetVoicing().GetAt(i));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    bool reached = false;
    std::vector<int> heard;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        ChooseInMatrix(*dialog.GetMatrix(), kAm);
        output_->Clear();
        Click(dialog, CRynNextChordDlg::kPlayChange);
        const auto noteOns = [this] {
            std::vector<int> pitches;
            for (const auto& message : Received())
                if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                    pitches.push_back(message.bytes[1]);
            return pitches;
        };
        EXPECT_TRUE(WaitFor([&] { return noteOns().size() >= first.size() + second.size(); }));
        heard = noteOns();
        Click(dialog, 2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    ASSERT_TRUE(reached);
    ASSERT_EQ(heard.size(), first.size() + second.size());
    EXPECT_EQ(std::multiset<int>(heard.begin(), heard.begin() + long(first.size())), first);
    EXPECT_EQ(std::multiset<int>(heard.begin() + long(first.size()), heard.end()), second);
    EXPECT_EQ(ChordAt(1), kF); // played, not written
}

TEST_F(HarmonyToolsTest, TheStaffViewOpensTheChordToolsWithTheCurrentStaffsPart)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    ASSERT_TRUE(Enabled(kGuitarChord));
    ASSERT_TRUE(Enabled(kNextChord));
    bool reached = false;
    // On the melody staff the guitar's strings sound with the melody part, not the chord part.
    RecordOutput();
    app_->GetMusicConfig()->GetSoundSettings()->action = true;
    for (int staff = 0; staff < Section().GetTrackCount() && View().GetStaffCtrl()->GetCurrentTrackId() != 0x0400;
         ++staff)
        View().GetStaffCtrl()->SetCursorAndSelection({staff, 0}, {}, true);
    KepDeliverPosted();
    ASSERT_EQ(View().GetSongZone()->GetCurrentTrack(), 0x0400);
    const uint8_t melodyChannel = app_->GetPartChannel(0x0400, nullptr);
    ASSERT_NE(melodyChannel, app_->GetPartChannel(0x0100, nullptr));
    std::vector<int> channels;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(1)->isVisible()); // nothing to write from the Staff view
        output_->Clear();
        dialog.GetShapeCtrl()->setFocus();
        QTest::keyClicks(dialog.GetShapeCtrl(), "3");
        KepDeliverPosted();
        for (const auto& message : Received())
            if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                channels.push_back(message.bytes[0] & 0x0F);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kGuitarChord));
    EXPECT_TRUE(reached);
    EXPECT_EQ(channels, std::vector<int>{melodyChannel});
    app_->GetMusicConfig()->GetSoundSettings()->action = false;
    // Next Chord's previews there take the melody part's voice.
    CKepEventState melodySetup;
    app_->GetPartChannel(0x0400, &melodySetup);
    const int melodyVoice = melodySetup.GetWord(RYN_MUSIC_VOICE, 0) & 0x7F;
    CKepEventState chordSetup;
    app_->GetPartChannel(0x0100, &chordSetup);
    ASSERT_NE(melodyVoice, chordSetup.GetWord(RYN_MUSIC_VOICE, 0) & 0x7F);
    std::vector<int> programs;
    WhenShown<CRynNextChordDlg>([&](CRynNextChordDlg& dialog) {
        dialog.SetPriorChord(kC);
        output_->Clear();
        Click(dialog, CRynNextChordDlg::kPlayPrior);
        EXPECT_TRUE(WaitFor([&] {
            programs.clear();
            bool notes = false;
            for (const auto& message : Received()) {
                if (message.bytes.size() == 2 && (message.bytes[0] & 0xF0) == 0xC0)
                    programs.push_back(message.bytes[1]);
                notes = notes || (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90);
            }
            return notes;
        }));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNextChord));
    EXPECT_TRUE(reached);
    EXPECT_EQ(programs, std::vector<int>{melodyVoice});

    // Bars 2 and 3 of every staff selected (F and G major): the synonyms start from the major.
    View().GetStaffCtrl()->SetCursorAndSelection({0, 1}, {1, 0, 2, Section().GetTrackCount() - 1}, true);
    KepDeliverPosted();
    uint32_t base = 0;
    int key = -1;
    WhenShown<CRynSynoPatternsDlg>([&](CRynSynoPatternsDlg& dialog) {
        base = dialog.GetBase();
        key = dialog.GetKeyRoot();
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kScaleSynonyms));
    ASSERT_TRUE(reached);
    EXPECT_EQ(base, kMajorScale);
    EXPECT_TRUE(key == 6 || key == 8) << key; // seen from F or G
}



// Opened from the song, the finders sound a chord as the song's chord part sounds it: with the
// part's voice, from the part's range.
TEST_F(HarmonyToolsTest, TheFindersPlayChordsWithTheSongsChordPart)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    // Picks stay silent, so that only the Play buttons sound.
    app_->GetMusicConfig()->GetSoundSettings()->action = false;
    CKepEventState setup;
    app_->GetPartChannel(0x0100, &setup);
    const int voice = setup.GetWord(RYN_MUSIC_VOICE, 0) & 0x7F;
    ASSERT_NE(voice, app_->GetAuditionVoice(false) & 0x7F) << "the fixture's chord part has a voice of its own";
    PutCursor(ChordTrack(), 1);
    // The programs and the pitches heard after a Play button.
    struct Heard {
        std::vector<int> programs;
        std::vector<int> pitches;
    };
    const auto play = [this](CKepDialog& dialog, int button, size_t notes) {
        output_->Clear();
        Click(dialog, button);
        Heard heard;
        const auto collect = [&] {
            heard = {};
            for (const auto& message : Received()) {
                if (message.bytes.size() == 2 && (message.bytes[0] & 0xF0) == 0xC0)
                    heard.programs.push_back(message.bytes[1]);
                if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
                    heard.pitches.push_back(message.bytes[1]);
            }
            return heard.pitches.size() >= notes;
        };
        EXPECT_TRUE(WaitFor(collect));
        std::sort(heard.pitches.begin(), heard.pitches.end());
        return heard;
    };

    bool reached = false;
    Heard relations;
    WhenShown<CRynRelationsDlg>([&](CRynRelationsDlg& dialog) {
        ChooseInMatrix(*dialog.GetMatrix(false), kC);
        relations = play(dialog, CRynRelationsDlg::kPlayChord, 3);
        Click(dialog, 2);
    }, reached);
    EXPECT_TRUE(Command(kRelations));
    ASSERT_TRUE(reached);
    EXPECT_EQ(relations.programs, std::vector<int>{voice});
    // Half an octave under the part's reference pitch, C at or above it.
    const int reference = app_->GetPartCentrePitch(0x0100);
    ASSERT_LE(reference, 127);
    const int c = reference - 6 + (132 - (reference - 6)) % 12;
    EXPECT_EQ(relations.pitches, (std::vector<int>{c, c + 4, c + 7}));

    reached = false;
    Heard notes;
    WhenShown<CRynNotesToPatternsDlg>([&](CRynNotesToPatternsDlg& dialog) {
        for (int id : CRynNotesToPatternsDlg::kNoteButtons)
            if (dialog.IsDlgButtonChecked(id))
                Click(dialog, id);
        for (int position : {3, 7, 10}) // D, F# and A
            Click(dialog, CRynNotesToPatternsDlg::kNoteButtons[position - 1]);
        notes = play(dialog, CRynNotesToPatternsDlg::kPlayNotes, 3);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    EXPECT_EQ(notes.programs, std::vector<int>{voice});
    // D major placed upward from the first D at or above the part's reference pitch.
    const int d = reference + (134 - reference) % 12;
    EXPECT_EQ(notes.pitches, (std::vector<int>{d, d + 4, d + 7}));

    // A guitar shape sounds as entered, with the part's voice.
    reached = false;
    Heard shape;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        CRynFretShapeCtrl* frets = dialog.GetShapeCtrl();
        frets->setFocus();
        QTest::keyClick(frets, Qt::Key_X);
        QTest::keyClick(frets, Qt::Key_Right);
        QTest::keyClicks(frets, "32010"); // C major: C3 E3 G3 C4 E4
        KepDeliverPosted();
        shape = play(dialog, CRynGuitarChordDlg::kPlayShape, 5);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kGuitarChord));
    ASSERT_TRUE(reached);
    EXPECT_EQ(shape.programs, std::vector<int>{voice});
    EXPECT_EQ(shape.pitches, (std::vector<int>{48, 52, 55, 60, 64}));

    // Recording a chord: the captured notes and the chord chosen for them sound with the part.
    reached = false;
    Heard captured;
    Heard chosen;
    WhenShown<CRynPatternRecordDlg>([&](CRynPatternRecordDlg& dialog) {
        std::array<uint16_t, 128> held {};
        for (int key : {60, 64, 67})
            held[size_t(key)] = 0xFFFF;
        dialog.OnMidiInput(held.data(), 0);
        dialog.OnCaptureTimer(10000);
        EXPECT_NE(dialog.GetSelectedPattern(), 0u);
        captured = play(dialog, CRynPatternRecordDlg::kPlayCapture, 3);
        chosen = play(dialog, CRynPatternRecordDlg::kPlayPattern, 3);
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kRecordCell));
    ASSERT_TRUE(reached);
    EXPECT_EQ(captured.programs, std::vector<int>{voice});
    EXPECT_EQ(captured.pitches, (std::vector<int>{60, 64, 67}));
    EXPECT_EQ(chosen.programs, std::vector<int>{voice});
}

// Strings entered one after another in the guitar chord finder ring together: the set-up goes
// out once, before the first, each string adds its note, and a second after the last one all
// stop at once.
TEST_F(HarmonyToolsTest, GuitarStringsEnteredOneAfterAnotherRingTogether)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    app_->GetMusicConfig()->GetSoundSettings()->action = true;
    const uint8_t channel = app_->GetPreviewChannel(0);
    ASSERT_LT(channel, 16);
    std::vector<Timed> heard;
    bool reached = false;
    WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
        CRynFretShapeCtrl* frets = dialog.GetShapeCtrl();
        frets->setFocus();
        output_->Clear();
        QTest::keyClicks(frets, "320"); // three frets in quick succession
        KepDeliverPosted();
        const auto offs = [&] {
            heard = Received();
            return std::count_if(heard.begin(), heard.end(), [&](const Timed& m) {
                       return m.bytes.size() == 3 &&
                              (m.bytes[0] == (0x80 | channel) || (m.bytes[0] == (0x90 | channel) && m.bytes[2] == 0));
                   }) >= 3;
        };
        EXPECT_TRUE(WaitFor(offs, 10000));
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(app_->RunTool(kGuitarChord));
    ASSERT_TRUE(reached);
    std::vector<int> ons;
    std::vector<int> offs;
    double lastOn = 0;
    double firstOff = -1;
    int programsAfterFirstNote = 0;
    for (const Timed& m : heard) {
        if (m.bytes.size() == 2 && (m.bytes[0] & 0xF0) == 0xC0 && !ons.empty())
            ++programsAfterFirstNote;
        if (m.bytes.size() != 3 || (m.bytes[0] & 0x0F) != channel)
            continue;
        const int kind = m.bytes[0] & 0xF0;
        if (kind == 0x90 && m.bytes[2] != 0) {
            EXPECT_TRUE(offs.empty()) << "a string sounds while the ones before still ring";
            ons.push_back(m.bytes[1]);
            lastOn = m.ms;
        } else if (kind == 0x80 || kind == 0x90) {
            if (firstOff < 0)
                firstOff = m.ms;
            offs.push_back(m.bytes[1]);
        }
    }
    EXPECT_EQ(ons.size(), 3u) << "each entry sounds";
    EXPECT_EQ(offs, ons) << "all stop together, in the order they began";
    EXPECT_EQ(programsAfterFirstNote, 0) << "the set-up goes out once, before the first note";
    EXPECT_GE(firstOff - lastOn, 900.0) << "the last string rings about a second";
}

// Opened on a chord cell, the guitar chord finder's Play Chord sounds the chosen chord as the
// cell will play it once Update wrote it: voiced on from the chord before with the chord
// track's voicing, or, with Exact, the shape's own strings up to the track's voice count.
TEST_F(HarmonyToolsTest, GuitarFinderPlaysTheChordAsTheCellWillSoundIt)
{
    Start();
    OpenFixtureSong();
    RecordOutput();
    app_->GetMusicConfig()->GetSoundSettings()->action = false;
    const int chords = ChordTrack();
    CRynInverter context;
    ASSERT_TRUE(Section().PrimeInverter(context, ChordCell(1)));
    const int voices = context.GetVoiceCount();
    ASSERT_GE(voices, 1);
    ASSERT_LE(voices, 6) << "the shape below has six strings to keep";
    const std::vector<int> strings{40, 48, 52, 55, 60, 64}; // C major over E: 0 3 2 0 1 0

    struct Case {
        int mode;
        const char* name;
    };
    for (const Case& c : {Case{0, "Ignore"}, Case{2, "Exact"}}) {
        SCOPED_TRACE(c.name);
        PutCursor(chords, 1);
        std::vector<int> heard;
        bool reached = false;
        WhenShown<CRynGuitarChordDlg>([&](CRynGuitarChordDlg& dialog) {
            CRynFretShapeCtrl* shape = dialog.GetShapeCtrl();
            shape->setFocus();
            QTest::keyClick(shape, Qt::Key_Home);
            QTest::keyClicks(shape, "032010");
            KepDeliverPosted();
            EXPECT_EQ(dialog.GetSelectedChord(), kC);
            auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(CRynGuitarChordDlg::kInversion));
            combo->setCurrentIndex(c.mode);
            emit combo->activated(c.mode);
            KepDeliverPosted();
            output_->Clear();
            Click(dialog, CRynGuitarChordDlg::kPlayChord);
            const auto collect = [&] {
                heard.clear();
                for (const Timed& m : Received())
                    if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                        heard.push_back(m.bytes[1]);
                return heard.size() >= size_t(voices);
            };
            // The notes may reach the output one by one on a busy machine.
            EXPECT_TRUE(WaitFor(collect));
            QTest::mouseClick(dialog.GetDlgItem(1), Qt::LeftButton);
        }, reached);
        EXPECT_TRUE(Command(kGuitarChord));
        ASSERT_TRUE(reached);
        KepDeliverPosted();
        std::sort(heard.begin(), heard.end());
        // What the written cell sounds: the chord track voiced up to and including it.
        CRynInverter written;
        ASSERT_TRUE(Section().PrimeInverter(written, ChordCell(1) + 1));
        std::vector<int> cell;
        for (int i = 0; i < written.GetVoicing().GetCount(); ++i)
            if (written.GetVoicing().GetAt(i) <= 127)
                cell.push_back(written.GetVoicing().GetAt(i));
        std::sort(cell.begin(), cell.end());
        EXPECT_EQ(heard, cell);
        if (c.mode == 2) {
            EXPECT_EQ(heard, std::vector<int>(strings.begin(), strings.begin() + voices));
        }
        EXPECT_TRUE(Command(kUndo));
        KepDeliverPosted();
    }
}

// Notes To Chords lines up the missing notes at its tab stop (scales their share), and choosing a
// match with the Action switch on says so when there is no MIDI output to hear it on.
TEST_F(HarmonyToolsTest, NotesToChordsAlignsItsMatchesAndTellsWhenNothingCanSound)
{
    Start();
    OpenFixtureSong();
    SelectBars(0, 3);
    Midi().outputDevice.clear();
    Vrm_SetMidiOut(0, 0, 0);
    app_->OpenMidiDevicesFromSettings();
    if (app_->HasMidiOut(false))
        GTEST_SKIP() << "a MIDI output opened by itself";
    app_->GetMusicConfig()->GetSoundSettings()->action = true;
    bool reached = false;
    int tabStop = 0;
    std::vector<int> shown;
    WhenShown<CRynNotesToPatternsDlg>([&](CRynNotesToPatternsDlg& dialog) {
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynNotesToPatternsDlg::kMatches));
        ASSERT_NE(list, nullptr);
        if (const auto* tabbed = dynamic_cast<const CRynTabbedItemDelegate*>(list->itemDelegate()))
            tabStop = tabbed->TabStop();
        for (int id : CRynNotesToPatternsDlg::kNoteButtons)
            if (dialog.IsDlgButtonChecked(id))
                Click(dialog, id);
        Click(dialog, CRynNotesToPatternsDlg::kNoteButtons[0]);
        ASSERT_GT(list->count(), 1);
        app_->shown.clear();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        KepDeliverPosted();
        shown = app_->shown;
        dialog.EndDialog(2);
    }, reached);
    EXPECT_TRUE(Command(kNotesToChords));
    ASSERT_TRUE(reached);
    EXPECT_EQ(tabStop, 48);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 6263), 1);
}

} // namespace
