#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "music/events/RynLyricSegment.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepColors.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/segment/model/RynLyricGridModel.h"
#include "music/tracks/RynLinkContext.h"

#include <QLineEdit>

namespace {

using segtest::Host;
using segtest::kRes;
using segtest::TestEditor;
using segtest::TextOf;

// A lyric cell over bars 1-2 linked to a melody whose notes start every quarter from tick 0
// to 432 (four quarters), Character Width 4, Minimum Duration a sixteenth.
struct LyricHarness {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    CRynLyricSegment segment;
    CRynMelodySegment melody;
    CKepEventKernel setting;
    SegmentPlacement placement;
    CRynLinkContext link;
    Host host;
    TestEditor* editor = nullptr;
    CRynLyricDataCtrl* grid = nullptr;

    explicit LyricHarness(bool linked = true)
    {
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        CRynSegmentEvent maker;
        setting.Copy(*maker.MakeLyricLayout(4, 0x00010004, 0, 15));
        part.trackId = 0x0600;
        segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
        melody.SetLength(sigs.GetBarsLength(1, 2), kRes);
        for (int32_t tick : {0, 144, 288, 432})
            melody.Insert(tick, maker.MakeNote(100, 64, 100), false);
        link.LinkSegment(0x0400, sigs.GetBarStart(1), melody.GetLength(), &melody, nullptr);
        link.SetLinkFlags(0x0088);
        placement.resolution = kRes;
        placement.segmentKind = 6;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        host.resize(800, 240);
        grid = new CRynLyricDataCtrl();
        editor = new TestEditor(new CRynSegmentHeaderCtrl(), grid, &host);
        KepSetControlId(editor, segtest::kEditorId);
        editor->setGeometry(0, 0, 800, 240);
        host.editor = editor;
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        editor->SetSegment(&segment, &part, &setting, placement, 1, linked ? &link : nullptr, false, 0x8000);
        const uint32_t text = RYN_SEG_TEXT;
        editor->SetToolState(&text, nullptr);
        KepDeliverPosted();
    }

    std::string Text() const { return TextOf(*editor->GetSegment()); }
    QPoint At(int32_t tick) const
    {
        const CRynSegmentLayout& layout = editor->GetLayout();
        return QPoint(layout.TickToViewX(tick, grid->GetScrollX()),
                      layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2);
    }
    void Type(const char* keys)
    {
        QTest::keyClicks(grid->GetEdit(), keys);
        KepDeliverPosted();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(grid->GetEdit(), key, modifiers);
        KepDeliverPosted();
    }
};

TEST(LyricGrid, TypingALinePlacesOneSyllableOnEachLinkedNote)
{
    LyricHarness h;
    ASSERT_EQ(h.grid->LyricModel().GetPositions().GetArray(), (std::vector<int32_t>{0, 144, 288, 432}));
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    ASSERT_TRUE(h.grid->IsEditing());
    EXPECT_EQ(h.grid->GetPendingTick(), 0);
    h.Type("Hap-py birth-day");
    // Four characters at four a quarter last one quarter, two half of one; six are cut at the
    // next note, three (108 ticks) are rounded up to the grid (120).
    EXPECT_EQ(h.Text(), "480,0|0,36900001,90,4861702D|90,36900001,48,7079|120,36900001,90,62697274682D|"
                        "1B0,36900001,78,646179");
    EXPECT_EQ(h.grid->GetEditedEvent(), 3);
    // Each finished syllable is one change of the segment.
    EXPECT_EQ(h.host.steps.size(), 3u);
}

// The edit types in the editor's colours inside a frame of the scheme's outline colour as high
// as the syllable box, and a syllable too long for its box is typed in a narrower font.
TEST(LyricGrid, TheEditTakesTheEditorsColoursSitsInItsFrameAndNarrowsItsFont)
{
    LyricHarness h;
    const KepColor fore = 0x403020;
    const KepColor back = 0xD0F0E0;
    h.editor->ApplyViewSettings(h.editor->GetViewSettings(), fore, back);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    ASSERT_TRUE(h.grid->IsEditing());
    const auto q = [](KepColor c) { return QColor(int(KepRed(c)), int(KepGreen(c)), int(KepBlue(c))).rgb(); };
    QLineEdit* edit = h.grid->GetEdit();
    EXPECT_EQ(edit->palette().color(QPalette::Text).rgb(), q(fore));
    EXPECT_EQ(edit->palette().color(QPalette::Base).rgb(), q(back));
    EXPECT_EQ(edit->width(), 1) << "a free place is a thin mark until a letter is typed";

    // Cut at the next note, "birthday" gets one quarter: narrower than its natural width.
    h.Type("birthday");
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_GT(edit->font().stretch(), 0);
    EXPECT_LT(edit->font().stretch(), 100);

    // Above the edit, the frame's inside is the background and its top edge the outline.
    const QImage face = h.grid->grab().toImage();
    const QRect at = edit->geometry();
    const int x = at.left() + 2;
    int y = at.top() - 1;
    while (y > 0 && face.pixelColor(x, y).rgb() == q(back))
        --y;
    EXPECT_LT(y, at.top() - 1) << "filled with the background above the edit";
    EXPECT_EQ(face.pixelColor(x, y).rgb(), q(GetSchemeElementColor(26, 0)));
}

TEST(LyricGrid, AClickOrDoubleClickOnASyllablePutsTheCaretAtTheClickedCharacter)
{
    LyricHarness h;
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("abcd");
    h.Key(Qt::Key_Return);
    ASSERT_EQ(h.grid->GetPendingTick(), 144);
    QLineEdit* edit = h.grid->GetEdit();
    // With the Text tool: before the first letter, then past the last one.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0) + QPoint(2, 0));
    KepDeliverPosted();
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_EQ(edit->cursorPosition(), 0);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(143));
    KepDeliverPosted();
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_EQ(edit->cursorPosition(), 4);
    // A double click with the selection tool opens the edit the same way.
    h.grid->CloseEdit(false);
    const uint32_t selection = 0;
    h.editor->SetToolState(&selection, nullptr);
    KepDeliverPosted();
    QTest::mouseDClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0) + QPoint(2, 0));
    KepDeliverPosted();
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(h.Text(), "480,0|0,36900001,90,61626364");
}

TEST(LyricGrid, AClickOnASyllableWhileSyllablesAreSelectedTurnsToTheSelectionToolKeepingThem)
{
    LyricHarness h;
    CRynSegmentEvent maker;
    h.grid->Model().InsertEvent(0, *maker.MakeText(72, "Hap-"));
    h.grid->Model().InsertEvent(144, *maker.MakeText(72, "py"));
    h.grid->Model().SelectAll(true);
    ASSERT_EQ(h.editor->GetCurrentTool(), RYN_SEG_TEXT);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(150));
    KepDeliverPosted();
    EXPECT_EQ(h.editor->GetCurrentTool(), 0u);
    EXPECT_FALSE(h.grid->IsEditing());
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0, 1}));
}

TEST(LyricGrid, BackspaceAtTheStartGoesBackWithoutDeletingAndTabStepsForward)
{
    LyricHarness h;
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("one two");
    const std::string typed = h.Text();
    ASSERT_EQ(h.grid->GetEditedEvent(), 1);
    h.Key(Qt::Key_Home);
    h.Key(Qt::Key_Backspace);
    EXPECT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_EQ(h.grid->GetEdit()->text(), "one");
    EXPECT_EQ(h.grid->GetEdit()->cursorPosition(), 3);
    EXPECT_EQ(h.Text(), typed);
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(h.grid->GetEditedEvent(), 1);
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(h.grid->GetPendingTick(), 288);
    h.Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(h.grid->GetEditedEvent(), 1);
}

// Escape, Up and Down are not among the syllable edit's moves: the syllable being typed stays
// open with its text, the Text tool stays chosen and nothing in the segment moves.
TEST(LyricGrid, EscapeUpAndDownLeaveTheSyllableBeingTypedOpen)
{
    LyricHarness h;
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("la");
    const std::string typed = h.Text();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down}) {
        h.Key(key);
        EXPECT_TRUE(h.grid->IsEditing()) << key;
        EXPECT_EQ(h.grid->GetEditedEvent(), 0) << key;
        EXPECT_TRUE(h.grid->GetEdit()->isVisible()) << key;
        EXPECT_EQ(h.grid->GetEdit()->text(), "la") << key;
        EXPECT_EQ(h.editor->GetCurrentTool(), RYN_SEG_TEXT) << key;
        EXPECT_EQ(h.Text(), typed) << key;
    }
}

TEST(LyricGrid, WithoutLinkedNotesTabMovesOneGridStepAndEnterOnAnEmptyPlaceMakesNothing)
{
    LyricHarness h(false);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(h.grid->GetPendingTick(), 24);
    h.Key(Qt::Key_Return);
    EXPECT_EQ(h.Text(), "480,0");
    // Emptying a syllable and moving on removes it.
    h.Type("la");
    EXPECT_EQ(h.Text(), "480,0|18,36900001,48,6C61");
    h.Key(Qt::Key_Backspace);
    h.Key(Qt::Key_Backspace);
    h.Key(Qt::Key_Tab);
    EXPECT_EQ(h.Text(), "480,0");
    // A seventeenth character cannot be typed.
    h.Type("abcdefghijklmnopq");
    EXPECT_EQ(h.grid->GetEdit()->text().size(), 16);
}

// Left and Right follow the caret: a syllable whose start lies left of the view comes back
// into sight as the caret moves through it.
TEST(LyricGrid, MovingTheCaretScrollsItsPlaceIntoView)
{
    LyricHarness h(false);
    SegmentViewSettings view = h.editor->GetViewSettings();
    view.horizontalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    KepDeliverPosted();
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("abcdefghijklmnop");
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    h.Key(Qt::Key_Home);
    h.grid->ScrollBy(-200, 0, true);
    KepDeliverPosted();
    const int32_t away = h.grid->GetScrollX();
    ASSERT_GT(away, 0);
    h.Key(Qt::Key_Right);
    EXPECT_EQ(h.grid->GetEdit()->cursorPosition(), 1);
    EXPECT_LT(h.grid->GetScrollX(), away);
    EXPECT_GE(h.grid->GetEdit()->x() + h.grid->GetEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 0) << "the caret in sight";
}

} // namespace

namespace {

// Syllables at 0 and 144, a quarter note apart and 72 ticks long; the first one selected.
struct LaneSyllables {
    LyricHarness h{false};
    CRynEventGridModel& model = h.grid->Model();

    LaneSyllables()
    {
        CRynSegmentEvent maker;
        model.InsertEvent(0, *maker.MakeText(72, "Hap-"));
        model.InsertEvent(144, *maker.MakeText(72, "py"));
        model.SelectAll(false);
        model.SetSelected(0, true);
    }
    bool Apply(uint32_t attribute, int32_t value, const char* text = nullptr)
    {
        RynLaneValues values;
        if (attribute != 0)
            values.values[attribute] = value;
        if (text != nullptr) {
            values.dataAttribute = RYN_ATTR_TEXT;
            values.dataBytes = text;
        }
        return model.ApplyAttributes(values, nullptr).changed;
    }
};

TEST(LyricLane, ChangesThatMakeSyllablesOverlapAreRefused)
{
    LaneSyllables s;
    const std::string before = s.h.Text();
    struct Case {
        uint32_t attribute;
        int32_t value;
        bool accepted;
    };
    const Case cases[] = {
        {RYN_ATTR_LOCATION, 100, false}, // would end past the next syllable's start
        {RYN_ATTR_DURATION, 145, false},
        {RYN_ATTR_LOCATION, 150, false}, // on top of the next one
        {RYN_ATTR_DURATION, 144, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Apply(c.attribute, c.value), c.accepted) << c.attribute << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(s.h.Text(), before);
        }
    }
    // Two syllables cannot be given one location.
    s.model.SelectAll(true);
    const std::string both = s.h.Text();
    EXPECT_FALSE(s.Apply(RYN_ATTR_LOCATION, 300));
    EXPECT_FALSE(s.Apply(RYN_ATTR_LOCATION, 0)) << "the first one's place is still a new one for the second";
    // Both selected, the first may not grow into the second either.
    EXPECT_FALSE(s.Apply(RYN_ATTR_DURATION, 145));
    EXPECT_EQ(s.h.Text(), both);
    EXPECT_TRUE(s.Apply(RYN_ATTR_DURATION, 100));
}

TEST(LyricLane, AnEmptyTextDeletesTheSingleSyllable)
{
    LaneSyllables s;
    EXPECT_TRUE(s.Apply(0, 0, ""));
    ASSERT_EQ(s.h.editor->GetSegment()->GetCount(), 1);
    EXPECT_EQ(s.h.editor->GetSegment()->GetTime(0), 144);
    EXPECT_FALSE(s.model.HasSelection());
}

} // namespace

namespace {

std::vector<std::string> LaneRows(const CRynSegmentPropCtrl& lane)
{
    std::vector<std::string> names;
    for (int i = 0; i < lane.Grid()->GetRowCount(); ++i)
        names.push_back(lane.Grid()->GetRow(i).name);
    return names;
}

TEST(LyricLane, DescribesTheSyllableBeingTypedAndAfterwardsTheSelection)
{
    LyricHarness h;
    ASSERT_TRUE(h.editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    KepDeliverPosted();
    h.editor->ApplyViewSettings(h.editor->GetViewSettings(), 0x000000, 0xFFFFFF);
    const CRynSegmentPropCtrl* lane = h.editor->GetLane();
    ASSERT_TRUE(lane->isVisible());

    // A free place being typed at: only where it is.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(144));
    KepDeliverPosted();
    ASSERT_EQ(h.grid->GetPendingTick(), 144);
    EXPECT_EQ(lane->GetMode(), 1);
    EXPECT_EQ(LaneRows(*lane), (std::vector<std::string>{"Location"}));
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_LOCATION), "2.2.000");

    // The syllable as it is typed: its text and the duration the text gives it.
    h.Type("la");
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    EXPECT_EQ(LaneRows(*lane), (std::vector<std::string>{"Location", "Type", "Duration", "Text"}));
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_TEXT), "la");
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_DURATION), "0.072");

    // The next place, still empty.
    h.Key(Qt::Key_Tab);
    ASSERT_EQ(h.grid->GetPendingTick(), 288);
    EXPECT_EQ(LaneRows(*lane), (std::vector<std::string>{"Location"}));
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_LOCATION), "2.3.000");

    // Back on the syllable, then the focus leaves the edit: the tool is released and the
    // syllable stays selected, so the lane can change it.
    h.Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    h.grid->ReleaseTool();
    KepDeliverPosted();
    EXPECT_FALSE(h.grid->IsEditing());
    EXPECT_EQ(h.grid->Model().GetState()->tool, 0u);
    EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{0}));
    EXPECT_EQ(lane->GetMode(), 1);
    EXPECT_EQ(lane->GetRowText(RYN_ATTR_TEXT), "la");
}

TEST(LyricLane, ANewCellClosesTheEditWithoutTouchingTheOldOne)
{
    LyricHarness h;
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("la");
    ASSERT_EQ(h.grid->GetEditedEvent(), 0);
    const size_t steps = h.host.steps.size();
    CRynLyricSegment other;
    other.SetLength(h.segment.GetLength(), kRes);
    h.editor->SetSegment(&other, &h.part, &h.setting, h.placement, 1, nullptr, false, 0x8000);
    KepDeliverPosted();
    EXPECT_FALSE(h.grid->IsEditing());
    EXPECT_FALSE(h.grid->GetEdit()->isVisible());
    EXPECT_EQ(h.Text(), "480,0");
    EXPECT_EQ(h.host.steps.size(), steps);
}

} // namespace

namespace {

// Recording shows the cell without input: the open edit closes, what was typed stays in the
// segment as one change, and neither typing nor a press with the Text tool edits any more.
TEST(LyricGrid, RecordDisplayClosesTheEditKeepingWhatWasTyped)
{
    LyricHarness h;
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(0));
    KepDeliverPosted();
    h.Type("Hap");
    ASSERT_TRUE(h.grid->IsEditing());
    const size_t steps = h.host.steps.size();
    h.editor->SetRecordMode(true);
    KepDeliverPosted();
    EXPECT_FALSE(h.grid->IsEditing());
    EXPECT_FALSE(h.grid->GetEdit()->isVisible());
    const std::string typed = "480,0|0,36900001,78,486170";
    EXPECT_EQ(h.Text(), typed);
    ASSERT_EQ(h.host.steps.size(), steps + 1);
    EXPECT_EQ(h.host.steps.back().after, typed);

    QTest::keyClicks(h.grid->GetEdit(), "py");
    QTest::keyClicks(h.grid, "py");
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(144));
    KepDeliverPosted();
    EXPECT_FALSE(h.grid->IsEditing());
    EXPECT_EQ(h.Text(), typed);
    EXPECT_EQ(h.host.steps.size(), steps + 1);

    h.editor->SetRecordMode(false);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(144));
    KepDeliverPosted();
    EXPECT_EQ(h.grid->GetPendingTick(), 144);
}

// A syllable typed into a repeating cell joins the syllables the cell repeated.
TEST(LyricGrid, ASyllableTypedIntoARepeatCellKeepsTheRepeatedSyllables)
{
    LyricHarness h;
    CRynLyricSegment before;
    before.SetLength(0x240, kRes);
    CRynSegmentEvent maker;
    before.Insert(0, maker.MakeText(0x48, "la"), false);
    h.placement.repeatSource = &before;
    h.segment.SetFillMode(CRynSegment::kFillRepeat);
    h.editor->SetSegment(&h.segment, &h.part, &h.setting, h.placement, 1, &h.link, false, 0x8000);
    const uint32_t text = RYN_SEG_TEXT;
    h.editor->SetToolState(&text, nullptr);
    KepDeliverPosted();
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(144));
    KepDeliverPosted();
    ASSERT_EQ(h.grid->GetPendingTick(), 144);
    h.Type("so");
    EXPECT_EQ(h.Text(), "480,0|0,36900001,48,6C61|90,36900001,48,736F|240,36900001,48,6C61");
    EXPECT_EQ(h.grid->GetEditedEvent(), 1);
}

} // namespace

namespace {

// A zoom while a syllable is being typed lays the editor out anew; the syllable being typed
// stays in sight with the ruler over it, so what is typed can be read.
TEST(LyricGrid, AZoomWhileTypingKeepsTheSyllableInSight)
{
    LyricHarness h(false);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, h.At(1080));
    KepDeliverPosted();
    ASSERT_TRUE(h.grid->IsEditing());
    h.Type("la");
    ASSERT_NE(h.grid->GetEditedEvent(), KEP_NONE);
    const int32_t tick = h.editor->GetSegment()->GetTime(h.grid->GetEditedEvent());
    ASSERT_GT(tick, 1000);
    SegmentViewSettings view = h.editor->GetViewSettings();
    view.horizontalZoom = 400;
    h.editor->ApplyViewSettings(view, 0x000000, 0xFFFFFF);
    KepDeliverPosted();
    ASSERT_TRUE(h.grid->IsEditing());
    const QRect edit = h.grid->GetEdit()->geometry();
    EXPECT_GE(edit.left(), 0);
    EXPECT_LE(edit.right(), h.grid->width());
    const int32_t x = h.editor->GetLayout().TickToViewX(tick, h.grid->GetScrollX());
    EXPECT_GE(x, 0);
    EXPECT_LT(x, h.grid->width());
    EXPECT_EQ(h.editor->GetRuler()->GetScrollX(), h.grid->GetScrollX());
    h.Type("x");
    EXPECT_EQ(TextOf(*h.editor->GetSegment()).find("6C6178") != std::string::npos, true) << "typing goes on";
}

} // namespace
