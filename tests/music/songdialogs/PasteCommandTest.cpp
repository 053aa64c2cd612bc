// Paste of copied or cut cells in the running program: the cells come back exactly, the
// paste is one undo step, and clipboard text that does not read is refused with its reason.
#include "tests/app/shell/SongViewHarness.h"

#include "common/VrxUtility.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSectionClipboard.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynPasteChoicesDlg.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QTimer>

#include <QGuiApplication>
#include <functional>

namespace {

using songview::SongViewTest;

// Command ids, given to Enabled() to ask whether a command can run and to Command() to run it.
constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kPasteChoices = 57639;
constexpr int kUndo = 57643;

class PasteCommandTest : public SongViewTest {
protected:
    // The clipboard outlives a single test, so it is emptied here; otherwise cells copied by an
    // earlier test would keep paste enabled where a test expects it to be off.
    void SetUp() override
    {
        SongViewTest::SetUp();
        Start();
        OpenFixtureSong();
        QGuiApplication::clipboard()->clear();
    }
    // Takes both bars as inclusive and covers every track. The end position is the start of the
    // bar after lastBar, so Bars(0, 1) runs from the start of bar 0 to the start of bar 2.
    RynCellRange Bars(int firstBar, int lastBar) const
    {
        const CRynTimeSigArray& timeline = Section().GetTimeline();
        return { timeline.GetBarStart(firstBar), 0, timeline.GetBarStart(lastBar + 1), Section().GetTrackCount() - 1 };
    }
    // Delivers the posted messages before returning, so that a command asked for or run next meets
    // the finished selection.
    void SelectBars(int firstBar, int lastBar)
    {
        Grid().SetSelection(Section().CellAtBar(0, firstBar, false), Bars(firstBar, lastBar), false);
        KepDeliverPosted();
    }
    // Passes no area, only a cell, so a following paste has just the place where it begins.
    void PutCursor(int bar)
    {
        Grid().SetSelection(Section().CellAtBar(0, bar, false), kRynNoneCellRange, false);
        KepDeliverPosted();
    }
    // Runs the paste choices from the command; the step presses OK or Cancel.
    bool RunChoices(const std::function<void(CRynPasteChoicesDlg&)>& step)
    {
        // Stays false when the choices never open, which lets the caller's ASSERT_TRUE catch a
        // command that did nothing.
        bool shown = false;
        // Ties the timer to this call: if the callback has not run by the time this object is
        // destroyed, Qt drops it, and the references it holds to shown and step are never used
        // after their end.
        const QObject context;
        // Must be armed before the command runs, because the command does not return while the
        // modal dialog is open; the dialog's own event loop fires the timer.
        QTimer::singleShot(0, &context, [&] {
            auto* dialog = dynamic_cast<CRynPasteChoicesDlg*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this callback, so shown is still false and RunChoices
            // reports that as well.
            ASSERT_NE(dialog, nullptr);
            shown = true;
            KepDeliverPosted();
            step(*dialog);
            // A step that stopped early at a failed ASSERT has pressed no button; without this the
            // dialog would stay open and the command would never return.
            if (dialog->isVisible())
                dialog->EndDialog(IDCANCEL);
        });
        Command(kPasteChoices);
        return shown;
    }
    // The copied tracks of a clipboard text, each its id, name and cell lines: what a paste must
    // bring back. The bar lines and the flags of cells cut at the area's ends depend on the place.
    static std::vector<std::string> Cells(const std::string& text)
    {
        // An empty line closes a block and opens the next, so the text always has at least one
        // block, and two empty lines in a row give an empty one.
        std::vector<std::vector<std::string>> blocks(1);
        size_t start = 0;
        while (start < text.size()) {
            // A last line without a line end is taken up to the end of the text; start then
            // becomes size + 2 and the loop ends.
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.empty())
                blocks.emplace_back();
            else
                blocks.back().push_back(line);
            start = end + 2;
        }
        std::vector<std::string> cells;
        for (size_t b = 4; b < blocks.size(); ++b)
            for (size_t k = 0; k < blocks[b].size(); ++k)
                if (k != 2)
                    cells.push_back(blocks[b][k]);
        return cells;
    }
    static std::string Clipboard()
    {
        std::string text;
        GetSectionClipboardText(text);
        return text;
    }
};

TEST_F(PasteCommandTest, CopiedOrCutCellsPasteBackExactlyAndUndoRestoresTheSong)
{
    struct Case {
        const char* name;
        int take;
        int pasteAt;
    };
    // Copy pastes the first two bars over the next two; cut pastes them back where they were.
    for (const Case& c : { Case { "copy", kCopy, 2 }, Case { "cut", kCut, 0 } }) {
        const std::string before = songview::SectionText(Section());
        // Read before the command runs, since a cut takes these cells out of the song.
        const std::string source = Section().MakeClipboardText(Bars(0, 1));
        SelectBars(0, 1);
        ASSERT_TRUE(Enabled(c.take)) << c.name;
        Command(c.take);
        ASSERT_TRUE(IsSectionClipboardAvailable()) << c.name;
        EXPECT_EQ(Clipboard(), source) << c.name << " puts the cells under the section format";
        // The state that undoing the paste must return to: for a copy it equals before, for a cut
        // it is the song without the cells.
        const std::string taken = songview::SectionText(Section());

        PutCursor(c.pasteAt);
        ASSERT_TRUE(Enabled(kPaste)) << c.name;
        const int steps = Song().GetUndoManager().GetCount(true);
        Command(kPaste);
        EXPECT_TRUE(app_->shown.empty()) << c.name;
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1) << c.name << ": one step";
        EXPECT_EQ(Cells(Section().MakeClipboardText(Bars(c.pasteAt, c.pasteAt + 1))), Cells(source)) << c.name;
        // Two empty lists would also compare equal above, so the size is checked: 8 ids + 8 names
        // + 14 cells = 30.
        EXPECT_EQ(Cells(source).size(), 30u) << "eight tracks with their names and fourteen cells";
        if (c.take == kCut)
            EXPECT_EQ(songview::SectionText(Section()), before) << "cut and pasted back";
        else
            EXPECT_NE(songview::SectionText(Section()), before);

        Command(kUndo);
        EXPECT_EQ(songview::SectionText(Section()), taken) << c.name << ": undo of the paste";
        // The cut is an undo step of its own, so it takes a second undo. The song is then as it
        // was at the start, ready for the next case.
        if (c.take == kCut)
            Command(kUndo);
        EXPECT_EQ(songview::SectionText(Section()), before) << c.name;
    }
}

TEST_F(PasteCommandTest, PasteNeedsCellsOnTheClipboard)
{
    PutCursor(0);
    EXPECT_FALSE(Enabled(kPaste));
    EXPECT_FALSE(Enabled(kPasteChoices));
    // Puts the text on the clipboard directly, so the commands turn on because of what it holds
    // and not because a copy was run.
    RynPutSectionClipboardText(Section().MakeClipboardText(Bars(0, 0)));
    EXPECT_TRUE(Enabled(kPaste));
    EXPECT_TRUE(Enabled(kPasteChoices));
}

TEST_F(PasteCommandTest, ClipboardTextThatDoesNotFitIsRefusedWithItsReason)
{
    std::string good = Section().MakeClipboardText(Bars(0, 0));
    // The same cells under a part kind the program does not know.
    std::string foreign = good;
    for (const uint16_t id : { 0x0600, 0x0400, 0x0401, 0x0300, 0x0100, 0x0200, 0x0402, 0x0500 }) {
        // The line ends on both sides make sure that only a whole line holding the id matches, not
        // the same digits inside a cell line.
        const std::string line = "\n" + VrxWordToText(id) + "\r\n";
        // Searching on from at + 1 keeps the closing line feed in reach, as it may open the next
        // match. The loop ends because 0x0700 is not among the ids looked for.
        for (size_t at = foreign.find(line); at != std::string::npos; at = foreign.find(line, at + 1))
            foreign.replace(at, line.size(), "\n" + VrxWordToText(0x0700) + "\r\n");
    }
    // If no id had been replaced, the last case would hold good cells and be pasted instead of
    // refused.
    ASSERT_NE(foreign, good);
    struct Case {
        const char* name;
        std::string text;
        int message;
    };
    // The binary case gives its length so that the zero byte does not end the string: nine counts
    // the eight written characters and the literal's closing zero.
    const Case cases[] = {
        { "not cells", "hello", CRynPasteClipData::kUnknownFormat },
        { "cut short", good.substr(0, good.size() / 2), CRynPasteClipData::kUnknownFormat },
        { "binary", std::string("\x01\xff\x00\n\n\n\n\n", 9), CRynPasteClipData::kUnknownFormat },
        { "unknown part kind", foreign, CRynPasteClipData::kUnknownFormat },
    };
    PutCursor(1);
    const std::string before = songview::SectionText(Section());
    for (const Case& c : cases) {
        RynPutSectionClipboardText(c.text);
        // No timer waits to close a dialog here, so the paste choices too must refuse the text
        // before opening theirs.
        for (const int command : { kPaste, kPasteChoices }) {
            // Emptied for each command, so the count of one below belongs to this command alone.
            app_->shown.clear();
            const int steps = Song().GetUndoManager().GetCount(true);
            Command(command);
            ASSERT_EQ(app_->shown.size(), 1u) << c.name;
            EXPECT_EQ(app_->shown[0], c.message) << c.name;
            EXPECT_EQ(songview::SectionText(Section()), before) << c.name;
            EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps) << c.name;
        }
    }
}

// Delivers posted messages after the click, so checks that follow see the dialog's reaction. A
// missing button fails the test but leaves only this function.
void ClickButton(QWidget& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
    KepDeliverPosted();
}

// Gives false for a missing control as well as for a disabled one, so only a true result shows
// that the control is there.
bool IsEnabled(const QWidget& dialog, int id)
{
    const QWidget* item = KepGetDlgItem(&dialog, id);
    return item != nullptr && item->isEnabled();
}

// Gives false too when the id belongs to a control that is not a button.
bool IsChecked(const QWidget& dialog, int id)
{
    const auto* button = qobject_cast<const QAbstractButton*>(KepGetDlgItem(&dialog, id));
    return button != nullptr && button->isChecked();
}

TEST_F(PasteCommandTest, TheChoicesShapeThePasteAndCancelPastesNothing)
{
    SelectBars(0, 1);
    Command(kCopy);
    const std::string copied = Clipboard();
    PutCursor(2);
    const std::string before = songview::SectionText(Section());
    const int barsBefore = Section().GetBarCount();
    // Each part below ends with the song back at before, so before, barsBefore and steps serve as
    // the starting point for all of them.
    const int steps = Song().GetUndoManager().GetCount(true);

    // Cancel after changing everything: the song is as it was.
    ASSERT_TRUE(RunChoices([](CRynPasteChoicesDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Paste Special");
        EXPECT_TRUE(IsChecked(dialog, CRynPasteChoicesDlg::kReplace)) << "replace is the first choice";
        for (int id : { CRynPasteChoicesDlg::kReplace, CRynPasteChoicesDlg::kMerge, CRynPasteChoicesDlg::kInsert,
                 CRynPasteChoicesDlg::kAppend })
            EXPECT_TRUE(IsEnabled(dialog, id)) << id;
        EXPECT_EQ(dialog.Grid().GetRowCount(), 8) << "one row per copied track";
        EXPECT_EQ(dialog.Grid().GetValue(0), dialog.Grid().GetRowId(0)) << "each track goes to itself";
        EXPECT_FALSE(IsEnabled(dialog, CRynPasteChoicesDlg::kAlign)) << "the meters are the same";
        auto* fit = qobject_cast<QComboBox*>(KepGetDlgItem(&dialog, CRynPasteChoicesDlg::kFitToTrack));
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fit->count(), 3);
        EXPECT_EQ(fit->itemText(0), " Expand Scope");
        ClickButton(dialog, CRynPasteChoicesDlg::kInsert);
        ClickButton(dialog, IDCANCEL);
    }));
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps);

    // Insert: the copied bars go in before the cursor's bar, as one step.
    ASSERT_TRUE(RunChoices([](CRynPasteChoicesDlg& dialog) {
        ClickButton(dialog, CRynPasteChoicesDlg::kInsert);
        EXPECT_TRUE(IsChecked(dialog, CRynPasteChoicesDlg::kInsert));
        EXPECT_TRUE(IsEnabled(dialog, CRynPasteChoicesDlg::kControlEvents));
        EXPECT_TRUE(IsChecked(dialog, CRynPasteChoicesDlg::kControlEvents)) << "inserted bars bring their controls";
        EXPECT_FALSE(IsEnabled(dialog, CRynPasteChoicesDlg::kAlign));
        EXPECT_FALSE(IsEnabled(dialog, CRynPasteChoicesDlg::kAlignLabel));
        ClickButton(dialog, IDOK);
    }));
    EXPECT_EQ(Section().GetBarCount(), barsBefore + 2);
    // The bars went in before bar 2, so the copies now stand at bars 2 and 3 and the old ones have
    // moved on.
    EXPECT_EQ(Cells(Section().MakeClipboardText(Bars(2, 3))), Cells(copied));
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1);
    Command(kUndo);
    EXPECT_EQ(songview::SectionText(Section()), before) << "undo of the insert";

    // Leaving a track out: that track keeps its cells.
    const int melody = Section().FindTrack(0x0400);
    // The track index stands as both first and last track, so the text covers the melody alone.
    const std::string melodyBefore
        = Section().MakeClipboardText({ Bars(2, 3).firstPosition, melody, Bars(2, 3).lastPosition, melody });
    ASSERT_TRUE(RunChoices([](CRynPasteChoicesDlg& dialog) {
        CKepPropGridCtrl& grid = dialog.Grid();
        const int row = grid.FindRow(0x0400);
        ASSERT_GE(row, 0);
        // Zero is the value of the none entry, so the row has no destination.
        grid.SetValue(row, 0);
        // Tells the dialog that the grid changed, with the control id in the low word and the
        // notification code in the high word.
        KepSendMessage(&dialog, WM_COMMAND, MakeWParam(uint16_t(CRynPasteChoicesDlg::kGrid), KEP_GN_CHANGED), 0);
        ClickButton(dialog, IDOK);
    }));
    EXPECT_EQ(Section().MakeClipboardText({ Bars(2, 3).firstPosition, melody, Bars(2, 3).lastPosition, melody }),
        melodyBefore);
    // Without this, a paste that did nothing at all would pass the melody check.
    EXPECT_NE(songview::SectionText(Section()), before) << "the other tracks were pasted";
    Command(kUndo);
    EXPECT_EQ(songview::SectionText(Section()), before);
}

// A paste past the last bar adds bars; Edit > Undo takes them away and Edit > Redo brings them
// back, and each time the grid is laid out and drawn with the bars the song has.
TEST_F(PasteCommandTest, UndoAndRedoOfAPasteThatAddedBarsLayTheGridOutAgain)
{
    constexpr int kRedo = 57644;
    SelectBars(0, 3);
    Command(kCopy);
    const int bars = Section().GetBarCount();
    PutCursor(bars - 1);
    const std::string before = songview::SectionText(Section());
    // Grabbing the widget makes it lay out and paint first, so the scroll range is read from the
    // current bars. The range grows with the rows and serves as the measure of height.
    const auto height = [this] {
        Grid().grab();
        return Grid().GetScrollBar(false)->maximum();
    };
    const int heightBefore = height();
    bool asked = false;
    const QObject context;
    // The area runs past the end: the paste asks for its choices first.
    QTimer::singleShot(0, &context, [&] {
        auto* dialog = dynamic_cast<CRynPasteChoicesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        KepDeliverPosted();
        // Accepts the choices as they were first offered.
        ClickButton(*dialog, IDOK);
    });
    Command(kPaste);
    ASSERT_TRUE(asked);
    // Four bars pasted at the last bar: one lands on it and three run past the end, hence bars +
    // 3.
    ASSERT_EQ(Section().GetBarCount(), bars + 3);
    const std::string pasted = songview::SectionText(Section());
    const int heightPasted = height();
    // Makes the later height checks tell something: with equal heights, a grid not laid out again
    // after undo or redo would pass them.
    ASSERT_GT(heightPasted, heightBefore) << "the added bars take rows of their own";

    Command(kUndo);
    EXPECT_EQ(songview::SectionText(Section()), before);
    EXPECT_EQ(height(), heightBefore);
    Command(kRedo);
    EXPECT_EQ(songview::SectionText(Section()), pasted);
    EXPECT_EQ(height(), heightPasted);
    EXPECT_TRUE(app_->shown.empty());
}

} // namespace
