// The Staff view in the main window: the opened song as staff notation, and the staff
// commands as undoable changes of the song's staff settings.
#include "tests/app/shell/SongViewHarness.h"

#include "music/notation/RynStaffSettings.h"
#include "music/views/RynStaffBar.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynStaffZone.h"
#include "music/notation/RynStaffTrack.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/song/RynSectionClipboard.h"
#include "music/staff/RynStaffDrawer.h"
#include "platform/core/HexText.h"
#include "GoldenImage.h"
#include "tests/support/ChildrenOf.h"
#include "platform/ui/KepMenuUtility.h"
#include "framework/app/KepStatusBar.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "platform/ui/KepDispatch.h"

#include <QMenuBar>
#include <QTest>

namespace {

using songview::SongViewTest;

constexpr int kStaffView = 60674;
constexpr int kTrackView = 60673;
constexpr int kStaffUndo = 57643;
constexpr int kClear = 57632;
constexpr int kCopy = 57634;
constexpr int kCut = 57635;

// Whether a command is an item of the main window's menus, at any depth.
bool InMenus(const QList<QAction*>& actions, int id)
{
    for (const QAction* action : actions) {
        if (KepMenuCommandId(action) == id)
            return true;
        if (action->menu() != nullptr && InMenus(action->menu()->actions(), id))
            return true;
    }
    return false;
}

// The main window's menu item of a command, at any depth.
QAction* StaffMenuItem(const QList<QAction*>& actions, int id)
{
    for (QAction* action : actions) {
        if (KepMenuCommandId(action) == id)
            return action;
        if (action->menu() != nullptr)
            if (QAction* found = StaffMenuItem(action->menu()->actions(), id))
                return found;
    }
    return nullptr;
}

TEST_F(SongViewTest, TheStaffViewShowsTheSongAndItsCommandsAreUndoable)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    ASSERT_TRUE(staff.isVisible());
    ASSERT_TRUE(staff.HasSection());
    EXPECT_GT(staff.GetDrawer().GetTrackCount(), 0);
    EXPECT_GT(staff.GetDrawer().GetSystemCount(), 0);

    const CRynStaffSettings& settings = Song().GetStaffSettings();
    const int32_t size = settings.m_staveSize;
    // V-Zoom 200 %, then undo.
    EXPECT_TRUE(Command(59858 + 9));
    EXPECT_EQ(Song().GetStaffSettings().m_staveSize, 200);
    EXPECT_TRUE(Enabled(kStaffUndo));
    EXPECT_TRUE(Command(kStaffUndo));
    EXPECT_EQ(Song().GetStaffSettings().m_staveSize, size);

    // Fixed bars: kerning steps give way to bars per line.
    const bool fixed = settings.m_fixedBars;
    EXPECT_TRUE(Command(59902));
    EXPECT_NE(Song().GetStaffSettings().m_fixedBars, fixed);
    EXPECT_EQ(Enabled(59842 + 7), fixed);
    EXPECT_EQ(Enabled(59889), !fixed);
    // The Staff menu offers Bars per Line in place of Kerning at once, not after a zone change.
    const QList<QAction*> menus = app_->GetFrame()->menuBar()->actions();
    EXPECT_EQ(InMenus(menus, 59889), !fixed);
    EXPECT_EQ(InMenus(menus, 59842 + 7), fixed);
    EXPECT_TRUE(Command(kStaffUndo));
    EXPECT_EQ(Song().GetStaffSettings().m_fixedBars, fixed);
    // Undo brings the menu back in step with the settings it restores.
    const QList<QAction*> restored = app_->GetFrame()->menuBar()->actions();
    EXPECT_EQ(InMenus(restored, 59889), fixed);
    EXPECT_EQ(InMenus(restored, 59842 + 7), !fixed);

    // Clefs only for rhythm and melody tracks.
    const int melody = Section().FindTrack(0x0400);
    const int lyrics = Section().FindTrack(0x0600);
    staff.SetCurrentCell({lyrics, 0}, false, false);
    EXPECT_FALSE(Enabled(59886));
    staff.SetCurrentCell({melody, 0}, false, false);
    ASSERT_TRUE(Enabled(59886));
    EXPECT_TRUE(Command(59886));
    const StaffTrackItem& item = Song().GetStaffSettings().GetItem(Song().GetStaffSettings().FindItem(0x0400));
    EXPECT_EQ(item.clef, 3);
    EXPECT_EQ(View().GetStaffCtrl()->GetDrawer().GetTrack(View().GetStaffCtrl()->GetDrawer().FindTrack(0x0400))->GetClef(0),
              2);
}

// The melody's words print under its staff, each under its note, and a selected bar is tinted
// in the track's colour with its notes still in view.
TEST_F(SongViewTest, StaffViewPrintsTheWordsUnderTheirNotesAndTintsTheSelection)
{
    Start();
    OpenFixtureSong();
    CRynSection& section = Section();
    const int lyrics = section.FindTrack(0x0600);
    const int melody = section.FindTrack(0x0400);
    const RynCell cell = section.CellAtBar(lyrics, 0, true);
    std::unique_ptr<CRynSegment> words = section.GetTrackArray(lyrics)->CreateSegment();
    words->Copy(*section.GetSegment(lyrics, cell.segment), true);
    words->SetFillMode(CRynSegment::kFillEvents);
    CRynSegmentEvent builder;
    const char* syllables[] = {"Ev-", "ery", "morn-", "ing"};
    for (int beat = 0; beat < 4; ++beat)
        words->Insert(beat * section.GetTicksPerQuarter(), builder.MakeText(section.GetTicksPerQuarter() / 2, syllables[beat]),
                      false);
    section.SetSegment(lyrics, cell.segment, *words);
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    staff.RefreshAll();
    const CRynStaffDrawer& drawer = staff.GetDrawer();
    const int melodyLine = drawer.FindTrack(0x0400);
    ASSERT_GE(melodyLine, 0);
    ASSERT_LT(melodyLine + 1, drawer.GetTrackCount());
    EXPECT_EQ(drawer.GetTrackId(melodyLine + 1), 0x0600) << "the words stand right under the melody";

    staff.SetCurrentCell({melody, 1}, false, false);
    staff.SetSelection({1, melody, 1, melody});
    ASSERT_TRUE(RunTimersDueWithin(20));
    // The window's last pixel row or column may come and go with the frame's layout.
    const QImage shot = staff.grab().toImage().copy(0, 0, 880, 370);
    EXPECT_TRUE(MatchesGolden(shot, "../app/staff_view_words", 24, 900));
}

// With nothing selected, Clear, Copy and Cut act on the cursor's bar of its track, as they do
// on the cursor cell in the grid; the bar beside it keeps its notes.
TEST_F(SongViewTest, StaffViewEditCommandsWithNothingSelectedActOnTheCursorsBar)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynSection& section = Section();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    const int melody = section.FindTrack(0x0400);
    // The melody is one cell from the section's start: its ticks are the section's.
    const auto notesIn = [&](int bar) {
        const KepRange span = section.GetBarArray().GetRange(bar);
        const CRynSegment& line = *section.GetSegment(melody, 0);
        int count = 0;
        for (int k = 0; k < line.GetCount(); ++k)
            count += line.GetTime(k) >= span.first && line.GetTime(k) < span.last ? 1 : 0;
        return count;
    };
    const auto clipboardLines = [] {
        std::string text;
        std::vector<std::string> lines;
        if (!GetSectionClipboardText(text))
            return lines;
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    };
    ASSERT_EQ(notesIn(0), 4);
    ASSERT_EQ(notesIn(1), 4);
    const std::string barLength = FormatHex32(uint32_t(section.GetBarArray().GetRange(1).Length()));

    staff.SetCurrentCell({melody, 1}, false, false);
    ASSERT_FALSE(staff.HasSelectionRange());
    ASSERT_TRUE(RynPutSectionClipboardText("none"));
    ASSERT_TRUE(Command(kCopy));
    std::vector<std::string> lines = clipboardLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "1") << "one track";
    EXPECT_EQ(lines[2], barLength);
    EXPECT_EQ(notesIn(1), 4) << "Copy changes nothing";

    ASSERT_TRUE(Command(kClear));
    EXPECT_EQ(notesIn(1), 0);
    EXPECT_EQ(notesIn(0), 4);
    ASSERT_TRUE(Command(kStaffUndo));
    EXPECT_EQ(notesIn(1), 4);

    staff.SetCurrentCell({melody, 0}, false, false);
    ASSERT_TRUE(RynPutSectionClipboardText("none"));
    ASSERT_TRUE(Command(kCut));
    lines = clipboardLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], barLength);
    EXPECT_EQ(notesIn(0), 0);
    EXPECT_EQ(notesIn(1), 4);
    EXPECT_FALSE(staff.HasSelectionRange());
}

} // namespace

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QTimer>

namespace {

using songview::SongViewTest;

// The staff's context menu is the main window's: each item is available as the window's own
// route says (Paste greyed with nothing to paste).
TEST_F(SongViewTest, TheStaffContextMenuTakesItsItemsStateFromTheMainWindow)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    staff.SetCurrentCell({Section().FindTrack(0x0400), 1}, false, false);
    // The running program's section clipboard is the desktop's.
    QGuiApplication::clipboard()->clear();
    std::vector<std::pair<int, bool>> shown;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                shown.emplace_back(KepMenuCommandId(action), action->isEnabled());
        menu->close();
    });
    const QPoint at(staff.width() / 2, staff.height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, staff.mapToGlobal(at));
    QApplication::sendEvent(&staff, &event);
    ASSERT_EQ(shown.size(), 7u);
    bool pasteSeen = false;
    for (const auto& [id, enabled] : shown) {
        EXPECT_EQ(enabled, Enabled(id)) << id;
        if (id == 57637) {
            pasteSeen = true;
            EXPECT_FALSE(enabled) << "nothing to paste";
        }
    }
    EXPECT_TRUE(pasteSeen);
}


// The staff bar's lists stay open while the arrow keys step through them, whatever the bar's
// idle update finds in the meantime, and Enter chooses the item stepped to.
TEST_F(SongViewTest, StaffBarListsFollowTheArrowKeysUntilEnterChooses)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    View().GetStaffCtrl()->SetCurrentCell({Section().FindTrack(0x0400), 0}, false, false);
    auto* bar = ChildOf<CRynStaffBar>(View());
    ASSERT_NE(bar, nullptr);
    bar->OnUpdateControls();
    for (const int id : {CRynStaffBar::kClefId, CRynStaffBar::kStaveSizeId, CRynStaffBar::kResolutionId}) {
        SCOPED_TRACE(id);
        auto* list = dynamic_cast<CKepDropComboCtrl*>(KepGetDlgItem(bar, id));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isEnabled());
        const int before = list->GetCurSel();
        ASSERT_GE(before, 0);
        ASSERT_LT(before + 1, list->GetCount());
        list->ShowDropDown(true);
        ASSERT_TRUE(list->IsDroppedDown());
        QTest::keyClick(list->Holder().GetList(), Qt::Key_Down);
        KepDeliverPosted();
        bar->OnUpdateControls();
        EXPECT_TRUE(list->IsDroppedDown());
        EXPECT_EQ(list->GetCurSel(), before + 1);
        QTest::keyClick(list->Holder().GetList(), Qt::Key_Return);
        KepDeliverPosted();
        KepDeliverPosted();
        EXPECT_FALSE(list->IsDroppedDown());
        bar->OnUpdateControls();
        EXPECT_EQ(list->GetCurSel(), before + 1) << "the choice reached the song";
    }
}

// A staff bar list closed with Escape, or with the value the song already has, changes nothing:
// no undo step, and what Redo held stays.
TEST_F(SongViewTest, StaffBarListsClosedWithoutAChangeLeaveTheUndoStepsAlone)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    View().GetStaffCtrl()->SetCurrentCell({Section().FindTrack(0x0400), 0}, false, false);
    ASSERT_TRUE(Command(59858 + 9));
    ASSERT_TRUE(Command(kStaffUndo));
    ASSERT_TRUE(Enabled(57644));
    auto* bar = ChildOf<CRynStaffBar>(View());
    ASSERT_NE(bar, nullptr);
    bar->OnUpdateControls();
    for (const int id : {CRynStaffBar::kClefId, CRynStaffBar::kStaveSizeId, CRynStaffBar::kKerningId,
                         CRynStaffBar::kResolutionId}) {
        SCOPED_TRACE(id);
        auto* list = dynamic_cast<CKepDropComboCtrl*>(KepGetDlgItem(bar, id));
        ASSERT_NE(list, nullptr);
        const int before = list->GetCurSel();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            list->ShowDropDown(true);
            ASSERT_TRUE(list->IsDroppedDown());
            QTest::keyClick(list->Holder().GetList(), key);
            KepDeliverPosted();
            KepDeliverPosted();
            EXPECT_FALSE(list->IsDroppedDown());
            EXPECT_EQ(list->GetCurSel(), before);
            const char* name = key == Qt::Key_Escape ? "Escape" : "Enter";
            EXPECT_TRUE(Enabled(57644)) << "Redo kept after " << name;
            EXPECT_FALSE(Enabled(kStaffUndo)) << "no step after " << name;
        }
    }
}

// A View menu choice of the zoom, clef or bars per line already in force changes nothing: no
// empty undo step, and Redo keeps what it held.
TEST_F(SongViewTest, StaffMenuChoicesOfTheValueInForceLeaveTheUndoStepsAlone)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    View().GetStaffCtrl()->SetCurrentCell({Section().FindTrack(0x0400), 0}, false, false);
    const auto inForce = [&](int first, int last) {
        for (int id = first; id <= last; ++id) {
            CKepCmdUI ui(id);
            ui.DoUpdate(*app_->GetFrame(), true);
            if (ui.GetEnabled() && ui.GetCheck() == 1)
                return id;
        }
        return 0;
    };
    struct Range {
        const char* name;
        int first, last;
        bool fixed;
    };
    const Range ranges[] = {{"V-Zoom", 59858, 59870, false}, {"H-Zoom", 59842, 59854, false},
                            {"clef", 59884, 59887, false},   {"V-Zoom", 59858, 59870, true},
                            {"bars per line", 59889, 59896, true}, {"clef", 59884, 59887, true}};
    for (const Range& range : ranges) {
        SCOPED_TRACE(std::string(range.name) + (range.fixed ? " (fixed bars)" : ""));
        CRynStaffSettings mode;
        mode.CopyFrom(Song().GetStaffSettings(), true);
        mode.m_fixedBars = range.fixed;
        mode.m_staveBars = 4;
        Song().SetStaffSettings(mode);
        const int32_t size = Song().GetStaffSettings().m_staveSize;
        ASSERT_TRUE(Command(size == 200 ? 59858 + 8 : 59858 + 9));
        ASSERT_TRUE(Command(kStaffUndo));
        ASSERT_TRUE(Enabled(57644));
        const bool couldUndo = Enabled(kStaffUndo);
        const int id = inForce(range.first, range.last);
        ASSERT_NE(id, 0);
        Command(id);
        KepDeliverPosted();
        EXPECT_TRUE(Enabled(57644)) << "Redo kept";
        EXPECT_EQ(Enabled(kStaffUndo), couldUndo) << "no step added";
        EXPECT_EQ(inForce(range.first, range.last), id);
    }
}

// Prior Cell and Next Cell step the cursor in the Staff view and the grid alike; hovering them in
// the Segment menu says on the status bar what they do.
TEST_F(SongViewTest, CellStepCommandsExplainThemselvesOnTheStatusBar)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kTrackView));
    KepDeliverPosted();
    CKepFrame& frame = *app_->GetFrame();
    const std::pair<int, const char*> prompts[] = {{59813, "Go to the prior cell in the song"},
                                                   {59814, "Go to the next cell in the song"}};
    for (const auto& [id, prompt] : prompts) {
        QAction* item = StaffMenuItem(frame.menuBar()->actions(), id);
        ASSERT_NE(item, nullptr) << id;
        item->hover();
        EXPECT_EQ(frame.GetStatusBar()->GetPaneText(0), prompt);
    }
}

} // namespace
