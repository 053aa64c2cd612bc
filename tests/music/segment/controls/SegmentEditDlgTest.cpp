#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "DisplayApp.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepToolComboCtrl.h"
#include "framework/drawing/KepColors.h"
#include "framework/icons/KepIconManager.h"
#include "music/events/RynLyricSegment.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynSegmentEditDlg.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "ResourceIcons.h"
#include "TestData.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <QTest>

namespace {

using segtest::kRes;
using segtest::TextOf;

// Records the question instead of showing it.
class TestDialog : public CRynSegmentEditDlg {
public:
    std::vector<std::string> asked;
    int answer = 7; // IDNO

protected:
    int AskUser(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }
};

// A melody cell over song bars 1-2 of four 4/4 bars, or a one-bar cell.
struct DialogFixture {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    CRynMelodySegment segment;
    CKepEventKernel range;
    SegmentPlacement placement;
    TestDialog dialog;

    explicit DialogFixture(int32_t lastBar = 2, const SegmentViewSettings& view = DefaultSegmentView(),
                           const RynPartContext* context = nullptr)
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        CRynSegmentEvent maker;
        range.Copy(*maker.MakeNoteRange(60, 72));
        part.trackId = 0x0400;
        part.name = "Melody";
        part.rangeSetting.Copy(range);
        segment.SetLength(sigs.GetBarsLength(1, lastBar), kRes);
        CRynSegmentEvent note;
        note.MakeNote(72, 64, 100);
        segment.Insert(0, note.GetKernel(), false);
        placement.resolution = kRes;
        placement.segmentKind = 4;
        placement.firstBar = 1;
        placement.lastBar = lastBar;
        placement.timeSigs = &sigs;
        dialog.SetSegment(&segment, part, nullptr, placement, nullptr, 0, 0, 1, view, nullptr, true);
        if (context != nullptr)
            dialog.SetPartContext(*context, nullptr);
        EXPECT_TRUE(dialog.Create());
        KepDeliverPosted();
    }

    bool Enabled(int id) const
    {
        const QWidget* item = dialog.GetDlgItem(id);
        return item != nullptr && item->isEnabled();
    }
    void Click(int id)
    {
        if (QWidget* item = dialog.GetDlgItem(id))
            QTest::mouseClick(item, Qt::LeftButton);
        KepDeliverPosted();
    }
    std::string Text() const { return TextOf(*dialog.GetSegment()); }
};

TEST(SegmentEditDialog, OpensOnTheCellWithThePartsNameAndLeavesTheSongsSegmentAlone)
{
    DialogFixture f;
    EXPECT_EQ(f.dialog.windowTitle().toStdString(), "Edit Melody Segment");
    ASSERT_NE(f.dialog.GetEditor(), nullptr);
    EXPECT_EQ(f.Text(), TextOf(f.segment));
    const std::string stored = TextOf(f.segment);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
    KepDeliverPosted();
    EXPECT_EQ(f.Text(), "480,0");
    EXPECT_EQ(TextOf(f.segment), stored);
}

TEST(SegmentEditDialog, EachEditIsOneUndoStepOfTheDialogAndRedoBringsItBack)
{
    DialogFixture f;
    const std::string before = f.Text();
    ASSERT_FALSE(f.Enabled(11460));
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdLouder);
    KepDeliverPosted();
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
    KepDeliverPosted();
    EXPECT_EQ(f.Text(), "480,0");
    EXPECT_TRUE(f.Enabled(11460));
    f.Click(11460);
    KepDeliverPosted();
    EXPECT_EQ(f.Text(), "480,0|0,34120001,48,40,6B");
    QTest::keyClick(&f.dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), before);
    EXPECT_FALSE(f.dialog.CanUndo());
    QTest::keyClick(&f.dialog, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&f.dialog, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), "480,0");
}

TEST(SegmentEditDialog, ViewControlsChangeTheViewRecordThatTheCallerReadsAfterCancel)
{
    DialogFixture f;
    EXPECT_FALSE(f.dialog.IsViewChanged());
    f.Click(11388);
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetViewSettings().horizontalZoom, 125);
    EXPECT_EQ(f.dialog.GetEditor()->GetViewSettings().horizontalZoom, 125);
    auto* hzoom = dynamic_cast<CKepDropValueCtrl*>(f.dialog.GetDlgItem(11387));
    ASSERT_NE(hzoom, nullptr);
    EXPECT_EQ(hzoom->GetValue(0), 125);
    // A zoom that is no step, from Zoom To Width, is shown as it is.
    f.Click(11449);
    KepDeliverPosted();
    const int32_t best = f.dialog.GetViewSettings().horizontalZoom;
    EXPECT_EQ(hzoom->GetValue(0), best);
    EXPECT_EQ(hzoom->GetText(), " " + std::to_string(best) + "%");
    // The list's own choice is taken as the user makes it.
    hzoom->SetValue(200);
    KepSendMessage(&f.dialog, WM_COMMAND, MakeWParam(11387, CBN_SELCHANGE), 0);
    EXPECT_EQ(f.dialog.GetViewSettings().horizontalZoom, 200);
    const int grid = f.dialog.GetViewSettings().grid;
    f.Click(11395);
    EXPECT_EQ(f.dialog.GetViewSettings().grid, grid + 1);
    f.Click(11454);
    EXPECT_EQ(f.dialog.GetViewSettings().properties, 1);
    const QWidget* lane = f.dialog.GetEditor()->GetLane();
    EXPECT_TRUE(lane != nullptr && lane->isVisible());
    // Cancel: nothing asked, the view record still handed back.
    f.Click(2);
    EXPECT_EQ(f.dialog.GetResult(), 2);
    EXPECT_TRUE(f.dialog.IsViewChanged());
    EXPECT_TRUE(f.dialog.asked.empty());
}

TEST(SegmentEditDialog, ZoomButtonsGoToTheNextListedValueFromAZoomBetweenSteps)
{
    // A zoom from Zoom To Width or Height lies between the list's steps; the buttons go to
    // the nearest listed value in their direction, and do nothing past the list's ends.
    const struct {
        bool horizontal;
        int32_t zoom;
        int button;
        int32_t expected;
    } cases[] = {
        {true, 87, 11389, 80},  {true, 87, 11388, 100}, {true, 20, 11388, 25},  {true, 20, 11389, 20},
        {true, 400, 11388, 400}, {false, 87, 11392, 80}, {false, 150, 11391, 160}, {false, 30, 11392, 25},
    };
    for (const auto& c : cases) {
        SegmentViewSettings view = DefaultSegmentView();
        (c.horizontal ? view.horizontalZoom : view.verticalZoom) = c.zoom;
        DialogFixture f(2, view);
        f.Click(c.button);
        const SegmentViewSettings& now = f.dialog.GetViewSettings();
        EXPECT_EQ(c.horizontal ? now.horizontalZoom : now.verticalZoom, c.expected)
            << c.zoom << " button " << c.button;
        EXPECT_EQ(f.dialog.IsViewChanged(), c.expected != c.zoom) << c.zoom << " button " << c.button;
    }
}

// The user's settings call a bar a measure.
class MeasureApp : public DisplayApp {
public:
    std::string ExpandPlaceholders(const std::string& text) const override
    {
        std::string out = text;
        for (size_t at = out.find("#Bar#"); at != std::string::npos; at = out.find("#Bar#"))
            out.replace(at, 5, "Measure");
        return out;
    }
};

// The part's colour element brings its font as well: the editor writes the part's texts in it,
// as the song's Track view does.
TEST(SegmentEditDialog, TextsTakeTheFontOfThePartsColourElement)
{
    DisplayApp app;
    constexpr uint16_t kChordColour = 207; // a colour element with a face of its own
    KepLogFont own;
    ASSERT_TRUE(SegmentElementOwnFont(kChordColour, own));
    RynPartContext context;
    context.values[0] = kChordColour;
    context.values[1] = 206;
    DialogFixture f(2, DefaultSegmentView(), &context);
    ASSERT_NE(f.dialog.GetEditor(), nullptr);
    const KepLogFont& label = f.dialog.GetEditor()->GetLayout().GetLabelFont();
    EXPECT_EQ(label.faceName, own.faceName);
    EXPECT_EQ(label.weight, own.weight);
}

// Escape in the editor picks the selection tool wherever the focus is, also while a syllable is
// being typed: the syllable keeps what was typed and ends up selected.
TEST(SegmentEditDialog, EscapeWhileTypingASyllablePicksTheSelectionToolWithTheSyllableSelected)
{
    KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
    CRynTimeSigArray sigs;
    sigs.Reset(kRes);
    sigs.AppendBars(0x0404, 4);
    CRynSegmentEvent maker;
    CKepEventKernel layoutSetting;
    layoutSetting.Copy(*maker.MakeLyricLayout(4, 0x00010004, 0, 15));
    RynPartRecord part;
    part.trackId = 0x0600;
    part.name = "Lyrics";
    part.rangeSetting.Copy(layoutSetting);
    CRynLyricSegment segment;
    segment.SetLength(sigs.GetBarsLength(1, 2), kRes);
    SegmentPlacement placement;
    placement.resolution = kRes;
    placement.segmentKind = 6;
    placement.firstBar = 1;
    placement.lastBar = 2;
    placement.timeSigs = &sigs;
    TestDialog dialog;
    dialog.SetSegment(&segment, part, nullptr, placement, nullptr, 0, 0, 1, DefaultSegmentView(), nullptr, true);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    KepDeliverPosted();
    CRynSegmentCtrl* editor = dialog.GetEditor();
    ASSERT_NE(editor, nullptr);
    auto* grid = dynamic_cast<CRynLyricDataCtrl*>(editor->GetGrid());
    ASSERT_NE(grid, nullptr);
    const uint32_t text = RYN_SEG_TEXT;
    editor->SetToolState(&text, nullptr);
    const CRynSegmentLayout& layout = editor->GetLayout();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier,
                      QPoint(layout.TickToViewX(0, grid->GetScrollX()) + 1,
                             layout.RowToViewY(0, grid->GetScrollY()) - layout.GetRowHeight() / 2));
    KepDeliverPosted();
    ASSERT_TRUE(grid->IsEditing());
    QTest::keyClicks(grid->GetEdit(), "la");
    KepDeliverPosted();
    ASSERT_EQ(grid->GetEditedEvent(), 0);
    QTest::keyClick(grid->GetEdit(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(editor->GetCurrentTool(), 0u);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(editor->GetSelection(), (std::vector<int32_t>{0}));
    EXPECT_EQ(TextOf(*dialog.GetSegment()), "480,0|0,36900001,48,6C61");
}

TEST(SegmentEditDialog, PlayBarButtonsNameTheBarAsTheSettingsDo)
{
    MeasureApp app;
    DialogFixture f;
    for (const auto& [id, text] : {std::pair{11484, "Play Measure"}, std::pair{11483, "Play Measure Solo"}}) {
        const auto* button = dynamic_cast<const CKepButton*>(f.dialog.GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetText(), text);
        EXPECT_EQ(button->toolTip().toStdString(), text);
    }
}

TEST(SegmentEditDialog, RepeatRemovesTheEventsAndUndoBringsThemBack)
{
    DialogFixture f;
    const std::string before = f.Text();
    f.Click(11451);
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetSegment()->GetFillMode(), CRynSegment::kFillRepeat);
    EXPECT_EQ(f.dialog.GetSegment()->GetCount(), 0);
    EXPECT_FALSE(f.Enabled(11452));
    f.dialog.UndoRedo(true);
    EXPECT_EQ(f.Text(), before);
    EXPECT_EQ(f.dialog.GetSegment()->GetFillMode(), CRynSegment::kFillEvents);
}

TEST(SegmentEditDialog, CheckButtonsShowPressedWhileTheirSettingIsOn)
{
    DialogFixture f;
    const struct {
        int id;
        std::function<bool()> on;
    } cases[] = {
        {11394, [&] { return f.dialog.GetViewSettings().snap != 0; }},
        {11454, [&] { return f.dialog.GetViewSettings().properties != 0; }},
        {11451, [&] { return f.dialog.GetSegment()->GetFillMode() == CRynSegment::kFillRepeat; }},
    };
    for (const auto& c : cases) {
        auto* button = dynamic_cast<CKepButton*>(f.dialog.GetDlgItem(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->ButtonType(), BS_CHECKBOX) << c.id;
        std::vector<QImage> faces;
        for (int click = 0; click < 2; ++click) {
            f.Click(c.id);
            EXPECT_EQ(f.dialog.IsDlgButtonChecked(c.id), c.on()) << c.id;
            EXPECT_EQ(button->GetCheck(), c.on()) << c.id;
            faces.push_back(button->PaintedFace());
        }
        EXPECT_NE(faces[0], faces[1]) << c.id << " looks the same on and off";
    }
}

// The tools are icon buttons: a click gives the editor that tool, and a tool the editor takes
// by itself shows as current, one past the last button in the variable slot.
TEST(SegmentEditDialog, AToolClickedInTheToolBoxBecomesTheEditorsTool)
{
    DialogFixture f;
    CKepToolComboCtrl* box = f.dialog.GetToolBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(f.dialog.GetDlgItem(11402), box);
    ASSERT_EQ(box->GetToolCount(), 6) << "the selection tool and five note tools as buttons";
    EXPECT_EQ(box->Tools().images[0], 9687u);
    EXPECT_EQ(box->Tools().names[0], "Selection");
    EXPECT_EQ(box->GetToolId(7), 0x34130007u) << "the last tool waits in the drop-down list";
    const KepRect rect = box->GetToolRect(2);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), 0x34140003u);
    EXPECT_EQ(box->GetCurrentIndex(), 2);

    f.dialog.GetEditor()->ExecuteCommand(60016 + 7);
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), 0x34130007u);
    EXPECT_EQ(box->GetCurrentIndex(), 7);
    EXPECT_EQ(box->Tools().ids[5], 0x34130007u) << "the variable slot shows it";
    QTest::keyClick(&f.dialog, Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), 0u);
    EXPECT_EQ(box->GetCurrentIndex(), 0);
}

// Escape picks the selection tool wherever the focus is in the dialog, also on the tool box's
// drop button, which keeps every other key for itself; the dialog stays open.
TEST(SegmentEditDialog, EscapeOnTheToolBoxPicksTheSelectionTool)
{
    DialogFixture f;
    CKepToolComboCtrl* box = f.dialog.GetToolBox();
    ASSERT_NE(box, nullptr);
    f.dialog.GetEditor()->ExecuteCommand(60016 + 2);
    KepDeliverPosted();
    ASSERT_NE(f.dialog.GetEditor()->GetCurrentTool(), 0u);
    box->DropButton()->setFocus();
    QTest::keyClick(box->DropButton(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), 0u);
    EXPECT_TRUE(f.dialog.isVisible());
}

// The arrow keys step through the tools of the open drop-down list, each step the editor's
// tool, and the list stays open for the next step; Escape closes it with the tool that was
// current when it opened.
TEST(SegmentEditDialog, ArrowKeysInTheToolListStepAndEscapeRestoresTheOpeningTool)
{
    DialogFixture f;
    f.dialog.show();
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    CKepToolComboCtrl* box = f.dialog.GetToolBox();
    ASSERT_NE(box, nullptr);
    const KepRect rect = box->GetToolRect(2);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    KepDeliverPosted();
    const uint32_t opening = f.dialog.GetEditor()->GetCurrentTool();
    ASSERT_EQ(opening, box->GetToolId(2));
    QTest::mouseClick(box->DropButton(), Qt::LeftButton);
    KepDeliverPosted();
    CKepDropHolder* holder = box->Holder();
    ASSERT_TRUE(holder->IsOpen());
    for (int step = 1; step <= 2; ++step) {
        ASSERT_NE(holder->GetList(), nullptr) << step;
        QTest::keyClick(holder->GetList(), Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_TRUE(holder->IsOpen()) << "step " << step;
        EXPECT_EQ(box->GetCurrentIndex(), box->GetSplit() + step - 1) << step;
        EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), box->GetCurrentTool()) << step;
    }
    ASSERT_NE(holder->GetList(), nullptr);
    QTest::keyClick(holder->GetList(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_FALSE(holder->IsOpen());
    EXPECT_EQ(f.dialog.GetEditor()->GetCurrentTool(), opening);
    EXPECT_EQ(box->GetCurrentTool(), opening);
    EXPECT_TRUE(f.dialog.isVisible());
}

// The dialog takes Escape and the clipboard and undo keys before the control that has the
// focus: in a row editor of the property lane, Escape picks the selection tool (the row editor
// does not merely restore its text) and Ctrl+Z undoes the last edit of the segment.
TEST(SegmentEditDialog, EscapeAndUndoKeysInThePropertyLaneAreTheDialogs)
{
    DialogFixture f;
    CRynSegmentCtrl* editor = f.dialog.GetEditor();
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    KepDeliverPosted();
    CKepPropGridCtrl* lane = editor->GetLane()->Grid();
    const auto openRow = [&]() -> QWidget* {
        const int row = lane->FindRow(int32_t(RYN_ATTR_VELOCITY));
        if (row == KEP_NONE)
            return nullptr;
        lane->BeginEdit(row);
        QWidget* edit = lane->Editor();
        edit->setFocus();
        QTest::keyClicks(edit, "7");
        return edit;
    };

    const uint32_t tool = RYN_SEG_NOTE;
    CRynSegmentEvent defaults;
    const int32_t values[12] = {100, 0, 0, 50, 0, 0, 50, 2, 64, 2, 16, 1};
    defaults.MakeToolDefaults(values);
    editor->SetToolState(&tool, defaults.GetKernel());
    KepDeliverPosted();
    QWidget* edit = openRow();
    ASSERT_NE(edit, nullptr) << "the tool's defaults show a velocity row";
    QTest::keyClick(edit, Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_EQ(editor->GetCurrentTool(), 0u);
    EXPECT_TRUE(f.dialog.isVisible());

    const std::string before = f.Text();
    editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    editor->ExecuteCommand(CRynSegmentCtrl::kCmdLouder);
    KepDeliverPosted();
    ASSERT_NE(f.Text(), before);
    edit = openRow();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    KepDeliverPosted();
    EXPECT_EQ(f.Text(), before);
    EXPECT_FALSE(f.dialog.CanUndo());
}

// Ctrl+Z while a value is typed in the property lane undoes the last edit even when the undo
// rebuilds the lane's rows (another kind): the typed value is dropped, not stored over it.
TEST(SegmentEditDialog, UndoOfAKindChangeWhileTypingInTheLaneDropsTheTypedValue)
{
    DialogFixture f;
    CRynSegmentCtrl* editor = f.dialog.GetEditor();
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdProperties));
    KepDeliverPosted();
    CRynSegmentEvent defaults;
    const int32_t values[12] = {100, 0, 0, 50, 0, 0, 50, 2, 64, 2, 16, 1};
    defaults.MakeToolDefaults(values);
    const uint32_t selectionTool = 0;
    editor->SetToolState(&selectionTool, defaults.GetKernel());
    const std::string before = f.Text();
    editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdFirstChange + 2));
    KepDeliverPosted();
    ASSERT_NE(f.Text(), before) << "the note became another kind";
    CKepPropGridCtrl* lane = editor->GetLane()->Grid();
    const int row = lane->FindRow(int32_t(RYN_ATTR_VELOCITY));
    ASSERT_NE(row, KEP_NONE);
    lane->BeginEdit(row);
    QWidget* edit = lane->Editor();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    KepDeliverPosted();
    EXPECT_EQ(f.Text(), before);
    EXPECT_FALSE(f.dialog.CanUndo());
}

// The editor and the three lists sit in edit frames of the workspace colours (Office Blue
// when no settings say otherwise), and Part Setup's tip names the part.
TEST(SegmentEditDialog, TheEditorAndItsListsAreFramedAndPartSetupNamesThePart)
{
    DialogFixture f;
    EXPECT_EQ(f.dialog.GetDlgItem(11438)->toolTip().toStdString(), "Setup Melody");
    const QImage face = f.dialog.grab().toImage();
    const KepColor dark = GetSchemeElementColor(4, 1);
    const QColor expected(int(KepRed(dark)), int(KepGreen(dark)), int(KepBlue(dark)));
    for (int id : {11397, 11387, 11390, 11393}) {
        const QRect item = f.dialog.GetDlgItem(id)->geometry();
        const QPoint outside(item.left() - 2, item.center().y());
        EXPECT_EQ(face.pixelColor(outside).rgb(), expected.rgb()) << id;
    }
}
// The tips of the dialog's buttons and lists show in the dialog's font, whatever font another
// window's tip left behind.
TEST(SegmentEditDialog, TipsShowInTheDialogsFont)
{
    DialogFixture f;
    const QFont other(QStringLiteral("DejaVu Serif"), 23);
    for (const int id : {11438, 11486, 11449, 11387}) {
        SCOPED_TRACE(id);
        QWidget* item = f.dialog.GetDlgItem(id);
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(item->toolTip().isEmpty());
        QToolTip::setFont(other);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(item, &tip);
        EXPECT_EQ(QToolTip::font(), f.dialog.font());
        QToolTip::hideText();
    }
}

// Without a selection Tab keeps the keys in the editor: it goes to the lane when the lane is
// shown, which has no rows to take them and hands them back; it never goes to the buttons.
TEST(SegmentEditDialog, TabWithoutASelectionNeverLeavesTheEditor)
{
    DialogFixture f;
    f.dialog.show();
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    CRynSegmentCtrl* editor = f.dialog.GetEditor();
    QWidget* grid = editor->GetGrid();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_FALSE(editor->HasSelection());
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus()) << "the lane is hidden";

    f.Click(11454);
    ASSERT_TRUE(editor->GetLane()->isVisible());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(editor->isAncestorOf(QApplication::focusWidget()));
}

// The editor takes every key: Enter pressed while working in the grid does not close the
// dialog.
TEST(SegmentEditDialog, EnterInTheEditorKeepsTheDialogOpen)
{
    DialogFixture f;
    f.dialog.show();
    f.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    QWidget* grid = f.dialog.GetEditor()->GetGrid();
    grid->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(grid, key);
        KepDeliverPosted();
        EXPECT_TRUE(f.dialog.isVisible()) << key;
        EXPECT_TRUE(grid->hasFocus()) << key;
    }
}

// Writes the dialog's picture when KES_SHOT_DIR names a folder, to look at it.
TEST(SegmentEditDialog, PictureForReview)
{
    const char* folder = std::getenv("KES_SHOT_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "KES_SHOT_DIR is not set";
    ResourceIcons icons;
    const CKepThemeXP* theme = CKepCtrl::Theme();
    KepIconProvider* saved = CKepCtrl::Icons();
    CKepCtrl::SetGlobals(theme, &icons);
    {
        DialogFixture f;
        f.Click(11454);
        f.dialog.grab().save(QString(folder) + "/edit-segment.png");
    }
    CKepCtrl::SetGlobals(theme, saved);
}

TEST(SegmentEditDialog, BarButtonsMoveInsideTheCellAndAOneBarCellDisablesThem)
{
    DialogFixture f;
    f.Click(11458);
    EXPECT_EQ(f.dialog.GetCurrentBar(), 2);
    EXPECT_TRUE(f.dialog.IsBarChanged());
    f.Click(11458);
    EXPECT_EQ(f.dialog.GetCurrentBar(), 2);
    f.Click(11328);
    EXPECT_EQ(f.dialog.GetCurrentBar(), 1);

    DialogFixture one(1);
    for (int id : {11328, 11456, 11458})
        EXPECT_FALSE(one.Enabled(id)) << id;
}

TEST(SegmentEditDialog, CloseBoxAsksOnlyAfterAnEditAndNoKeepsTheDialogOpen)
{
    DialogFixture f;
    QTest::keyClick(&f.dialog, Qt::Key_Escape);
    EXPECT_TRUE(f.dialog.isVisible());
    ASSERT_NE(f.dialog.GetEditor(), nullptr);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll);
    f.dialog.GetEditor()->ExecuteCommand(CRynSegmentCtrl::kCmdDelete);
    KepDeliverPosted();
    f.dialog.close();
    ASSERT_EQ(f.dialog.asked.size(), 1u);
    EXPECT_TRUE(f.dialog.isVisible());
    f.dialog.answer = 6; // IDYES
    f.dialog.close();
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.dialog.GetResult(), 2);
}

} // namespace
