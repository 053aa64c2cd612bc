// The part setup sheet opened from Track Setup in the running program: each part kind gets its
// pages, values set on them reach the part record as one undo step when the sheet ends with OK
// or Apply, Cancel changes nothing, and undo gives the part back as it was.
#include "tests/app/shell/SongViewHarness.h"
#include "AssertCapture.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepKnobCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepSliderCtrl.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynConfigManager.h"
#include "music/songdialogs/RynChordRangePage.h"
#include "music/songdialogs/RynDrumPresetsDlg.h"
#include "music/songdialogs/RynDrumRangePage.h"
#include "music/songdialogs/RynFormulaPage.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/songdialogs/RynLyricRangePage.h"
#include "music/songdialogs/RynMelodyRangePage.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/songdialogs/RynPartRangePage.h"
#include "music/services/RynDefineManager.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynMidiTextMap.h"
#include "music/views/RynMixerPanel.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace {

using songview::SongViewTest;

// Command that opens the sheet for the selected track. Run asks whether it is enabled before
// sending it, so the track has to be selected and posted messages delivered first.
constexpr int kTrackSetup = 59936;
// Sent once after a sheet session. The record must then match the copy taken before the sheet
// opened, even where the session held two Applies.
constexpr int kPartUndo = 57643;

// Setting a control's value from code does not tell its page, so the test sends the notification
// itself, with the control id in the low word and the code in the high word. Posted follow-up work
// is delivered before returning, so the caller can read the page's new state on the next line.
void Notify(QWidget& page, int id, uint16_t code)
{
    KepSendMessage(&page, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), code), 0);
    KepDeliverPosted();
}

// A grid row changed as the grid's editor would change it.
void SetRow(QWidget& page, CKepPropGridCtrl& grid, int32_t rowId, int32_t value)
{
    // The row is looked up by id because its index shifts when the custom bank row comes or goes.
    // A missing row fails the test here, but ASSERT leaves just this helper, and the calling test
    // runs on with the failure recorded.
    const int row = grid.FindRow(rowId);
    ASSERT_NE(row, KEP_NONE) << rowId;
    grid.SelectRow(row);
    grid.SetValue(row, value);
    // One fixed control id goes with the notification whatever page is passed. The helper
    // therefore works with pages that hear their grid under this id, as the Controls, inversions
    // and lyric layout pages in these tests do.
    Notify(page, 11411, KEP_GN_CHANGED);
}

// Finds a page by its dialog id, brings it to the front and returns it as the wanted class. The
// result is null both when no page has the id and when the page is of another class, so callers
// assert on it before use.
template <class Page> Page* ShowPage(CRynPartSetupSheet& sheet, int dialogId)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (sheet.GetPage(i)->GetDialogId() == dialogId) {
            // The page is activated and posted messages run before the caller gets it. The focus,
            // visibility and grabbed picture checks further down need the page to be the one in
            // front.
            sheet.SetActivePage(i);
            KepDeliverPosted();
            return dynamic_cast<Page*>(sheet.GetPage(i));
        }
    return nullptr;
}

// Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is emitted by
// hand to make the page react as to a real choice. Callers pass findData results; a pitch that is
// not in the list gives -1, which leaves the box without a choice.
void ChooseItem(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    KepDeliverPosted();
}

// Adds to the selection without clearing it, so two calls select two drums. Callers that want one
// drum alone clear the list first. A pitch that is not listed selects nothing and reports nothing.
void SelectPitch(QListWidget* list, int pitch)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == pitch)
            list->item(i)->setSelected(true);
}

// Reads the kit event's data as one pitch per byte, in stored order. The order is the kit's row
// order, so comparing two results also checks where a drum was added.
std::vector<int> Pitches(const CKepEventKernel& kit)
{
    return std::vector<int>(kit.GetDataArray().begin(), kit.GetDataArray().end());
}

// The pitches of the first row of a pattern staff.
std::vector<int> StaffPitches(const CRynPatternStaffCtrl& staff)
{
    std::vector<int> pitches;
    // A staff without rows gives an empty list, because row 0 may not be asked for then. Tests
    // comparing two lists therefore check first that the expected one is not empty.
    if (staff.GetLayout().GetRowCount() > 0)
        for (const auto& note : staff.GetLayout().GetRow(0).notes)
            pitches.push_back(note.pitch);
    return pitches;
}

// The event written out as text serves as its value for comparison, so before and after are
// compared in the whole of what the text shows instead of field by field.
std::string Text(const CKepEventKernel& kernel)
{
    std::string text;
    kernel.ToText(text);
    return text;
}

// Joins the texts of the events in their order, with a bar after each one, so a lost, added or
// moved event changes the result. A state without events gives an empty string, which the stored
// set-up test uses to make sure there is something to compare.
std::string Text(const CKepEventState& state)
{
    std::string text;
    for (int i = 0; i < state.GetCount(); ++i)
        text += Text(*state.GetAt(i)) + "|";
    return text;
}

// Drives the real modal sheet from a test body. SetUp opens the song, Run selects a part's track
// and sends Track Setup, and RunFrom does the modal work for whatever way of opening it is given.
// The step passed in runs while the sheet is up; checks on the song follow after it has closed.
class PartSetupSheetTest : public SongViewTest {
protected:
    void SetUp() override
    {
        // The order matters: the base set-up comes first, then the program starts, then the song
        // opens in it. Part, Run and the tests reach for the song, its grid and its sections,
        // which need the open song.
        SongViewTest::SetUp();
        Start();
        OpenFixtureSong();
    }
    // Returns the live record inside the song, not a copy. Tests that compare before and after
    // copy it first, and tests that assign to it change the song directly without an undo step.
    // The lookup result is dereferenced at once, so the id must be a part of the fixture song.
    RynPartRecord& Part(uint16_t id) { return *Song().GetSongSettings().GetParts().Lookup(id); }
    // Opens Track Setup on the part's track and runs the step on the sheet; false when no sheet showed.
    bool Run(uint16_t partId, const std::function<void(CRynPartSetupSheet&)>& step)
    {
        // Track Setup works on the selected track, so the cell at bar 0 of the part's track is
        // selected first. The posted messages are then delivered so that the command's enabled
        // state is read after the selection has taken effect.
        const int track = Section().FindTrack(partId);
        Grid().SetSelection(Section().CellAtBar(track, 0, false), kRynNoneCellRange, false);
        KepDeliverPosted();
        // With the command disabled no sheet can come up, so the helper reports false before any
        // timer is started, and the caller's ASSERT_TRUE fails at once.
        if (!Enabled(kTrackSetup))
            return false;
        return RunFrom([this] { Command(kTrackSetup); }, step);
    }
    // The call that opens the sheet does not return until the sheet closes, so the step cannot
    // simply follow it. It is queued on a zero timer beforehand and runs inside the sheet's own
    // event loop; open then returns and the result tells whether a sheet was found.
    bool RunFrom(const std::function<void()>& open, const std::function<void(CRynPartSetupSheet&)>& step)
    {
        bool shown = false;
        // The timer is tied to this object. If open returns without having run an event loop, the
        // object goes out of scope with the function and the pending call is dropped, so the
        // lambda cannot run later on references to locals that are gone.
        const QObject context;
        QTimer::singleShot(0, &context, [&] {
            // The sheet is found as the active modal window, whichever route opened it. If another
            // window or none is there, the ASSERT leaves the lambda before shown is set, and the
            // caller gets false.
            auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            shown = true;
            KepDeliverPosted();
            step(*sheet);
            // A step that pressed OK or Cancel has already closed the sheet. In other cases,
            // including a step that a failed ASSERT cut short, the sheet is cancelled here,
            // because open would otherwise wait for it without end.
            if (sheet->isVisible())
                sheet->EndDialog(IDCANCEL);
        });
        open();
        return shown;
    }
};

TEST_F(PartSetupSheetTest, EachKindGetsItsPagesAndCaption)
{
    // The page ids are compared as an ordered list, so a case fixes the order of the tabs as well
    // as which ones there are. The chord part, for example, must show 8476 before 8448.
    const struct {
        uint16_t part;
        std::vector<int> pages;
    } cases[] = {
        {0x0100, {8476, 8448}}, // chord: inversions and chord types
        {0x0200, {8460}},       // rhythm: controls only
        {0x0300, {8448}},       // scale: scale types only
        {0x0400, {8460, 8467}}, // melody: controls and note range
        {0x0500, {8460, 8466}}, // drums: controls and drum kit
        {0x0600, {8490}},       // lyrics: layout only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<int> pages;
        std::string caption;
        std::string title;
        // The page ids and texts are copied into locals of the test, because the sheet is gone by
        // the time Run returns and the expectations are checked.
        ASSERT_TRUE(Run(c.part, [&](CRynPartSetupSheet& sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                pages.push_back(sheet.GetPage(i)->GetDialogId());
            caption = sheet.GetCaption();
            title = sheet.windowTitle().toStdString();
        }));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(caption, "Track Setup - " + Part(c.part).name + " ") << "the format keeps its trailing blank";
        // The caption held by the sheet and the title of its window are read separately, so both
        // must carry the formatted text with its trailing blank.
        EXPECT_EQ(title, caption);
    }
}

// A product that changes the application's range page table changes the sheet's pages.
TEST_F(PartSetupSheetTest, TheRangePageIsTheOneTheApplicationNames)
{
    // The hook gets the part's kind and answers with the class name of its range page, or null for
    // none. Here kind 4, the melody, gets none, and the other kinds get the drum page. So 0x0400
    // is left with 8460 alone, while 0x0500 keeps 8460 and 8466.
    app_->rangePage = [](int32_t kind) -> const char* {
        return (kind & 0xFF) == 4 ? nullptr : "CRynDrumRangePage";
    };
    const struct {
        uint16_t part;
        std::vector<int> pages;
    } cases[] = {
        {0x0400, {8460}},       // melody: no range page named
        {0x0500, {8460, 8466}}, // drums: the drum kit as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<int> pages;
        ASSERT_TRUE(Run(c.part, [&](CRynPartSetupSheet& sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                pages.push_back(sheet.GetPage(i)->GetDialogId());
        }));
        EXPECT_EQ(pages, c.pages);
    }
    // Takes the replacement out again, so the application is back to its own table of range pages
    // when the test ends.
    app_->rangePage = nullptr;
}

// Each case has two halves: act works on the open sheet, and expect compares the part after
// closing with the copy taken before. The loop at the end adds what holds for all cases, namely
// one more undo step and a single undo that restores both the range setting and the controllers.
TEST_F(PartSetupSheetTest, ValuesSetOnThePagesReachThePartAsOneUndoStep)
{
    const struct {
        const char* name;
        uint16_t part;
        std::function<void(CRynPartSetupSheet&)> act;
        std::function<void(const RynPartRecord& before, const RynPartRecord& after)> expect;
    } cases[] = {
        {"melody: level, pan and the note range", 0x0400,
         [](CRynPartSetupSheet& sheet) {
             auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
             ASSERT_NE(controlsPage, nullptr);
             auto& controls = *controlsPage;
             // 127 is the top of the slider and is shown as 100%. The part stores it widened to 14
             // bits by a factor of 129, so 127 * 129 = 16383, the largest 14-bit value, and the
             // pan of 20 below becomes 20 * 129 = 2580.
             controls.GetLevel()->SetPos(127);
             // The slider reports under the code for a change still in progress, the knob under
             // the code for a finished one. The page must take both into the settings that OK
             // writes.
             Notify(controls, CRynPartSetupPage::kLevel, KEP_SN_CHANGING);
             controls.GetPan()->SetPos(20);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             EXPECT_EQ(controls.GetLevelText(), "100%");
             auto* rangePage = ShowPage<CRynMelodyRangePage>(sheet, 8467);
             ASSERT_NE(rangePage, nullptr);
             auto& range = *rangePage;
             auto* bottom = qobject_cast<QComboBox*>(KepGetDlgItem(&range, CRynMelodyRangePage::kBottom));
             ASSERT_NE(bottom, nullptr);
             EXPECT_EQ(bottom->itemData(0).toInt(), 60) << "the bottom list starts at the lowest pitch used";
             // The pitch is found by its item data and not by a computed index, since the list
             // starts at the lowest pitch in use and that depends on the song.
             ChooseItem(bottom, bottom->findData(48));
             auto* top = qobject_cast<QComboBox*>(KepGetDlgItem(&range, CRynMelodyRangePage::kTop));
             // With the bottom at 48 and the top at 84 the range spans 84 - 48 = 36 semitones,
             // which the range text gives as exactly 3 octaves.
             ChooseItem(top, top->findData(84));
             EXPECT_EQ(KepGetDlgItem(&range, CRynMelodyRangePage::kRangeText)->property("text").toString(),
                       "3 Octaves");
             // The staff shows the bottom and the top note, over the band of the pitches used.
             const CRynPatternStaffCtrl& staff = *range.GetStaff();
             // The staff has one row for each end, bottom first, so the notes collected row by row
             // must read 48 and then 84. The count is asserted before the rows are read.
             ASSERT_EQ(staff.GetLayout().GetRowCount(), 2);
             std::vector<int> shown;
             for (int row = 0; row < 2; ++row)
                 for (const auto& note : staff.GetLayout().GetRow(row).notes)
                     shown.push_back(note.pitch);
             EXPECT_EQ(shown, (std::vector<int>{48, 84}));
             EXPECT_EQ(staff.GetBandLow(), 60);
             EXPECT_GE(staff.GetBandHigh(), 60);
             // OK writes the pages to the part and closes the sheet, so RunFrom finds it hidden
             // and does not cancel it.
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord&, const RynPartRecord& after) {
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 16383);
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_PAN, 0), 20 * 129);
             // The meaning of the bytes depends on the event type, so the type is asserted first.
             // In a note range byte 0 is the bottom pitch and byte 1 the top.
             ASSERT_EQ(after.rangeSetting.GetType(), 0x34020000u);
             EXPECT_EQ(after.rangeSetting.GetByte(0), 48);
             EXPECT_EQ(after.rangeSetting.GetByte(1), 84);
         }},
        {"drums: a drum added to the kit's end; a used drum stays", 0x0500,
         [this](CRynPartSetupSheet& sheet) {
             auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
             ASSERT_NE(kitPage, nullptr);
             auto& kit = *kitPage;
             auto* exclude = qobject_cast<QListWidget*>(KepGetDlgItem(&kit, CRynDrumRangePage::kExclude));
             ASSERT_NE(exclude, nullptr);
             SelectPitch(exclude, 39);
             // Adding works on what is selected in the exclude list. Pitch 39 goes to the end of
             // the kit, and because the include list shows the kit from its last row up, it must
             // appear there as item 0.
             Notify(kit, CRynDrumRangePage::kAdd, BN_CLICKED);
             auto* include = qobject_cast<QListWidget*>(KepGetDlgItem(&kit, CRynDrumRangePage::kInclude));
             EXPECT_EQ(include->item(0)->data(Qt::UserRole).toInt(), 39) << "the kit shows its last row on top";
             // The drum just added is left selected in the kit list. Without this line the removal
             // would take 39 out together with the attempt on 36, and the expected kit would lack
             // it.
             include->clearSelection();
             SelectPitch(include, 36);
             // The application collects the ids of the messages it shows. Emptying the list first
             // makes the next check see the message raised by this removal and nothing older.
             app_->shown.clear();
             Notify(kit, CRynDrumRangePage::kRemove, BN_CLICKED);
             EXPECT_EQ(app_->shown, std::vector<int>{10320});
             // GetRow answers with a negative number for a drum outside the kit, so zero or more
             // means that 36 is still there after the refused removal.
             EXPECT_GE(kit.GetKit().GetRow(36), 0);
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             std::vector<int> kit = Pitches(before.rangeSetting);
             // The stored kit may leave out 36 although the part plays it, and the page then puts
             // it in when it opens. That happens before the user's drum is added, so a stored 35,
             // 38 is expected to end as 35, 38, 36, 39.
             if (std::find(kit.begin(), kit.end(), 36) == kit.end())
                 kit.push_back(36);
             kit.push_back(39);
             EXPECT_EQ(Pitches(after.rangeSetting), kit);
         }},
        {"lyrics: character width and one endline flag", 0x0600,
         [](CRynPartSetupSheet& sheet) {
             auto* layoutPage = ShowPage<CRynLyricRangePage>(sheet, 8490);
             ASSERT_NE(layoutPage, nullptr);
             auto& layout = *layoutPage;
             SetRow(layout, *layout.GetGrid(), CRynLyricRangePage::kRowWidth, 8);
             // The flag rows are numbered in sequence from kRowFirstFlag, one for each bit of the
             // flag word. The row at + 1 stands for bit 1, which is why the record is expected to
             // gain 1 << 1 = 2 and keep its other flags.
             SetRow(layout, *layout.GetGrid(), CRynLyricRangePage::kRowFirstFlag + 1, 1);
             EXPECT_EQ(layout.GetPreviewText(), "12345678");
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             ASSERT_EQ(after.rangeSetting.GetType(), 0x36080000u);
             EXPECT_EQ(after.rangeSetting.GetDword(0), 8u);
             // The two values the user did not touch must come back unchanged: the page writes a
             // whole new range event, so whatever it fails to carry over would be lost from the
             // part.
             EXPECT_EQ(after.rangeSetting.GetLong(1), before.rangeSetting.GetLong(1));
             EXPECT_EQ(after.rangeSetting.GetDword(2), before.rangeSetting.GetDword(2));
             EXPECT_EQ(after.rangeSetting.GetDword(3), before.rangeSetting.GetDword(3) | 2u);
         }},
        {"chords: high continuity is stored as 100", 0x0100,
         [](CRynPartSetupSheet& sheet) {
             auto* inversionsPage = ShowPage<CRynChordRangePage>(sheet, 8476);
             ASSERT_NE(inversionsPage, nullptr);
             auto& inversions = *inversionsPage;
             // The row holds the index of a level and not the stored number. Index 3 is High,
             // which the page writes to the record as 100.
             SetRow(inversions, *inversions.GetGrid(), CRynChordRangePage::kRowContinuity, 3);
             // The sample is checked for notes first, since two empty lists would also be equal
             // and the comparison with the staff would then prove nothing.
             EXPECT_FALSE(inversions.GetVoicedSample().empty());
             EXPECT_EQ(StaffPitches(*inversions.GetStaff()), inversions.GetVoicedSample());
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             ASSERT_EQ(after.rangeSetting.GetType(), 0x31050000u);
             EXPECT_EQ(after.rangeSetting.GetDword(3), 100u);
             // The page raises the voice count to the fewest the chords need, here 3, and leaves a
             // larger count alone. A stored 1 comes back as 3, a stored 4 as 4.
             EXPECT_EQ(after.rangeSetting.GetDword(0), std::max(3u, before.rangeSetting.GetDword(0)));
         }},
        {"rhythm: Apply twice keeps the sheet open with Close", 0x0200,
         [](CRynPartSetupSheet& sheet) {
             auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
             ASSERT_NE(controlsPage, nullptr);
             auto& controls = *controlsPage;
             controls.GetPan()->SetPos(100);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             sheet.PressButton(ID_APPLY_NOW);
             // The value moves on from 100 to 101 so that the second Apply has a change of its own
             // to write. The two writes must still merge into the single undo step that the loop
             // expects.
             controls.GetPan()->SetPos(101);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             sheet.PressButton(ID_APPLY_NOW);
             EXPECT_EQ(sheet.GetApplyCount(), 2);
             EXPECT_TRUE(sheet.isVisible());
             // What has been applied stays in the part, so after an Apply the button no longer
             // offers to cancel and reads Close. Ending the sheet with IDCANCEL afterwards must
             // keep the second value, 101 * 129 = 13029.
             EXPECT_EQ(sheet.GetButton(IDCANCEL)->text(), "Close");
             sheet.EndDialog(IDCANCEL);
         },
         [](const RynPartRecord&, const RynPartRecord& after) {
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_PAN, 0), 101 * 129);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is needed here because Part returns the live record, which the sheet is about to
        // change. The copy serves both the case's own comparison and the check after undo.
        const RynPartRecord before = Part(c.part);
        const int steps = Song().GetUndoManager().GetCount(true);
        ASSERT_TRUE(Run(c.part, c.act));
        // The case's expectations run before the undo command, as they look at the changed record.
        // The undo below then proves that the counted step really holds the whole change.
        c.expect(before, Part(c.part));
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1) << "one step";
        EXPECT_TRUE(Command(kPartUndo));
        EXPECT_EQ(Text(Part(c.part).rangeSetting), Text(before.rangeSetting));
        EXPECT_EQ(Text(Part(c.part).controllerState), Text(before.controllerState));
    }
}

// A protected song locks only the rows that protection covers; a sheet opened for the set-up page
// alone shows the short form of that page.
// Set-up events of the given types, each with its first value.
CKepEventState SetupEvents(std::initializer_list<std::pair<uint32_t, uint16_t>> events)
{
    // Builds a set-up state for pages that are attached by hand, so a test can decide exactly
    // which properties exist. The grid shows rows for the properties found here, so an event left
    // out means a missing row.
    CKepEventState state(false);
    for (const auto& [type, value] : events) {
        CKepEventKernel kernel;
        kernel.SetType(type);
        kernel.SetWord(0, value);
        // The bend limits event uses a second word beside its value. It is set to 0 here, and the
        // grid test checks that it is still 0 after the page has written a new limit.
        if (type == RYN_MUSIC_BEND_LIMITS)
            kernel.SetWord(1, 0);
        state.SetEvent(&kernel);
    }
    return state;
}

// A sheet that names the instrument definition its Controls page offers voices from.
class DefinitionSheet : public CKepPropertySheet {
public:
    DefinitionSheet() : CKepPropertySheet("Track Setup") { }
    // The name given out when the page asks. The voice test fills it before adding the page,
    // because the page builds its bank and voice rows from the answer.
    std::string definition;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        // The page asks its sheet by message and passes the address of a string in lParam for the
        // answer. Returning 1 says that the question was answered; other messages and other
        // questions go on to the base class.
        if (message == KEP_PAGE_ASK_SHEET && wParam == kRynAskDefinition) {
            *reinterpret_cast<std::string*>(lParam) = definition;
            return 1;
        }
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

// The voice rows follow the definition: banks it names in ascending order between "(all banks)"
// and "(custom bank)", a stored voice it names under "(all banks)", any other under "(custom
// bank)" with its number in the row below; a real bank lists its 128 programs.
TEST_F(PartSetupSheetTest, TheVoiceRowsOfferTheDefinitionsBanksAndKeepAnUnnamedBank)
{
    // A small definition written for this test names two banks. The entry for bank 8 stands before
    // the one for bank 0, so finding 0 before 8 in the grid shows that the banks are sorted and
    // not taken in file order.
    const std::string folder = ::testing::TempDir() + "kes-banked-synth";
    std::filesystem::create_directories(folder);
    {
        // The block closes the stream before the file is parsed, so the text is complete on disk.
        // Binary mode keeps the line ends exactly as they are written here.
        std::ofstream out(folder + "/Banked.ins", std::ios::binary);
        out << ".Patch Names\r\n[Eights]\r\n0=Eight Zero\r\n5=Eight Five\r\n[Zeros]\r\n0=Zero Zero\r\n1=Zero One\r\n"
               ".Instrument Definitions\r\n[Banked Synth]\r\nPatch[8]=Eights\r\nPatch[0]=Zeros\r\n";
    }
    ASSERT_TRUE(app_->GetDefineManager()->ParseFile(folder + "/Banked.ins"));
    // FindName answers INT32_MIN for a name it does not know, so this confirms that the parsed
    // instrument can be found before the page is asked to use it.
    ASSERT_NE(app_->GetDefineManager()->FindName("Banked Synth"), INT32_MIN);
    const auto voice = [](uint16_t bank, uint8_t program) {
        return SetupEvents({{RYN_MUSIC_VOICE_BANK, bank}, {RYN_MUSIC_VOICE, program}});
    };
    // The page works on a copy of the melody part and is attached directly, without Track Setup.
    // Its settings come from the state passed in, here bank 0 with program 1, and the song itself
    // stays as it was.
    RynPartRecord part = Part(0x0400);
    CRynPartSetupPage page;
    page.Attach(&part, voice(0, 1), nullptr, 0x000000, 0xFFFFFF, 0, INT32_MIN, nullptr, false, false, false);
    DefinitionSheet sheet;
    sheet.definition = "Banked Synth";
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    KepDeliverPosted();
    CKepPropGridCtrl& grid = *page.GetGrid();
    // The index is looked up anew on each call, because the custom bank row appears and disappears
    // in this test and moves the rows below it.
    const auto value = [&grid](int32_t id) { return grid.GetValue(grid.FindRow(id)); };
    // 0xFFFF stands for "(all banks)" and 0xFFFE for "(custom bank)". The definition's own banks
    // stand between them, so the two special entries frame the list whatever banks it names.
    const std::vector<int32_t> banks {0xFFFF, 0, 8, 0xFFFE};
    EXPECT_EQ(*grid.GetRow(grid.FindRow(CRynPartSetupPage::kRowBank)).values, banks);
    EXPECT_EQ(value(CRynPartSetupPage::kRowBank), 0xFFFF) << "bank 0 names program 1";
    // The voice row packs the program into the high word and the bank into the low word. Program 1
    // in bank 0 gives 1 << 16 = 65536, so one value tells voices of the same number in different
    // banks apart.
    EXPECT_EQ(value(CRynPartSetupPage::kRowVoice), 1 << 16);
    EXPECT_EQ(grid.FindRow(CRynPartSetupPage::kRowCustomBank), KEP_NONE);

    // The settings of an already visible page are replaced here. Bank 3 is not in the definition,
    // so the rows must be rebuilt with the custom bank row directly below the bank row.
    page.SetPartSettings(voice(3, 0));
    EXPECT_EQ(value(CRynPartSetupPage::kRowBank), 0xFFFE) << "bank 3 is not the definition's";
    ASSERT_EQ(grid.FindRow(CRynPartSetupPage::kRowCustomBank), grid.FindRow(CRynPartSetupPage::kRowBank) + 1);
    EXPECT_EQ(value(CRynPartSetupPage::kRowCustomBank), 3);

    SetRow(page, grid, CRynPartSetupPage::kRowBank, 8);
    EXPECT_EQ(grid.FindRow(CRynPartSetupPage::kRowCustomBank), KEP_NONE);
    // The reference is taken after the bank change, since choosing a bank fills the voice row with
    // new values. It is read before the next change for the same reason.
    const std::vector<int32_t>& voices = *grid.GetRow(grid.FindRow(CRynPartSetupPage::kRowVoice)).values;
    // The bank names just programs 0 and 5, yet its list covers the full 128, so unnamed programs
    // can be chosen too. Entry 5 is 5 << 16 | 8 = 327688, program 5 of bank 8.
    ASSERT_EQ(voices.size(), 128u);
    EXPECT_EQ(voices[5], 5 << 16 | 8);
    EXPECT_EQ(page.GetPartSettings().GetWord(RYN_MUSIC_VOICE_BANK, 0), 8);

    SetRow(page, grid, CRynPartSetupPage::kRowBank, 0xFFFE);
    ASSERT_NE(grid.FindRow(CRynPartSetupPage::kRowCustomBank), KEP_NONE);
    // Going over to the custom bank does not start from a default: the row takes over bank 8,
    // which the current voice was using, so the switch alone does not change the voice's bank.
    EXPECT_EQ(value(CRynPartSetupPage::kRowCustomBank), 8) << "the current voice's bank";
    std::filesystem::remove_all(folder);
}

// With the definitions the program ships, a General MIDI voice or kit stands under the named bank
// 0 with its name; a bank the definitions leave out is a custom bank whose programs still carry
// the General MIDI names.
TEST_F(PartSetupSheetTest, TheShippedDefinitionsNameBankZeroAndItsVoices)
{
    // Loads the definitions from the program's resource folder, reached by a relative path from
    // the test data, so the names below are checked against the files themselves.
    app_->GetDefineManager()->LoadAll(std::string(KES_TEST_DATA) + "/../../app/resources/defines");
    const struct {
        uint16_t part;
        uint8_t program;
        std::string bank;
        std::string voice;
    } cases[] = {
        {0x0400, 0, "General MIDI", "Acoustic Grand Piano"},
        {0x0500, 32, "General MIDI Drum Kits", "Jazz Kit"},
    };
    // This option decides whether programs are counted from 0 or from 1. The expected labels
    // follow it, so program 0 reads "00:  Acoustic Grand Piano" or "01:  Acoustic Grand Piano",
    // and the test holds under either setting.
    const bool fromOne = rynpart::GeneralItem(209, 0) != 0;
    for (const auto& c : cases) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d:  ", c.program + (fromOne ? 1 : 0));
        const std::string numbered = number + c.voice;
        // Each voice is tried once in bank 0, which the definitions name, and once in bank 5,
        // which they do not. The second must still show the same program name, with the bank
        // number moved to its own row.
        for (const uint16_t bank : {uint16_t(0), uint16_t(5)}) {
            SCOPED_TRACE(c.voice + " in bank " + std::to_string(bank));
            // The voice goes straight into the song's record before the sheet opens, so the
            // Controls page finds it as the part's stored set-up.
            Part(c.part).controllerState.Append(
                SetupEvents({{RYN_MUSIC_VOICE_BANK, bank}, {RYN_MUSIC_VOICE, c.program}}));
            ASSERT_TRUE(Run(c.part, [&](CRynPartSetupSheet& sheet) {
                auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
                ASSERT_NE(controls, nullptr);
                CKepPropGridCtrl& grid = *controls->GetGrid();
                const int bankRow = grid.FindRow(CRynPartSetupPage::kRowBank);
                // Both indexes stay valid through the bank 0 round, because neither the all banks
                // nor the named bank choice brings in a custom bank row that would shift the voice
                // row.
                const int voiceRow = grid.FindRow(CRynPartSetupPage::kRowVoice);
                EXPECT_EQ(*grid.GetRow(bankRow).texts,
                          (std::vector<std::string>{"(all banks)", c.bank, "(custom bank)"}));
                EXPECT_EQ(grid.GetValueText(bankRow), bank == 0 ? "(all banks)" : "(custom bank)");
                EXPECT_EQ(grid.GetValueText(voiceRow), numbered);
                // For the unnamed bank the check ends here. Leaving the step early is allowed,
                // since RunFrom cancels a sheet that is still open.
                if (bank != 0) {
                    EXPECT_EQ(grid.GetValueById(CRynPartSetupPage::kRowCustomBank), 5);
                    return;
                }
                EXPECT_EQ(grid.FindRow(CRynPartSetupPage::kRowCustomBank), KEP_NONE);
                // The named bank lists its 128 programs, the voice among them.
                SetRow(*controls, grid, CRynPartSetupPage::kRowBank, 0);
                EXPECT_EQ(grid.GetValueText(bankRow), c.bank);
                EXPECT_EQ(grid.GetRow(voiceRow).texts->size(), 128u);
                EXPECT_EQ(grid.GetValueText(voiceRow), numbered);
                // Choosing the named bank must not disturb the voice: the program stays the one
                // that was stored, and the bank written to the settings is 0.
                EXPECT_EQ(controls->GetPartSettings().GetWord(RYN_MUSIC_VOICE, 0), c.program);
                EXPECT_EQ(controls->GetPartSettings().GetWord(RYN_MUSIC_VOICE_BANK, 0), 0);
            }));
        }
    }
}

// The grid has a row for each property the settings hold, left out in the limited form and
// locked where the song's protection says; reverb and chorus read in percent.
TEST_F(PartSetupSheetTest, TheGridHasARowForEachPropertyTheSettingsHold)
{
    // These six properties cover every optional row the test knows. The values matter in the
    // second half, where reverb 127 and chorus 0 are read in percent and the bend limit starts at
    // 2.
    const CKepEventState all = SetupEvents({{RYN_MUSIC_REVERB, 127}, {RYN_MUSIC_CHORUS, 0},
        {RYN_MUSIC_SUSTAIN_MODE, 2}, {RYN_MUSIC_CHANGE_MODE, 1}, {RYN_MUSIC_REPEAT_MODE, 0},
        {RYN_MUSIC_BEND_LIMITS, 2}});
    // A property row uses the event type itself as its row id, so the types are converted once to
    // the signed type the grid works with and then serve as row ids throughout the test.
    constexpr int32_t kReverb = int32_t(RYN_MUSIC_REVERB), kChorus = int32_t(RYN_MUSIC_CHORUS),
                      kSustain = int32_t(RYN_MUSIC_SUSTAIN_MODE), kChange = int32_t(RYN_MUSIC_CHANGE_MODE),
                      kRepeat = int32_t(RYN_MUSIC_REPEAT_MODE), kBend = int32_t(RYN_MUSIC_BEND_LIMITS);
    // The rows field gives the ids in the expected order, starting with two rows that are there in
    // every case, followed by the properties held. The locked field lists those of them the user
    // may not change: the change and repeat modes, and those only under protection.
    const struct {
        const char* name;
        CKepEventState settings;
        bool isProtected;
        bool limited;
        std::vector<int32_t> rows;
        std::vector<int32_t> locked;
    } cases[] = {
        {"every property", all, false, false, {1, 3, kReverb, kChorus, kSustain, kChange, kRepeat, kBend}, {}},
        {"protected", all, true, false, {1, 3, kReverb, kChorus, kSustain, kChange, kRepeat, kBend}, {kChange, kRepeat}},
        {"limited", all, false, true, {1, 3, kReverb, kChorus}, {}},
        {"only reverb held", SetupEvents({{RYN_MUSIC_REVERB, 64}}), false, false, {1, 3, kReverb}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RynPartRecord part = Part(0x0400);
        CRynPartSetupPage page;
        page.Attach(&part, c.settings, nullptr, 0x000000, 0xFFFFFF, 0, INT32_MIN, nullptr, false, c.isProtected,
                    c.limited);
        DefinitionSheet sheet;
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
        KepDeliverPosted();
        CKepPropGridCtrl& grid = *page.GetGrid();
        std::vector<int32_t> rows;
        std::vector<int32_t> locked;
        for (int i = 0; i < grid.GetRowCount(); ++i) {
            // The custom bank row depends on the voice's bank and not on the properties under
            // test, so it is left out of the comparison.
            if (grid.GetRowId(i) == CRynPartSetupPage::kRowCustomBank)
                continue;
            rows.push_back(grid.GetRowId(i));
            if (!grid.GetRow(i).enabled)
                locked.push_back(grid.GetRowId(i));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(locked, c.locked);
        // Reset would change rows that are locked or not shown, so it is offered just when the
        // page is neither protected nor limited.
        EXPECT_EQ(page.GetDlgItem(CRynPartSetupPage::kReset)->isEnabled(), !c.isProtected && !c.limited);
    }

    // The second half uses a fresh page with the full set of properties to check how values are
    // shown and how they are written back.
    RynPartRecord part = Part(0x0400);
    CRynPartSetupPage page;
    page.Attach(&part, all, nullptr, 0x000000, 0xFFFFFF, 0, INT32_MIN, nullptr, false, false, false);
    DefinitionSheet sheet;
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    KepDeliverPosted();
    CKepPropGridCtrl& grid = *page.GetGrid();
    const CKepPropRow& reverb = grid.GetRow(grid.FindRow(kReverb));
    // Percent values are scaled from 0..127. The stored 127 shows as 100, and nothing but the
    // scaling back decides what is saved, as the checks at the end show.
    EXPECT_EQ(grid.GetValue(grid.FindRow(kReverb)), 100) << "127 in percent";
    EXPECT_EQ(reverb.maximum, 100);
    EXPECT_EQ(reverb.suffix, "%");
    EXPECT_EQ(reverb.name, "Reverb");
    const CKepPropRow& bend = grid.GetRow(grid.FindRow(kBend));
    EXPECT_EQ(bend.name, "Bend Limit");
    EXPECT_EQ(*bend.values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // The grid keeps its texts in code page 1252, where the plus-minus sign is a single byte. They
    // are converted to UTF-8 before being compared with the literals. The value counts semitones,
    // so 1 reads b2, 7 reads 5 and 12 reads 8.
    std::vector<std::string> degrees;
    for (const std::string& text : *bend.texts)
        degrees.push_back(Cp1252ToUtf8(text));
    EXPECT_EQ(degrees, (std::vector<std::string>{"(±) b2", "(±) 2", "(±) b3", "(±) 3", "(±) 4", "(±) b5", "(±) 5",
                                                 "(±) b6", "(±) 6", "(±) b7", "(±) 7", "(±) 8"}));
    EXPECT_EQ(*grid.GetRow(grid.FindRow(kRepeat)).texts,
              (std::vector<std::string>{"Original", "Reharmonize", "Combined"}));
    SetRow(page, grid, kBend, 7);
    SetRow(page, grid, kChorus, 50);
    const CKepEventState& saved = page.GetPartSettings();
    EXPECT_EQ(saved.GetWord(RYN_MUSIC_REVERB, 0), 127) << "100 percent stores back as 127";
    // 50 percent of 127 is 63.5, which is rounded up to 64. Reverb was not touched in this round,
    // so its 127 must survive being shown as 100 and saved again.
    EXPECT_EQ(saved.GetWord(RYN_MUSIC_CHORUS, 0), 64);
    EXPECT_EQ(saved.GetWord(RYN_MUSIC_BEND_LIMITS, 0), 7);
    ASSERT_NE(saved.Find(RYN_MUSIC_BEND_LIMITS), nullptr);
    EXPECT_EQ(saved.Find(RYN_MUSIC_BEND_LIMITS)->GetWord(1), 0);
}

TEST_F(PartSetupSheetTest, ProtectionAndThePageOnlyFormShapeTheControlsPage)
{
    // The two sets restate the rule in terms of event types: protection locks the first set where
    // the rows stand, while the page-only form leaves the second set out altogether.
    const std::set<uint32_t> protectedRows = {RYN_MUSIC_CHANGE_MODE, RYN_MUSIC_REPEAT_MODE};
    const std::set<uint32_t> limitedRows = {RYN_MUSIC_SUSTAIN_MODE, RYN_MUSIC_CHANGE_MODE, RYN_MUSIC_REPEAT_MODE,
                                            RYN_MUSIC_BEND_LIMITS};
    const struct {
        const char* name;
        bool isProtected;
        uint32_t sheetFlags;
    } cases[] = {
        {"protected song", true, 0},
        {"page only", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t& flags = Song().GetSongSettings().protectionFlags;
        // Just the one protection bit is set or cleared, so the song's other protection flags stay
        // as the fixture has them.
        flags = c.isProtected ? flags | RYN_PROTECT_PREVENT_EDITING : flags & ~RYN_PROTECT_PREVENT_EDITING;
        std::vector<int> pages;
        // The sheet is opened through the song and not by the menu command, because the flag for
        // the page-only form has to be passed in.
        ASSERT_TRUE(RunFrom([&] { Song().SetupPart(0x0400, 0, KEP_NONE, c.sheetFlags); },
            [&](CRynPartSetupSheet& sheet) {
                for (int i = 0; i < sheet.GetPageCount(); ++i)
                    pages.push_back(sheet.GetPage(i)->GetDialogId());
                auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
                ASSERT_NE(controls, nullptr);
                EXPECT_TRUE(controls->GetLevel()->isEnabled()) << "level and pan stay editable";
                EXPECT_TRUE(controls->GetPan()->isEnabled());
                EXPECT_FALSE(controls->GetDlgItem(CRynPartSetupPage::kReset)->isEnabled());
                const CKepPropGridCtrl& grid = *controls->GetGrid();
                int locked = 0;
                for (int i = 0; i < grid.GetRowCount(); ++i) {
                    const CKepPropRow& row = grid.GetRow(i);
                    // Property rows have their event type as id, so the id can be looked up in the
                    // sets directly. Rows whose id is in neither set must be present and enabled.
                    const auto type = static_cast<uint32_t>(row.id);
                    if (c.sheetFlags != 0) {
                        EXPECT_FALSE(limitedRows.contains(type)) << row.name << " is left out of the short form";
                    }
                    const bool lockedRow = c.isProtected && protectedRows.contains(type);
                    locked += lockedRow ? 1 : 0;
                    EXPECT_EQ(row.enabled, !lockedRow) << row.name;
                }
                // The loop above would also pass if the part had no protected row at all. The
                // count makes sure that at least one locked row was really seen.
                if (c.isProtected) {
                    EXPECT_GT(locked, 0) << "the fixture's melody part has a protected row";
                }
            }));
        // With flag 1 the sheet holds the Controls page alone. Protection by itself removes no
        // page, so the note range page is still there.
        EXPECT_EQ(pages, (c.sheetFlags != 0 ? std::vector<int>{8460} : std::vector<int>{8460, 8467}));
    }
    // Clears the bit again, so the song leaves the test without the protection that the first case
    // set.
    Song().GetSongSettings().protectionFlags &= ~RYN_PROTECT_PREVENT_EDITING;
}

// The pan knob is drawn in the part's colours, like the level slider beside it.
TEST_F(PartSetupSheetTest, ThePanKnobTakesThePartsColours)
{
    // The knob is compared with the slider and not with fixed colours, so the test holds for
    // whatever colours the part has.
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(controls->GetPan()->GetMarkerColor(), controls->GetLevel()->GetThumbColor());
        EXPECT_EQ(controls->GetPan()->GetBackgroundColor(), controls->GetLevel()->GetBackgroundColor());
    }));
}

// Tab past the grid's last row leaves for the next control of the page, Shift+Tab from its
// first row for the previous one, round the page's own controls as the form orders them.
TEST_F(PartSetupSheetTest, TabAndShiftTabLeaveTheGridForTheNeighbouringControls)
{
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
        ASSERT_NE(controls, nullptr);
        CKepPropGridCtrl& grid = *controls->GetGrid();
        const struct {
            const char* name;
            int row;
            Qt::KeyboardModifiers modifiers;
            QWidget* expected;
        } cases[] = {
            {"Tab from the last row", grid.GetRowCount() - 1, Qt::NoModifier,
             controls->GetDlgItem(CRynPartSetupPage::kTestVoice)},
            // Level and pan take no focus: back past them round to the last button.
            {"Shift+Tab from the first row", 0, Qt::ShiftModifier, controls->GetDlgItem(CRynPartSetupPage::kReset)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            grid.setFocus();
            grid.SelectRow(c.row);
            KepDeliverPosted();
            // A row is edited either through the drop control or through the text editor,
            // depending on its kind. The key has to go to the one that is showing, because that is
            // the widget that would have the focus.
            QWidget* editor = grid.DropControl()->isVisible() ? static_cast<QWidget*>(grid.DropControl())
                                                              : static_cast<QWidget*>(grid.Editor());
            // Qt reports Shift+Tab as the separate key Backtab with the Shift modifier still set,
            // so both are passed for the backward case.
            QTest::keyClick(editor, c.modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, c.modifiers);
            KepDeliverPosted();
            // The sheet's own focus: the offscreen platform may keep another window active.
            EXPECT_EQ(sheet.focusWidget(), c.expected) << "focus on " << KepControlId(sheet.focusWidget());
        }
    }));
}

// On the Layout page of a lyric part, Tab and Shift+Tab past the grid's ends go round the page's
// own controls: Reset is the only other one, either way.
TEST_F(PartSetupSheetTest, TabOutOfTheLyricLayoutGridStaysOnThePage)
{
    ASSERT_TRUE(Run(0x0600, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynLyricRangePage>(sheet, 8490);
        ASSERT_NE(page, nullptr);
        CKepPropGridCtrl& grid = *page->GetGrid();
        // Both directions expect the same widget: with the grid and one button on the page, going
        // forward past the end and back past the start meet at Reset.
        QWidget* reset = page->GetDlgItem(CRynLyricRangePage::kReset);
        const struct {
            const char* name;
            int row;
            bool back;
        } cases[] = {
            {"Tab from the last row", grid.GetRowCount() - 1, false},
            {"Shift+Tab from the first row", 1, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            grid.setFocus();
            grid.SelectRow(c.row);
            KepDeliverPosted();
            QWidget* editor = grid.DropControl()->isVisible() ? static_cast<QWidget*>(grid.DropControl())
                                                              : static_cast<QWidget*>(grid.Editor());
            QTest::keyClick(editor, c.back ? Qt::Key_Backtab : Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
            KepDeliverPosted();
            EXPECT_EQ(sheet.focusWidget(), reset) << "focus on " << KepControlId(sheet.focusWidget());
        }
    }));
}

// The level text stands at (12, 84) to (48, 95) dialog units: inside the Level frame, below the
// slider, painted on the part's background.
TEST_F(PartSetupSheetTest, TheLevelTextStandsBelowTheSliderInsideTheLevelFrame)
{
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
        ASSERT_NE(controls, nullptr);
        const QRect text = controls->LevelRect();
        const KepSize base = KepGetDialogBaseUnits();
        // A dialog unit is a quarter of the base width and an eighth of the base height. QRect's
        // right and bottom name the last pixel inside, so 1 is added to get the edge. At a base of
        // 8 x 16, a left of 24 pixels gives 24 * 4 / 8 = 12 and a top of 168 gives 168 * 8 / 16 =
        // 84.
        const std::array<int, 4> units = {text.left() * 4 / base.cx, text.top() * 8 / base.cy,
                                          (text.right() + 1) * 4 / base.cx, (text.bottom() + 1) * 8 / base.cy};
        EXPECT_EQ(units, (std::array<int, 4>{12, 84, 48, 95}))
            << "left, top, right and bottom edges in dialog units at base " << base.cx << "x" << base.cy;
        const QGroupBox* frame = nullptr;
        // The group box is found by its title, blanks included, so a changed title shows up as a
        // missing frame and not as a wrong position.
        for (const QGroupBox* box : controls->findChildren<QGroupBox*>())
            if (box->title() == " Level ")
                frame = box;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->geometry().contains(text)) << "inside the Level frame";
        EXPECT_FALSE(controls->GetLevel()->geometry().intersects(text)) << "clear of the slider";
        const QImage image = controls->grab().toImage();
        const KepColor back = controls->GetLevel()->GetBackgroundColor();
        // The frame's own shading lies lightly over the rectangle.
        const QColor shown = image.pixelColor(text.topLeft());
        // The colour value holds red in its lowest byte, then green, then blue. The allowance of 8
        // per channel leaves room for the frame's shading and still tells the part's colour from a
        // different one.
        EXPECT_NEAR(shown.red(), int(back & 0xFF), 8);
        EXPECT_NEAR(shown.green(), int((back >> 8) & 0xFF), 8);
        EXPECT_NEAR(shown.blue(), int((back >> 16) & 0xFF), 8);
    }));
}

// The bass pitches are numbered as the options say, and the sample chord sits in an edit frame.
TEST_F(PartSetupSheetTest, TheInversionsPageNumbersOctavesAsSetAndFramesTheSample)
{
    // The option is set before the sheet opens, so the page builds its bass list with it.
    app_->GetMusicConfig()->GetGeneralSettings()->SetItem(212, 1);
    ASSERT_TRUE(Run(0x0100, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynChordRangePage>(sheet, 8476);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetBassTexts().size(), 73u);
        // The list runs downwards from pitch 84, so middle C, pitch 60, stands at index 84 - 60 =
        // 24. Counted from zero its octave is 60 / 12 = 5, and the option takes one off to give
        // C4.
        EXPECT_EQ(page->GetBassTexts()[84 - 60], "C4") << "middle C one octave lower";
        const QImage image = page->grab().toImage();
        // The control's position is mapped to the page, because the picture was grabbed from the
        // page. The pixels just outside its left and bottom edges must then differ from the plain
        // face colour, which shows that a frame is drawn there.
        const QRect sample(page->GetSampleControl()->mapTo(page, QPoint(0, 0)), page->GetSampleControl()->size());
        const QColor face = page->palette().color(QPalette::Window);
        EXPECT_NE(image.pixelColor(sample.left() - 1, sample.center().y()), face);
        EXPECT_NE(image.pixelColor(sample.center().x(), sample.bottom() + 1), face);
    }));
}

// The Chords Used tab shows all of every button it keeps: none is cut off at the page's edge.
TEST_F(PartSetupSheetTest, TheChordsUsedPageShowsEachOfItsButtonsWhole)
{
    ASSERT_TRUE(Run(0x0100, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynFormulaPage>(sheet, 8448);
        ASSERT_NE(page, nullptr);
        for (const int id : {CRynFormulaPage::kEdit, CRynFormulaPage::kPlay, CRynFormulaPage::kReset}) {
            const QWidget* button = page->GetDlgItem(id);
            ASSERT_NE(button, nullptr) << id;
            ASSERT_TRUE(button->isVisible()) << id;
            // The visible region is what remains of a widget after clipping by its parents. It
            // equals the full rectangle only if no edge is cut off; visibility is asserted first,
            // since a hidden button has no such region.
            EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << id;
        }
    }));
}

// The rows offer the part's voicing in its own terms: voice counts from the fewest the linked
// part needs, intervals as degrees, continuity as one of four levels, written back as its
// threshold; the value the page does not show is carried through.
TEST_F(PartSetupSheetTest, TheInversionsRowsShowTheVoicingAndWriteItBack)
{
    CRynSegmentEvent stored;
    // The range is written into the part before the sheet opens. The checks below meet its values
    // again: 3 as the voice count, 50 as the continuity and 7 as the word the page carries through
    // without showing it.
    Part(0x0100).rangeSetting = *stored.MakeChordRange(3, 48, 4, 50, 7);
    ASSERT_TRUE(Run(0x0100, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynChordRangePage>(sheet, 8476);
        ASSERT_NE(page, nullptr);
        CKepPropGridCtrl& grid = *page->GetGrid();
        const auto texts = [&grid](int32_t rowId) {
            std::string joined;
            for (const std::string& text : *grid.GetRow(grid.FindRow(rowId)).texts)
                joined += text + "|";
            return joined;
        };
        EXPECT_EQ(grid.GetRow(grid.FindRow(CRynChordRangePage::kRowVoices)).name, "Chord Tones");
        EXPECT_EQ(texts(CRynChordRangePage::kRowInterval), "2|b3|3|4|b5|5|b6|6|b7|");
        EXPECT_EQ(texts(CRynChordRangePage::kRowContinuity), "(none)|Low|Medium|High|");
        const std::vector<int32_t>& voices = *grid.GetRow(grid.FindRow(CRynChordRangePage::kRowVoices)).values;
        ASSERT_FALSE(voices.empty());
        // The list of voice counts starts at the fewest that the linked part needs and ends at 8,
        // so a count that is too small cannot be chosen.
        EXPECT_EQ(voices.front(), page->GetMinimumVoices());
        EXPECT_EQ(voices.back(), 8);
        EXPECT_EQ(grid.GetValue(grid.FindRow(CRynChordRangePage::kRowContinuity)), 2) << "50 percent is Medium";
        CKepEventKernel written;
        page->GetRangeSetting(written);
        EXPECT_EQ(written.GetDword(0), uint32_t(std::max(3, page->GetMinimumVoices()))) << "raised to what is played";
        // The page keeps one of four levels and writes that level's own number. The stored 50 was
        // read as Medium and comes back as 66, even though the user changed nothing; Low gives 33
        // further down and High gives 100.
        EXPECT_EQ(written.GetDword(3), 66u);
        EXPECT_EQ(written.GetWord(4), 7);
        SetRow(*page, grid, CRynChordRangePage::kRowContinuity, 1);
        page->GetRangeSetting(written);
        EXPECT_EQ(written.GetDword(3), 33u);
        sheet.PressButton(IDCANCEL);
    }));
}

// The note range lists number octaves as set and show in the part's colours, like its range text.
TEST_F(PartSetupSheetTest, TheNoteRangeListsNumberOctavesAsSetAndTakeThePartsColours)
{
    app_->GetMusicConfig()->GetGeneralSettings()->SetItem(212, 1);
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* controls = ShowPage<CRynPartSetupPage>(sheet, 8460);
        ASSERT_NE(controls, nullptr);
        const KepColor back = controls->GetLevel()->GetBackgroundColor();
        // The slider's background serves as the reference for the part's colour and is taken apart
        // into red, green and blue from the low byte up. It is read on the Controls page before
        // the range page is brought to the front.
        const QColor ground(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
        auto* page = ShowPage<CRynMelodyRangePage>(sheet, 8467);
        ASSERT_NE(page, nullptr);
        auto* top = qobject_cast<QComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kTop));
        ASSERT_NE(top, nullptr);
        // The top list starts at the highest pitch. Pitch 127 is G in octave 127 / 12 = 10, and
        // the option lowers that to 9.
        ASSERT_EQ(top->itemData(0).toInt(), 127);
        EXPECT_EQ(top->itemText(0).toStdString(), " G9") << "pitch 127 one octave lower";
        for (int id : {CRynMelodyRangePage::kTop, CRynMelodyRangePage::kBottom, CRynMelodyRangePage::kRangeText}) {
            SCOPED_TRACE(id);
            const QPalette colours = KepGetDlgItem(page, id)->palette();
            // Both palette roles are checked, because a list paints its field with Base and a
            // plain text uses Window, and the same loop covers both kinds of control.
            EXPECT_EQ(colours.color(QPalette::Active, QPalette::Base), ground);
            EXPECT_EQ(colours.color(QPalette::Active, QPalette::Window), ground);
        }
    }));
}

// The pitch lists are the program's combo boxes: chosen with the keyboard, they move the range.
TEST_F(PartSetupSheetTest, ThePitchListsAreTheProgramsComboBoxesAndAnswerKeys)
{
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynMelodyRangePage>(sheet, 8467);
        ASSERT_NE(page, nullptr);
        auto* bottom = dynamic_cast<CKepComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kBottom));
        auto* top = dynamic_cast<CKepComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kTop));
        ASSERT_NE(bottom, nullptr);
        ASSERT_NE(top, nullptr);
        // Sets a known range of 48 to 84 before any key is pressed, so each key has to move one
        // end by exactly one semitone.
        ChooseItem(top, top->findData(84));
        ChooseItem(bottom, bottom->findData(48));
        bottom->setFocus();
        QTest::keyClick(bottom, Qt::Key_Down);
        KepDeliverPosted();
        CKepEventKernel range;
        page->GetRangeSetting(range);
        EXPECT_EQ(range.GetByte(0), 47) << "Down steps to the next lower pitch";
        EXPECT_EQ(range.GetByte(1), 84);
        // From 47 to 84 is 37 semitones, which is three octaves of 12 and one semitone over,
        // written as 3+1/12.
        EXPECT_EQ(KepGetDlgItem(page, CRynMelodyRangePage::kRangeText)->property("text").toString(), "3+1/12 Octaves");
        QTest::keyClick(top, Qt::Key_Up);
        KepDeliverPosted();
        page->GetRangeSetting(range);
        EXPECT_EQ(range.GetByte(1), 85) << "Up steps the top to the next higher pitch";
    }));
}

// Raise and Lower Pitch move an end to the next C or F (bottom) or E or B (top), and stop at
// the end of the span the used pitches leave it, where a further click changes nothing.
TEST_F(PartSetupSheetTest, RaiseAndLowerStepAnEndToTheNextNoteGroupBoundary)
{
    ASSERT_TRUE(Run(0x0400, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynMelodyRangePage>(sheet, 8467);
        ASSERT_NE(page, nullptr);
        auto* bottom = qobject_cast<QComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kBottom));
        auto* top = qobject_cast<QComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kTop));
        ASSERT_NE(bottom, nullptr);
        ASSERT_NE(top, nullptr);
        // The steps below rely on this fact about the fixture: the bottom may not rise above the
        // lowest pitch used, so 60 is where raising it has to stop.
        ASSERT_EQ(bottom->itemData(0).toInt(), 60) << "the fixture's melody plays from middle C up";
        ASSERT_GE(top->findData(101), 0);
        ChooseItem(top, top->findData(101));
        ChooseItem(bottom, bottom->findData(52));
        // A real mouse click is used and the button must be enabled for it, even in the steps
        // where the end can go no further. There the click is expected to leave the range as it
        // is.
        const auto click = [page](int id) {
            QWidget* button = KepGetDlgItem(page, id);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled()) << id;
            QTest::mouseClick(button, Qt::LeftButton);
            KepDeliverPosted();
        };
        // The steps build on one another, each starting from the range the last one left, so their
        // order matters. C and F are 0 and 5 within an octave, E and B are 4 and 11: the bottom
        // goes 52, 53, 60 and the top 101, 107, 112, 119, 124. The next B would be 131, so the
        // last step ends at 127.
        const struct {
            const char* name;
            int button;
            int bottom;
            int top;
        } steps[] = {
            {"bottom E up to F", CRynMelodyRangePage::kRaiseBottom, 53, 101},
            {"bottom F up to C, the lowest pitch used", CRynMelodyRangePage::kRaiseBottom, 60, 101},
            {"bottom at the lowest pitch used stays", CRynMelodyRangePage::kRaiseBottom, 60, 101},
            {"bottom C down to F", CRynMelodyRangePage::kLowerBottom, 53, 101},
            {"top F up to B", CRynMelodyRangePage::kRaiseTop, 53, 107},
            {"top B up to E", CRynMelodyRangePage::kRaiseTop, 53, 112},
            {"top E down to B", CRynMelodyRangePage::kLowerTop, 53, 107},
            {"top B up to E", CRynMelodyRangePage::kRaiseTop, 53, 112},
            {"top E up to B", CRynMelodyRangePage::kRaiseTop, 53, 119},
            {"top B up to E", CRynMelodyRangePage::kRaiseTop, 53, 124},
            {"top stops at 127", CRynMelodyRangePage::kRaiseTop, 53, 127},
            {"top at 127 stays", CRynMelodyRangePage::kRaiseTop, 53, 127},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            click(step.button);
            EXPECT_EQ(page->GetBottom(), step.bottom);
            EXPECT_EQ(page->GetTop(), step.top);
            // The page's own values and the two lists are checked separately, so a step that moves
            // the range without updating the list is noticed.
            EXPECT_EQ(bottom->currentData().toInt(), step.bottom) << "the list shows the stepped pitch";
            EXPECT_EQ(top->currentData().toInt(), step.top);
        }
    }));
}

// The note range holds MIDI pitches only: a stored end past them opens as the highest pitch,
// and an end whose list has no choice is a misuse the page reports.
TEST_F(PartSetupSheetTest, TheNoteRangeHoldsOnlyMidiPitches)
{
    CRynSegmentEvent event;
    Part(0x0400).rangeSetting = *event.MakeNoteRange(200, 220);
    // The capture is in place before the sheet opens, so an assertion raised while the page reads
    // the stored 200 and 220 would be recorded too.
    AssertCapture checks;
    ASSERT_TRUE(Run(0x0400, [&checks](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynMelodyRangePage>(sheet, 8467);
        ASSERT_NE(page, nullptr);
        // The text after the check is built just when the check fails, and then the list holds at
        // least one entry for front to return.
        EXPECT_TRUE(checks.Empty()) << checks.Faults().front();
        // Both stored ends lie beyond the MIDI range. The bottom comes down to 60, since it may
        // not lie above the lowest pitch used, and the top comes down to 127.
        EXPECT_EQ(page->GetBottom(), 60) << "the lowest pitch used";
        EXPECT_EQ(page->GetTop(), 127);
        auto* bottom = qobject_cast<QComboBox*>(KepGetDlgItem(page, CRynMelodyRangePage::kBottom));
        ASSERT_NE(bottom, nullptr);
        bottom->setCurrentIndex(-1);
        // With index -1 the box has no item data to offer. The notification makes the page read it
        // anyway, which it must report once and then fall back to a valid range.
        Notify(*page, CRynMelodyRangePage::kBottom, CBN_SELCHANGE);
        ASSERT_EQ(checks.Count(), 1u) << checks.Faults().back();
        // rfind with position 0 matches at the very start or not at all, so this tests for the
        // prefix and ignores whatever follows it.
        EXPECT_EQ(checks.Faults().front().rfind("A337@", 0), 0u) << checks.Faults().front();
        EXPECT_EQ(page->GetBottom(), 60) << "the range is fitted again";
    }));
}

// The lyric layout's preview writes in the face the track's lyrics are shown in.
TEST_F(PartSetupSheetTest, TheLyricPreviewWritesInTheTracksDisplayFont)
{
    CKepDisplaySettings& display = *app_->GetMusicConfig()->GetDisplaySettings();
    // The ids are collected first and the elements changed in a second loop, so the map is not
    // walked while its elements are being edited. Every element gets the face, so the test need
    // not know which one the lyrics use.
    std::vector<uint16_t> ids;
    for (const auto& [id, element] : display.Elements())
        ids.push_back(id);
    for (const uint16_t id : ids) {
        display.GetElement(id)->SetFace("Kestrova Test Face");
        display.GetElement(id)->SetBold(true);
        display.GetElement(id)->SetItalic(true);
    }
    QFont font;
    ASSERT_TRUE(Run(0x0600, [&](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynLyricRangePage>(sheet, 8490);
        ASSERT_NE(page, nullptr);
        // The font is copied out, because the page is gone once Run has returned.
        font = page->GetPreviewFont();
    }));
    EXPECT_EQ(font.family().toStdString(), "Kestrova Test Face");
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
}

// Eight digits in a box a third of the preview wide are written narrower, not smaller: the
// font keeps three quarters of the box's height.
TEST_F(PartSetupSheetTest, TheLyricPreviewCompressesItsTextToTheBox)
{
    ASSERT_TRUE(Run(0x0600, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynLyricRangePage>(sheet, 8490);
        ASSERT_NE(page, nullptr);
        // Twelve characters a quarter make the box narrow, while the preview still writes eight
        // digits. That is the case where the text has to be compressed to fit.
        SetRow(*page, *page->GetGrid(), CRynLyricRangePage::kRowWidth, 12);
        const QRect box = page->GetBoxRect();
        ASSERT_EQ(page->GetPreviewText(), "12345678");
        // The font is fitted against a separate image through a device context of its own, so the
        // result can be measured without painting the page. The image is declared before the
        // painter and so outlives it.
        QImage image(page->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        KepPainterDC dc(painter);
        const KepLogFont font = page->FitPreviewFont(dc);
        // The height follows from the box alone: a box 40 pixels high gives 40 * 3 / 4 = 30. A
        // width other than 0 means that the letters are narrowed, and the measured text must leave
        // 2 pixels of the box free.
        EXPECT_EQ(font.height, box.height() * 3 / 4);
        EXPECT_GT(font.width, 0) << "compressed";
        EXPECT_LE(dc.GetTextExtent("12345678").cx, box.width() - 2);
    }));
}

// The preview's lyric box ends on the bar line where its characters end: two or four
// characters a quarter fill both quarters, eight fill the first; the shortest duration of a
// quarter widens a box of twelve a quarter to the first quarter and two pixels, so that it
// ends one pixel past the line between the quarters.
TEST_F(PartSetupSheetTest, TheLyricPreviewBoxEndsOnItsBarLine)
{
    ASSERT_TRUE(Run(0x0600, [](CRynPartSetupSheet& sheet) {
        auto* page = ShowPage<CRynLyricRangePage>(sheet, 8490);
        ASSERT_NE(page, nullptr);
        // The duration packs two numbers into one value, with 1 in the high word. A low word of 1
        // is the quarter itself, which widens the box in the last case; with 24 the duration is
        // short enough for the characters alone to set its end.
        const struct {
            int32_t width;
            int32_t duration;
            int line; // bar line the box ends on: 1 between the quarters, 2 after the second
            int beyond;
        } cases[] = {{2, 1 << 16 | 24, 2, 0}, {4, 1 << 16 | 24, 2, 0}, {8, 1 << 16 | 24, 1, 0}, {12, 1 << 16 | 1, 1, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width);
            // The rounds share one page, so both rows are set each time and nothing is left over
            // from the round before. The picture and the box are read after both changes.
            SetRow(*page, *page->GetGrid(), CRynLyricRangePage::kRowDuration, c.duration);
            SetRow(*page, *page->GetGrid(), CRynLyricRangePage::kRowWidth, c.width);
            const QImage picture = page->grab().toImage();
            const QRect box = page->GetBoxRect();
            // The limit of 100 separates the dark bar lines from the lighter grey ticks that stand
            // in the same row of pixels.
            const auto dark = [&picture](int x, int y) { return qGray(picture.pixel(x, y)) < 100; };
            // The bar lines cross the row just above the box; the ticks between them are grey.
            std::vector<int> lines;
            // The search starts 3 pixels left of the box, so the line at its left edge is found as
            // number 0. Number 1 is then the line between the quarters and number 2 the one after
            // the second.
            for (int x = box.left() - 3; x < picture.width() && lines.size() < 3; ++x)
                if (dark(x, box.top() - 1))
                    lines.push_back(x);
            ASSERT_EQ(lines.size(), 3u);
            // The box's frame: its top edge, in the frame colour, ends at its right side.
            const QRgb frameColour = picture.pixel(box.left(), box.top());
            // Starts to the right of the last bar line and walks left until it meets the frame's
            // colour, which gives the last pixel of the box's top edge. If the colour is not met,
            // the walk ends at the box's left side and the comparison fails.
            int frame = lines[2] + 8;
            while (frame > box.left() && picture.pixel(frame, box.top()) != frameColour)
                --frame;
            EXPECT_EQ(frame, lines[size_t(c.line)] + c.beyond);
        }
        sheet.PressButton(IDCANCEL);
    }));
}

TEST_F(PartSetupSheetTest, TheSampleChordIsChosenFromEveryRootAndTypeAndShownVoiced)
{
    ASSERT_TRUE(Run(0x0100, [](CRynPartSetupSheet& sheet) {
        auto* inversionsPage = ShowPage<CRynChordRangePage>(sheet, 8476);
        ASSERT_NE(inversionsPage, nullptr);
        auto& page = *inversionsPage;
        // The sample in use is kept so that the test can show three things: the list opens on it,
        // the chosen cell is a different one, and the choice really replaces it.
        const uint32_t first = page.GetSample();
        // The list is opened by the same notification the drop control sends, after which the
        // holder gives access to the grid of chords inside it.
        Notify(page, CRynChordRangePage::kSample, KEP_DC_DROPDOWN);
        CKepDropHolder& holder = *page.GetChordList();
        ASSERT_TRUE(holder.IsOpen());
        auto* chooser = dynamic_cast<CRynMatrixCtrl*>(holder.GetList());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->GetSelectedPattern(), first) << "the list opens on the sample";
        EXPECT_GE(chooser->GetRowCount(), 2);
        // Another root and another type than the sample's.
        const RynMatrixCell cell{chooser->GetChosenCell().column % 12 + 1, chooser->GetChosenCell().row % 2 + 1};
        // The cell lies one column on, wrapping from 12 to 1, and in row 1 or 2, whichever the
        // sample is not in. From column 12 and row 1 it is column 1 and row 2, so the pattern
        // differs in both root and type.
        const uint32_t chosen = chooser->CellToPattern(cell);
        ASSERT_NE(chosen, first);
        chooser->SelectCell(cell, true, false);
        KepDeliverPosted();
        EXPECT_EQ(page.GetSample(), chosen);
        EXPECT_EQ(StaffPitches(*page.GetStaff()), page.GetVoicedSample());
        // The voicing may put the root in any octave, so the pitches are reduced to their place
        // within an octave before the root is looked for.
        std::set<int> classes;
        for (const int pitch : page.GetVoicedSample())
            classes.insert(pitch % 12);
        // The low four bits of the pattern hold the root counted from 1. Taking 1 away gives the
        // pitch class, so 1 becomes 0, which is C.
        EXPECT_TRUE(classes.count(int((chosen & 0x0F) - 1) % 12) != 0) << "the chosen root sounds";
        EXPECT_FALSE(page.GetSampleControl()->GetText().empty());
        // A value without intervals is ignored.
        KepSendMessage(&page, WM_COMMAND, MakeWParam(CRynChordRangePage::kSample, KEP_DH_SECOND), 0);
        // The second notification came without a chord value, so the sample must still be the one
        // chosen above.
        EXPECT_EQ(page.GetSample(), chosen);
        sheet.PressButton(IDCANCEL);
    }));
}

TEST_F(PartSetupSheetTest, TheMixersChordsSetupIsOneUndoStepToo)
{
    // The count and the copy are taken before the mixer opens the sheet, so this route is held to
    // the same terms as Track Setup: one step more, and one undo to get the old range back.
    const RynPartRecord before = Part(0x0100);
    const int steps = Song().GetUndoManager().GetCount(true);
    CRynMixerPanel& panel = *View().GetMixerPanel();
    ASSERT_TRUE(RunFrom(
        [&panel] {
            // The click is sent to the panel, and work it may have posted is delivered in the next
            // line. The sheet's modal loop runs within these two calls, so the step has finished
            // when they return.
            KepSendMessage(&panel, WM_COMMAND, MakeWParam(CRynMixerPanel::kChordsSetupId, BN_CLICKED), 0);
            KepDeliverPosted();
        },
        [](CRynPartSetupSheet& sheet) {
            // The mixer button names no part itself, so the sheet is asked whether it was opened
            // for the chord part.
            EXPECT_EQ(sheet.GetPartId(), 0x0100);
            auto* inversionsPage = ShowPage<CRynChordRangePage>(sheet, 8476);
            ASSERT_NE(inversionsPage, nullptr);
            SetRow(*inversionsPage, *inversionsPage->GetGrid(), CRynChordRangePage::kRowContinuity, 1);
            sheet.PressButton(IDOK);
        }));
    // Index 1 in the continuity row is Low, stored as 33.
    EXPECT_EQ(Part(0x0100).rangeSetting.GetDword(3), 33u);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1);
    EXPECT_TRUE(Command(kPartUndo));
    EXPECT_EQ(Text(Part(0x0100).rangeSetting), Text(before.rangeSetting));
}

// A chord part has no Controls page: its range page still hears the part's own voice and
// controllers when it asks the sheet for the part's set-up, so its samples sound as the part.
TEST_F(PartSetupSheetTest, ARangePageWithoutAControlsPageGetsThePartsStoredSetup)
{
    // The chord part is given the melody's voice and controllers, so there are events of its own
    // to be found. Their text is kept before the sheet opens as the expected answer.
    Part(0x0100).controllerState.Copy(Part(0x0400).controllerState);
    const std::string stored = Text(Part(0x0100).controllerState);
    ASSERT_FALSE(stored.empty()) << "the chord part sounds with a voice of its own";
    ASSERT_TRUE(Run(0x0100, [&](CRynPartSetupSheet& sheet) {
        ASSERT_NE(ShowPage<CRynChordRangePage>(sheet, 8476), nullptr);
        CKepEventState asked(false);
        // This is the question a range page puts to its sheet, with the address of the state to
        // fill in lParam. With no Controls page to answer from, the sheet has to fall back on what
        // the part has stored.
        KepSendMessage(&sheet, KEP_PAGE_ASK_SHEET, kRynAskSetupEvents, reinterpret_cast<LPARAM>(&asked));
        EXPECT_EQ(Text(asked), stored);
    }));
}

TEST_F(PartSetupSheetTest, MovingDrumsKeepsTheTopRunOfSelectedDrumsInPlace)
{
    std::vector<int> moved;
    std::vector<int> shown;
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* include = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kInclude));
        // The test selects items 0, 1 and 3, so the kit needs at least four drums.
        ASSERT_GE(include->count(), 4);
        for (int i = 0; i < include->count(); ++i)
            shown.push_back(include->item(i)->data(Qt::UserRole).toInt());
        // Items 0 and 1 already stand at the top and have nowhere to go. Item 3 has the unselected
        // item 2 above it and can change places with it.
        for (int i : {0, 1, 3})
            include->item(i)->setSelected(true);
        Notify(*kitPage, CRynDrumRangePage::kMoveUp, BN_CLICKED);
        // The result is read from the kit and not from the list, so it comes in stored order, the
        // reverse of what the list shows.
        for (int pitch : kitPage->GetKit().GetPitches())
            moved.push_back(pitch);
        // The picture buttons say what they do in their tooltips.
        for (int id : {CRynDrumRangePage::kMoveUp, CRynDrumRangePage::kAdd, CRynDrumRangePage::kRemove}) {
            auto* button = dynamic_cast<CKepButton*>(KepGetDlgItem(kitPage, id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_FALSE(button->toolTip().isEmpty()) << id;
            // The button's text is kept in code page 1252 and the tooltip is a Qt string, so the
            // two are compared as UTF-8.
            EXPECT_EQ(button->toolTip().toStdString(), Cp1252ToUtf8(button->GetText())) << id;
        }
    }));
    // The list shows the kit from its last row up: only the fourth item moves, one place up.
    std::swap(shown[2], shown[3]);
    // The expectation is the list as shown before with its third and fourth items swapped, read
    // from the end. A list of a, b, c, d thus gives a kit of c, d, b, a.
    EXPECT_EQ(moved, std::vector<int>(shown.rbegin(), shown.rend()));
}

// Space on Add Selected Drums greys it (nothing is left chosen among the excluded drums): the
// focus goes on to Remove Selected Drums, which holds the drums just added, and back again, never
// to Show All Drums or Preset Kits..., where the next Space would do something else.
TEST_F(PartSetupSheetTest, AddAndRemoveHandTheFocusToEachOtherWhenTheyGrey)
{
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* exclude = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kExclude));
        QWidget* add = kitPage->GetDlgItem(CRynDrumRangePage::kAdd);
        QWidget* remove = kitPage->GetDlgItem(CRynDrumRangePage::kRemove);
        SelectPitch(exclude, 39);
        KepDeliverPosted();
        // Add is enabled by the selection in the exclude list. This is asserted because a disabled
        // button could not take the focus in the next line.
        ASSERT_TRUE(add->isEnabled());
        add->setFocus();
        const struct {
            const char* name;
            QWidget* pressed;
            QWidget* expected;
        } steps[] = {{"Add", add, remove}, {"Remove", remove, add}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            ASSERT_EQ(sheet.focusWidget(), step.pressed);
            QTest::keyClick(step.pressed, Qt::Key_Space);
            KepDeliverPosted();
            // The pressed button has nothing left to work on and must be disabled. A disabled
            // button cannot keep the focus, which is why the page has to pass it on.
            EXPECT_FALSE(step.pressed->isEnabled());
            EXPECT_EQ(sheet.focusWidget(), step.expected) << "focus on " << KepControlId(sheet.focusWidget());
        }
        EXPECT_LT(kitPage->GetKit().GetRow(39), 0) << "the drum added and removed again is out of the kit";
    }));
}

// Resetting the kit refills both lists; the drums the user had selected stay selected.
TEST_F(PartSetupSheetTest, ResettingTheKitKeepsTheSelectedDrumsSelected)
{
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* include = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kInclude));
        // Takes the first drum marked with " *", the sign of a drum the part plays. Such a drum
        // cannot drop out of the kit on a reset, so its selection can be looked for afterwards.
        int used = -1;
        for (int i = 0; i < include->count() && used < 0; ++i)
            if (include->item(i)->text().startsWith(QStringLiteral(" *")))
                used = include->item(i)->data(Qt::UserRole).toInt();
        ASSERT_GE(used, 0) << "the fixture's drum part plays drums";
        SelectPitch(include, used);
        Notify(*kitPage, CRynDrumRangePage::kReset, BN_CLICKED);
        std::vector<int> selected;
        for (int i = 0; i < include->count(); ++i)
            if (include->item(i)->isSelected())
                selected.push_back(include->item(i)->data(Qt::UserRole).toInt());
        EXPECT_EQ(selected, std::vector<int>{used}) << "a drum the part plays stays in the kit and selected";
        // Remove depends on the selection in the kit list, so it must still be enabled once the
        // refilled list has its selection back.
        EXPECT_TRUE(KepGetDlgItem(kitPage, CRynDrumRangePage::kRemove)->isEnabled());
    }));
}

// The kit lists the part's drums in the part's colours, and both lists start the drum names
// at one tab stop, after the mark of a drum the part plays.
TEST_F(PartSetupSheetTest, TheKitListTakesThePartsColoursAndTabbedNames)
{
    // The part's text and background colours belong to two display elements. Both are changed
    // before the sheet opens, to values that do not occur by chance.
    const uint16_t textElement = Song().GetSongSettings().GetPartColourId(0x0500);
    const uint16_t backElement = Song().GetSongSettings().GetPartShadeId(0x0500);
    CKepDisplaySettings& display = *app_->GetMusicConfig()->GetDisplaySettings();
    ASSERT_NE(display.GetElement(textElement), nullptr);
    ASSERT_NE(display.GetElement(backElement), nullptr);
    display.GetElement(textElement)->SetColor(0x00336699);
    display.GetElement(backElement)->SetColor(0x00EEDDCC);
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* include = dynamic_cast<CKepListBox*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kInclude));
        ASSERT_NE(include, nullptr) << "the program's own list box";
        // Colour values hold red in the lowest byte, so 0x00336699 is red 0x99, green 0x66 and
        // blue 0x33, and the QColor has the bytes in the opposite order.
        EXPECT_EQ(include->palette().color(QPalette::Text), QColor(0x99, 0x66, 0x33));
        EXPECT_EQ(include->palette().color(QPalette::Base), QColor(0xCC, 0xDD, 0xEE));
        for (const int id : {CRynDrumRangePage::kInclude, CRynDrumRangePage::kExclude}) {
            auto* list = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, id));
            ASSERT_NE(list, nullptr) << id;
            EXPECT_NE(dynamic_cast<CRynTabbedItemDelegate*>(list->itemDelegate()), nullptr) << id;
            // The tab reaches the delegate, so every name starts at the tab stop: after the
            // mark of a drum the part plays, and after nothing for the others.
            ASSERT_GT(list->count(), 0) << id;
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->item(i)->text();
                const qsizetype tab = text.indexOf(QLatin1Char('\t'));
                ASSERT_GE(tab, 0) << text.toStdString();
                // Before the tab stands either nothing or the mark, and the mark is allowed in the
                // kit list only, since a drum that the part plays is kept in the kit.
                EXPECT_TRUE(text.left(tab).isEmpty() || (id == CRynDrumRangePage::kInclude && text.left(tab) == " *"))
                    << text.toStdString();
                // The name must begin right after the tab. A blank put there to line the names up
                // would shift it away from the tab stop.
                EXPECT_FALSE(text.mid(tab + 1).startsWith(QLatin1Char(' '))) << text.toStdString();
            }
        }
    }));
}

// A drum added from the exclude list becomes the kit's last row, shown at the top; removing it
// with a drum the part plays takes only the unused one out, back into the exclude list in
// descending pitch order (outside 35-81 too), and names the one that stays.
TEST_F(PartSetupSheetTest, RemovingDrumsKeepsThePlayedOnesAndReturnsTheOthersInPitchOrder)
{
    constexpr int kLowDrum = 20;
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* include = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kInclude));
        auto* exclude = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kExclude));
        auto* showAll = qobject_cast<QAbstractButton*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kShowAll));
        ASSERT_TRUE(include != nullptr && exclude != nullptr && showAll != nullptr);
        // Gives the drum's index in a list, or -1 when it is not shown, so one helper answers both
        // whether and where a drum is listed.
        const auto listed = [](QListWidget* list, int pitch) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == pitch)
                    return i;
            return -1;
        };
        EXPECT_FALSE(showAll->isChecked());
        EXPECT_EQ(listed(exclude, kLowDrum), -1) << "below 35 and unnamed: hidden until Show All";
        showAll->click();
        KepDeliverPosted();
        ASSERT_GE(listed(exclude, kLowDrum), 0);

        SelectPitch(exclude, kLowDrum);
        Notify(*kitPage, CRynDrumRangePage::kAdd, BN_CLICKED);
        EXPECT_EQ(kitPage->GetKit().GetPitches().back(), kLowDrum) << "appended as the kit's last row";
        ASSERT_GT(include->count(), 0);
        EXPECT_EQ(include->item(0)->data(Qt::UserRole).toInt(), kLowDrum) << "shown at the top";
        EXPECT_TRUE(include->item(0)->isSelected());
        // Show All is switched off again while the low drum is in the kit. The drum's later return
        // to the exclude list then cannot be put down to the option.
        showAll->click();
        KepDeliverPosted();

        int used = -1;
        for (int i = 0; i < include->count() && used < 0; ++i)
            if (include->item(i)->text().startsWith(QStringLiteral(" *")))
                used = include->item(i)->data(Qt::UserRole).toInt();
        ASSERT_GE(used, 0) << "the fixture's drum part plays drums";
        include->clearSelection();
        SelectPitch(include, used);
        // Selects a played drum and an unused one together, so a single removal has to treat them
        // differently: one stays and is reported, the other goes.
        SelectPitch(include, kLowDrum);
        app_->shown.clear();
        Notify(*kitPage, CRynDrumRangePage::kRemove, BN_CLICKED);

        EXPECT_EQ(app_->shown, std::vector<int>{10320}) << "the drum in use is named";
        const std::vector<uint8_t>& kit = kitPage->GetKit().GetPitches();
        EXPECT_NE(std::find(kit.begin(), kit.end(), used), kit.end());
        EXPECT_EQ(std::find(kit.begin(), kit.end(), kLowDrum), kit.end());
        EXPECT_EQ(listed(include, kLowDrum), -1);
        const int back = listed(exclude, kLowDrum);
        ASSERT_GE(back, 0) << "listed although Show All is off";
        EXPECT_TRUE(exclude->item(back)->isSelected());
        // Each pitch must be greater than the one after it, so the check covers the descending
        // order and rules out a drum listed twice.
        for (int i = 1; i < exclude->count(); ++i)
            EXPECT_GT(exclude->item(i - 1)->data(Qt::UserRole).toInt(), exclude->item(i)->data(Qt::UserRole).toInt());

        // Adding another drum leaves it where it is; filling the list anew filters it again,
        // selected or not.
        exclude->clearSelection();
        ASSERT_GT(exclude->count(), 0);
        // Picks one of the first two items, whichever is not the low drum, so the next Add moves a
        // different drum and leaves this one alone.
        const int other = exclude->item(0)->data(Qt::UserRole).toInt() == kLowDrum ? 1 : 0;
        exclude->item(other)->setSelected(true);
        Notify(*kitPage, CRynDrumRangePage::kAdd, BN_CLICKED);
        ASSERT_GE(listed(exclude, kLowDrum), 0) << "still listed after adding another drum";
        SelectPitch(exclude, kLowDrum);
        // Switching Show All on and off fills the list twice. After the second time the low drum
        // is filtered out, although it was selected just before.
        showAll->click();
        KepDeliverPosted();
        ASSERT_GE(listed(exclude, kLowDrum), 0);
        showAll->click();
        KepDeliverPosted();
        EXPECT_EQ(listed(exclude, kLowDrum), -1) << "hidden again without Show All";
    }));
}

// Adding drums or ticking Show All refills the exclude list; with nothing selected in it, it
// stays where the user had scrolled it.
TEST_F(PartSetupSheetTest, TheExcludeListKeepsItsPlaceWhenRefilled)
{
    ASSERT_TRUE(Run(0x0500, [&](CRynPartSetupSheet& sheet) {
        auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
        ASSERT_NE(kitPage, nullptr);
        auto* exclude = qobject_cast<QListWidget*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kExclude));
        auto* showAll = qobject_cast<QAbstractButton*>(KepGetDlgItem(kitPage, CRynDrumRangePage::kShowAll));
        ASSERT_TRUE(exclude != nullptr && showAll != nullptr);
        showAll->click();
        KepDeliverPosted();
        // The steps below use items 40 and 45 and need enough rows after them for item 40 to reach
        // the top of the box.
        ASSERT_GT(exclude->count(), 80);
        // Asks which row lies at the upper left corner of the box, which is the place a user would
        // notice jumping.
        const auto top = [exclude] { return exclude->indexAt(QPoint(1, 1)).row(); };
        exclude->scrollToItem(exclude->item(40), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(top(), 40) << "the list is taller than its box";

        // The drum taken out stands below the top row. The rows above it keep their numbers, so
        // row 40 should still be the first one shown after the refill.
        const int added = exclude->item(45)->data(Qt::UserRole).toInt();
        exclude->item(45)->setSelected(true);
        Notify(*kitPage, CRynDrumRangePage::kAdd, BN_CLICKED);
        EXPECT_EQ(kitPage->GetKit().GetPitches().back(), added);
        EXPECT_TRUE(exclude->selectedItems().isEmpty());
        EXPECT_EQ(top(), 40) << "adding keeps the exclude list in place";

        showAll->click();
        KepDeliverPosted();
        ASSERT_GT(exclude->count(), 30);
        exclude->scrollToItem(exclude->item(10), QAbstractItemView::PositionAtTop);
        // A new place is set for the shorter list before Show All is ticked again, so the second
        // refill is judged against a position of its own.
        ASSERT_EQ(top(), 10);
        showAll->click();
        KepDeliverPosted();
        EXPECT_EQ(top(), 10) << "Show All refills the list in place";
    }));
}

TEST_F(PartSetupSheetTest, PresetKitsListTheUsableKitsOfTheDefinition)
{
    CRynMidiTextMap names;
    names.SetName(42, "Closed Hi-Hat");
    CRynMidiTextMap kits;
    // The four entries try the rules for reading a kit. The first leaves 36, 38 and 42, without
    // the repeated 36, the word and the 200. The second has no name and the third no drum number,
    // so both are left out and the list holds Rock and Jazz.
    kits.SetName(0, "Rock,36,38,36,42,abc,200");
    kits.SetName(1, ",36");
    kits.SetName(2, "Brushes,x");
    kits.SetName(3, "Jazz,51");
    CRynDrumPresetsDlg dialog;
    dialog.Setup(&names, &kits, 0x00102030, 0x00E0F0F8);
    const QObject context;
    // DoModal does not return until the dialog closes, so the checks and clicks are queued
    // beforehand and run inside it, as RunFrom does for the sheet.
    QTimer::singleShot(0, &context, [&dialog] {
        auto* list = qobject_cast<QComboBox*>(KepGetDlgItem(&dialog, CRynDrumPresetsDlg::kKits));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), " Rock");
        auto* drums = qobject_cast<QListWidget*>(KepGetDlgItem(&dialog, CRynDrumPresetsDlg::kDrums));
        ASSERT_EQ(drums->count(), 3);
        // A drum without an entry in the note names is shown by its number, so 36 reads " Drum
        // #36" while 42 has its name.
        EXPECT_EQ(drums->item(0)->text(), " Drum #36");
        EXPECT_EQ(drums->item(2)->text(), " Closed Hi-Hat");
        // The colours are given with red in the lowest byte, so 0x00102030 appears as red 0x30,
        // green 0x20 and blue 0x10.
        EXPECT_EQ(drums->palette().color(QPalette::Text), QColor(0x30, 0x20, 0x10)) << "in the part's colours";
        EXPECT_EQ(drums->palette().color(QPalette::Base), QColor(0xF8, 0xF0, 0xE0));
        const auto* shown = dynamic_cast<const CKepListBox*>(drums);
        ASSERT_NE(shown, nullptr) << "the program's own list box";
        EXPECT_TRUE(shown->IsReadOnly());
        EXPECT_EQ(list->font(), VrxGetAppFont(false, true)) << "kits in the small bold interface font";
        // Index 1 in the list is Jazz, the fourth of the entries above, because the two unusable
        // ones were left out. Its drum 51 is the result expected after OK.
        ChooseItem(list, 1);
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, CRynDrumPresetsDlg::kMerge))->click();
        KepDeliverPosted();
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, IDOK))->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::vector<uint8_t> drums;
    bool merge = false;
    // The result is read after the dialog has closed and must still give the kit and the merge
    // choice that were set while it was open.
    dialog.GetResult(drums, merge);
    EXPECT_EQ(drums, std::vector<uint8_t>{51});
    EXPECT_TRUE(merge);

    CRynMidiTextMap none;
    CRynDrumPresetsDlg empty;
    empty.Setup(&names, &none, 0, 0xFFFFFF);
    QTimer::singleShot(0, &context, [&empty] {
        EXPECT_FALSE(KepGetDlgItem(&empty, IDOK)->isEnabled()) << "no usable kit: OK stays disabled";
        empty.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

// The drum definitions the program ships offer preset kits of drums they name.
TEST_F(PartSetupSheetTest, TheShippedDrumDefinitionsOfferPresetKits)
{
    // The manager is built on the shipped definitions directly, without the application, so the
    // test depends on those files and the dialog alone.
    CRynDefineManager manager(std::string(KES_TEST_DATA) + "/../../app/resources/defines");
    for (const char* name : {"General MIDI Drums", "Roland GS Drums"}) {
        SCOPED_TRACE(name);
        const int index = manager.FindName(name);
        ASSERT_NE(index, INT32_MIN);
        CRynMidiTextMap names;
        CRynMidiTextMap kits;
        manager.GetDefinition(index).GetNoteNames(names, 0, 0);
        manager.GetDefinition(index).GetKitNames(kits, 0, 0);
        ASSERT_GT(kits.GetCount(), 0) << "the Preset Kits button is offered";
        CRynDrumPresetsDlg dialog;
        dialog.Setup(&names, &kits, 0, 0xFFFFFF);
        const QObject context;
        QTimer::singleShot(0, &context, [&dialog, &kits] {
            auto* list = qobject_cast<QComboBox*>(KepGetDlgItem(&dialog, CRynDrumPresetsDlg::kKits));
            auto* drums = qobject_cast<QListWidget*>(KepGetDlgItem(&dialog, CRynDrumPresetsDlg::kDrums));
            ASSERT_NE(list, nullptr);
            // The number of kits in the definition is compared with the number listed. A kit
            // without a name or without a valid drum would be dropped from the list and show up
            // here.
            EXPECT_EQ(list->count(), kits.GetCount()) << "every kit is usable";
            EXPECT_TRUE(KepGetDlgItem(&dialog, IDOK)->isEnabled());
            for (int row = 0; row < list->count(); ++row) {
                ChooseItem(list, row);
                EXPECT_GT(drums->count(), 0) << row;
                // The text " Drum #" is what the dialog falls back to for a drum without a name.
                // Finding it means that a shipped kit uses a drum which the same definition does
                // not name.
                for (int i = 0; i < drums->count(); ++i)
                    EXPECT_FALSE(drums->item(i)->text().startsWith(QStringLiteral(" Drum #")))
                        << list->itemText(row).toStdString() << ": " << drums->item(i)->text().toStdString();
            }
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(PartSetupSheetTest, CancelAndEscapeChangeNothing)
{
    const RynPartRecord before = Part(0x0400);
    const int steps = Song().GetUndoManager().GetCount(true);
    // The first round presses Cancel, the second sends Escape to the sheet. Both are measured
    // against the copy and step count taken before the loop, so a change left by the first round
    // would also fail the second.
    for (bool escape : {false, true}) {
        ASSERT_TRUE(Run(0x0400, [escape](CRynPartSetupSheet& sheet) {
            auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
            ASSERT_NE(controlsPage, nullptr);
            auto& controls = *controlsPage;
            // The level is moved and reported to the page first, so there is a pending change that
            // closing the sheet has to throw away.
            controls.GetLevel()->SetPos(3);
            Notify(controls, CRynPartSetupPage::kLevel, KEP_SN_CHANGING);
            if (escape)
                QTest::keyClick(&sheet, Qt::Key_Escape);
            else
                sheet.PressButton(IDCANCEL);
        }));
        EXPECT_EQ(Text(Part(0x0400).controllerState), Text(before.controllerState));
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps);
    }
}

} // namespace
