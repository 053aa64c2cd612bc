// Two chord names typed into one cell of the song grid: the cell is cut in two, one chord for
// each half, as one undo step; what does not read as one or two names changes nothing.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/frame/KepMenu.h"
#include "music/grid/drawer/RynHarmonyName.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/ui/KepMenuUtility.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

using songview::SongViewTest;

constexpr int kTypedPairUndo = 57643;
constexpr int kTypedPairRedo = 57644;

uint32_t TypedPairPattern(CKestrovaApp& app, const char* name)
{
    RynHarmonyName parsed;
    EXPECT_TRUE(RynParseHarmonyName(name, *app.GetMusicConfig()->GetFormulaSettings(true), parsed)) << name;
    return parsed.pattern;
}

// The chord cells that start inside [first, end) of a track: their spans and patterns.
std::vector<std::pair<KepRange, uint32_t>> TypedPairCells(const CRynSection& section, int track, int32_t first, int32_t end)
{
    std::vector<std::pair<KepRange, uint32_t>> cells;
    for (int j = 0; j < section.GetSegmentCount(track); ++j) {
        const KepRange span = section.GetSegmentRange(track, j);
        if (span.first >= first && span.first < end)
            cells.emplace_back(span, section.GetSegment(track, j)->GetPattern());
    }
    return cells;
}

// Keys go to the main window once the welcome box of a first start is closed.
void TypedPairActivate(CKepFrame& frame)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &frame && window->isVisible() && qobject_cast<QDialog*>(window) != nullptr)
            window->close();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

void TypedPairType(CRynSectionCtrl& grid, const RynCell& cell, const char* text)
{
    grid.SetSelection(cell, kRynNoneCellRange, false);
    grid.setFocus();
    QTest::keyClicks(&grid, text);
    QTest::keyClick(&grid, Qt::Key_Return);
    KepDeliverPosted();
}

// "Gm7 C7" in a 4/4 bar: two beats each. In one 3/4 bar the cut is the middle on the boundary
// grid (a sixth of a beat), as Split Segments cuts; a cell over two bars is cut at the bar line
// between them, wherever in it the names were typed.
TEST_F(SongViewTest, TwoChordNamesTypedIntoACellCutItInTwoAsOneUndoStep)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    TypedPairActivate(frame);
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const int32_t tpq = section.GetTicksPerQuarter();
    const CRynTimeSigArray& timeline = section.GetTimeline();
    ASSERT_EQ(timeline.GetBarStart(5) - timeline.GetBarStart(4), 3 * tpq);
    // Bars 6 and 7 as one cell.
    section.JoinRange(section.MakeCellRange(chords, 6, 7), false);
    Song().GetUndoManager().Clear();
    const uint32_t gm7 = TypedPairPattern(*app_, "Gm7");
    const uint32_t c7 = TypedPairPattern(*app_, "C7");
    struct Case {
        int bar;
        int32_t cut;
    };
    const Case cases[] = {
        {2, timeline.GetBarStart(2) + 2 * tpq},
        {4, timeline.GetBarStart(4) + 3 * tpq / 2},
        {7, timeline.GetBarStart(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const RynCell cell = section.CellAtBar(chords, c.bar, false);
        const KepRange whole = section.GetSegmentRange(chords, cell.segment);
        ASSERT_EQ(whole.last - whole.first, c.bar == 7 ? 8 * tpq : timeline.GetBarStart(c.bar + 1) - whole.first);
        const std::string before = songview::SectionText(section);
        const int count = section.GetSegmentCount(chords);

        TypedPairType(Grid(), cell, "Gm7 C7");
        EXPECT_TRUE(Grid().GetTypedText().empty());
        const auto made = TypedPairCells(section, chords, whole.first, whole.last);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].first.first, whole.first);
        EXPECT_EQ(made[0].first.last, c.cut);
        EXPECT_EQ(made[0].second, gm7);
        EXPECT_EQ(made[1].first.last, whole.last);
        EXPECT_EQ(made[1].second, c7);
        EXPECT_EQ(section.GetSegmentCount(chords), count + 1);
        // The cursor stays on a cell of the grid, at the tick it was on.
        const RynCell cursor = Grid().GetCursor();
        EXPECT_TRUE(section.IsCellValid(cursor.track, cursor.segment, cursor.bar));
        EXPECT_EQ(section.GetCellRange(cursor).first, timeline.GetBarStart(c.bar));
        const std::string after = songview::SectionText(section);

        ASSERT_TRUE(Command(kTypedPairUndo));
        KepDeliverPosted();
        EXPECT_EQ(songview::SectionText(section), before) << "one Undo gives the cell back";
        ASSERT_TRUE(Command(kTypedPairRedo));
        KepDeliverPosted();
        EXPECT_EQ(songview::SectionText(section), after);
        ASSERT_TRUE(Command(kTypedPairUndo));
        KepDeliverPosted();
        ASSERT_EQ(songview::SectionText(section), before);
    }
}

// Three names, a second that names nothing or a slash bass no type can hold are refused with
// the name message and kept for correction; corrected to two names, they go in.
TEST_F(SongViewTest, ThreeChordNamesInACellAreRefusedAndCorrectedToTwoGoIn)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    TypedPairActivate(frame);
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    const std::string before = songview::SectionText(section);
    // A slash bass no chord type adds to the chord names nothing either.
    for (const char* typed : {"Cmaj7/C#", "Gm7 Q7", "Gm7 C7 F"}) {
        SCOPED_TRACE(typed);
        app_->boxes.clear();
        TypedPairType(Grid(), section.CellAtBar(chords, 2, false), typed);
        ASSERT_EQ(app_->boxes.size(), 1u);
        EXPECT_NE(app_->boxes[0].find(std::string("\"") + typed + "\" is not a chord or scale name"), std::string::npos)
            << app_->boxes[0];
        EXPECT_EQ(Grid().GetTypedText(), typed);
        EXPECT_EQ(songview::SectionText(section), before);
        EXPECT_FALSE(Enabled(kTypedPairUndo));
    }
    QTest::keyClick(&Grid(), Qt::Key_Backspace);
    QTest::keyClick(&Grid(), Qt::Key_Backspace);
    QTest::keyClick(&Grid(), Qt::Key_Return);
    KepDeliverPosted();
    EXPECT_TRUE(Grid().GetTypedText().empty());
    const int32_t start = section.GetTimeline().GetBarStart(2);
    const auto made = TypedPairCells(section, chords, start, section.GetTimeline().GetBarStart(3));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].second, TypedPairPattern(*app_, "Gm7"));
    EXPECT_EQ(made[1].second, TypedPairPattern(*app_, "C7"));
    EXPECT_TRUE(Enabled(kTypedPairUndo));
}

// A bass walking down under held chords, as musicians write it: "C/B" and "Am/G" go in as the
// chords that hold their bass (Cmaj7 over B, Am7 over G), never as a failed check or a lost bass.
TEST_F(SongViewTest, ASlashBassOutsideTheTypedChordGoesInAsTheChordThatHoldsIt)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    TypedPairActivate(frame);
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    struct Case {
        const char* typed;
        const char* stored;
        int bassClass;
    };
    const Case cases[] = {{"C/B", "Cmaj7", 11}, {"Am/G", "Am7", 7}, {"C/E", "C", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app_->boxes.clear();
        const RynCell cell = section.CellAtBar(chords, 2, false);
        TypedPairType(Grid(), cell, c.typed);
        EXPECT_TRUE(app_->boxes.empty());
        EXPECT_TRUE(Grid().GetTypedText().empty());
        const auto* chord = dynamic_cast<const CRynChordSegment*>(section.GetSegment(chords, section.CellAtBar(chords, 2, false).segment));
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(chord->GetPattern(), TypedPairPattern(*app_, c.stored));
        ASSERT_LT(chord->GetBass(), 128);
        EXPECT_EQ(chord->GetBass() % 12, c.bassClass);
    }
}

// Chord and scale types may be named with any letter the song can keep: a chord type named
// "add9é€" is typed like any other, accented letters and the euro sign included.
TEST_F(SongViewTest, AChordTypeNamedWithAccentedLettersIsTypedIntoACell)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    TypedPairActivate(frame);
    CRynFormulaSettings& types = *app_->GetMusicConfig()->GetFormulaSettings(true);
    const int32_t index = types.FindIndexByName("add9");
    ASSERT_NE(index, KEP_NONE);
    CRynFormula renamed;
    renamed.Copy(*types.GetAt(index));
    renamed.SetName("add9\xE9\x80");
    types.SetAt(index, &renamed);
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    Grid().SetSelection(section.CellAtBar(chords, 2, false), kRynNoneCellRange, false);
    Grid().setFocus();
    for (const char32_t letter : QString::fromUtf8("Dadd9é€").toUcs4()) {
        const QString text = QString::fromUcs4(&letter, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(&Grid(), &press);
    }
    EXPECT_EQ(Grid().GetTypedText(), "Dadd9\xE9\x80");
    QTest::keyClick(&Grid(), Qt::Key_Return);
    KepDeliverPosted();
    const auto* chord = dynamic_cast<const CRynChordSegment*>(
        section.GetSegment(chords, section.CellAtBar(chords, 2, false).segment));
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->GetPattern(), TypedPairPattern(*app_, "Dadd9\xE9\x80"));
    EXPECT_EQ(chord->GetPattern() & 0xFu, 3u) << "rooted on D";
}

// The Edit menu opened over a chord name still being typed, by the mouse or with Alt+E: the menu
// takes the focus, so the name goes into its cell as a step of its own, and the menu shows what
// that leaves: Undo takes the chord back, and nothing is left to redo.
TEST_F(SongViewTest, AChordNameTypedWhenTheEditMenuOpensGoesInAndTheMenuShowsItsUndo)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    TypedPairActivate(frame);
    CRynSection& section = Section();
    const int chords = section.FindTrack(0x0100);
    CRynUndoManager& undo = Song().GetUndoManager();
    QMenu* edit = nullptr;
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu() != nullptr && top->text() == "&Edit")
            edit = top->menu();
    ASSERT_NE(edit, nullptr);
    const auto item = [edit](int command) {
        for (QAction* action : edit->actions())
            if (KepMenuCommandId(action) == command)
                return action;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(item(kTypedPairUndo), nullptr);
    ASSERT_NE(item(kTypedPairRedo), nullptr);
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"mouse", [&] { edit->popup(frame.mapToGlobal(QPoint(40, 20))); }},
        {"Alt+E", [&] { QTest::keyClick(&Grid(), Qt::Key_E, Qt::AltModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        undo.Clear();
        const std::string before = songview::SectionText(section);
        // A step that Undo has taken back, so that Redo is on offer.
        TypedPairType(Grid(), section.CellAtBar(chords, 2, false), "Am");
        ASSERT_TRUE(Command(kTypedPairUndo));
        KepDeliverPosted();
        ASSERT_EQ(songview::SectionText(section), before);

        Grid().SetSelection(section.CellAtBar(chords, 6, false), kRynNoneCellRange, false);
        Grid().setFocus();
        QTest::keyClicks(&Grid(), "G7");
        ASSERT_EQ(Grid().GetTypedText(), "G7");
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == edit; }));
        QApplication::processEvents();
        KepDeliverPosted();
        QApplication::processEvents();
        EXPECT_TRUE(Grid().GetTypedText().empty());
        EXPECT_NE(songview::SectionText(section), before);
        EXPECT_EQ(undo.GetCount(true), 1);
        EXPECT_EQ(undo.GetCount(false), 0);
        // The open menu is brought up to date as the bars are, while the program idles.
        EXPECT_TRUE(QTest::qWaitFor([&] { return item(kTypedPairUndo)->isEnabled(); }, 2000))
            << item(kTypedPairUndo)->text().toStdString();
        EXPECT_FALSE(item(kTypedPairRedo)->isEnabled()) << item(kTypedPairRedo)->text().toStdString();
        // What the menu draws follows: the step's name by Undo, Redo grey.
        const CKepMenu* drawn = CKepMenu::FromHandle(edit);
        ASSERT_NE(drawn, nullptr);
        const auto record = [&](int command) {
            const QList<QAction*> actions = edit->actions();
            return drawn->GetRecord(int(actions.indexOf(item(command))));
        };
        ASSERT_NE(record(kTypedPairUndo), nullptr);
        ASSERT_NE(record(kTypedPairRedo), nullptr);
        EXPECT_NE(record(kTypedPairUndo)->text.find("Undo "), std::string::npos) << record(kTypedPairUndo)->text;
        EXPECT_EQ(record(kTypedPairUndo)->flags & MF_GRAYED, 0u);
        EXPECT_NE(record(kTypedPairRedo)->flags & MF_GRAYED, 0u);

        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(item(kTypedPairUndo)).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        KepDeliverPosted();
        EXPECT_EQ(songview::SectionText(section), before) << "Undo takes the typed chord back";
    }
}
} // namespace
