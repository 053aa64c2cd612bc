/*
 * Checks a property grid from its stored values up to mouse and keyboard editing. Each row holds
 * an integer fitted to its type and shows it as text; a text row instead asks the parent to format
 * and parse its content. Selecting a row puts an editor or a drop list on it, and moving the focus
 * away commits what was typed. The parent hears of changes and of navigation past the ends through
 * commands, which the tests read after KepDeliverPosted. Most editing tests share the GridEditTest
 * fixture.
 */
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepDrawItem.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

// Fields not passed here, such as parameter, suffix, flags and the list pointers, keep the
// defaults of CKepPropRow; callers set them afterwards on the returned copy.
CKepPropRow Row(int32_t id, uint32_t type, const char* name, int32_t minimum = 0, int32_t maximum = 0) {
    CKepPropRow row;
    row.id = id;
    row.type = type;
    row.name = name;
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}

TEST(PropGrid, ValuesAreFittedToTheirRowType) {
    struct Case {
        uint32_t type;
        int32_t value, fitted;
    };
    // Every row is given the bounds 1 to 10. Labels, headings and texts hold no number and give 0;
    // the number types are clamped, so 12 becomes 10 and -3 becomes 1. A switch is reduced to 0 or
    // 1 and a list value passes unchanged, both regardless of the bounds.
    const Case cases[] = {{KEP_ROW_LABEL, 5, 0}, {KEP_ROW_HEADING, 5, 0}, {KEP_ROW_TEXT, 5, 0},
                          {KEP_ROW_INTEGER, 12, 10}, {KEP_ROW_UNITS, -3, 1}, {KEP_ROW_FORMATTED, 7, 7},
                          {KEP_ROW_SWITCH, 5, 1}, {KEP_ROW_SWITCH, 0, 0}, {KEP_ROW_LIST, 99, 99}};
    for (const Case& c : cases)
        EXPECT_EQ(CKepPropGridCtrl::NormalizeValue(c.value, Row(1, c.type, "", 1, 10)), c.fitted) << c.type;
}

TEST(PropGrid, ValueTexts) {
    CKepPropGridCtrl grid;
    std::vector<int32_t> values{1, 2};
    std::vector<std::string> texts{"One", "Two\tII"};
    CKepPropRow units = Row(1, KEP_ROW_UNITS, "Length", 0, 1000);
    // The parameter is the number of parts in a whole unit: 9 is 2 wholes and 1 of 4, shown as
    // 2+1/4, while 3 has no whole part and shows as 3/4.
    units.parameter = 4;
    units.suffix = "beats";
    CKepPropRow list = Row(2, KEP_ROW_LIST, "Choice");
    // The two vectors run in parallel, so value 2 shows texts[1]. A value missing from the list,
    // such as 7, shows as !! and the number.
    list.values = &values;
    list.texts = &texts;
    CKepPropRow sw = Row(3, KEP_ROW_SWITCH, "Loop");
    CKepPropRow number = Row(4, KEP_ROW_INTEGER, "Tempo", 20, 300);
    number.prefix = "q=";
    grid.AddRow(units, 9, false);
    grid.AddRow(units, 3, false);
    grid.AddRow(list, 7, false);
    grid.AddRow(list, 2, false);
    grid.AddRow(sw, 5, false);
    grid.AddRow(number, 120, false);
    grid.AddRow(number, 0, true);
    const char* expected[] = {"2+1/4 beats", "3/4 beats", "!! 7", "Two\tII", "True", "q=120", ""};
    for (int i = 0; i < grid.GetRowCount(); ++i)
        EXPECT_EQ(grid.GetValueText(i), expected[i]) << i;
    // The switch was added with 5 but reads back as 1, so AddRow fits the value before storing it.
    EXPECT_EQ(grid.GetValue(4), 1);
    EXPECT_TRUE(grid.IsValueUnset(6));
    // FindRow takes an id and returns a row index: id 3 is the fifth row, index 4. An unknown id
    // gives KEP_NONE and counts as unset.
    EXPECT_EQ(grid.FindRow(3), 4);
    EXPECT_EQ(grid.FindRow(99), KEP_NONE);
    EXPECT_TRUE(grid.IsValueUnsetById(99));
    // The maximum of 300 needs three digits; the prefix q= is not counted.
    EXPECT_EQ(grid.MaxValueChars(5), 3);
    EXPECT_EQ(grid.MaxValueChars(0), 5);  // "250+3": digits(250) + digits(3) + 1
}

// A grid with five rows inside a sink that plays the parent. Tests address rows by index, not id:
// 0 is a heading, 1 a number holding 5, 2 a number without a value, 3 a text and 4 a list without
// a value.
class GridEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink.resize(400, 300);
        grid = new CKepPropGridCtrl(&sink);
        // The sink records commands as pairs of control id and code, so the tests look for this
        // id.
        KepSetControlId(grid, 7278);
        grid->setGeometry(10, 10, 300, 200);
        grid->Reset(14, 16, 2);
        grid->AddRow(Row(0, KEP_ROW_HEADING, "General"), 0, false);
        grid->AddRow(Row(10, KEP_ROW_INTEGER, "Volume", 0, 10), 5, false);
        grid->AddRow(Row(11, KEP_ROW_INTEGER, "Pan", 0, 10), 0, true);
        CKepPropRow text = Row(12, KEP_ROW_TEXT, "Author");
        text.parameter = 40;
        grid->AddRow(text, 0, false);
        CKepPropRow list = Row(13, KEP_ROW_LIST, "Style");
        list.values = &values;
        list.texts = &texts;
        grid->AddRow(list, 0, true);
        // A second focusable widget, needed because an edit is committed when the focus leaves the
        // grid.
        other = new QLineEdit(&sink);
        other->setGeometry(10, 250, 100, 20);
        // Stands in for the parent's side of text rows: a parse request hands over the typed text,
        // which is recorded, and a format request is answered with the text to show. That answer
        // is a string literal, so its pointer stays valid after the return.
        sink.answer = [this](uint32_t message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == KEP_GRID_PARSE) {
                parsed.push_back(reinterpret_cast<const char*>(lParam));
                return 0;
            }
            if (message == KEP_GRID_FORMAT)
                return reinterpret_cast<LRESULT>("Ann");
            return 0;
        };
        sink.show();
        sink.activateWindow();
        // Focus changes and key input need an active window; without one, the commits the tests
        // wait for would not happen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    // Returns the change notices since the last call. Posted messages are delivered first, as
    // notices still in the queue would be missed. Clearing drops the other recorded commands too,
    // so a test that looks for those must do so before calling this.
    int Changes() {
        KepDeliverPosted();
        const auto n = std::count(sink.commands.begin(), sink.commands.end(), std::make_pair(7278, KEP_GN_CHANGED));
        sink.commands.clear();
        return static_cast<int>(n);
    }
    void TypeAndLeave(int row, const char* text) {
        grid->SelectRow(row);
        // The old text is removed explicitly because keyClicks with an empty string sends no keys;
        // this is how a test leaves an emptied field.
        grid->Editor()->selectAll();
        QTest::keyClick(grid->Editor(), Qt::Key_Backspace);
        QTest::keyClicks(grid->Editor(), text);
        other->setFocus();
    }
    // Gives null when the holder has no list or one of another class, so tests assert on it after
    // opening.
    QListWidget* List() { return qobject_cast<QListWidget*>(grid->Holder()->GetList()); }

    NotifySink sink;
    // The grid and the line edit are children of the sink, and Qt deletes them with it.
    CKepPropGridCtrl* grid = nullptr;
    QLineEdit* other = nullptr;
    std::vector<int32_t> values{1, 2, 3};
    std::vector<std::string> texts{"Pop", "Rock", "Swing"};
    std::vector<std::string> parsed;
};

TEST_F(GridEditTest, TypedNumbersAreClampedAndReportedOnlyWhenTheyChange) {
    struct Case {
        int row;
        const char* typed;
        int32_t stored;
        bool unset;
        int changes;
    };
    // The cases build on each other in one grid. Row 1 starts at 5, so the first case stores 10
    // and reports it, and the second finds 10 already there and reports nothing. In row 2 even 0
    // is a change, because the row had no value.
    const Case cases[] = {
        {1, "12", 10, false, 1},  // clamped to the maximum
        {1, "10", 10, false, 0},  // the stored value again
        {1, "", 10, false, 0},    // empty text keeps the value
        {2, "0", 0, false, 1},    // a row without a value gets one
    };
    for (const Case& c : cases) {
        TypeAndLeave(c.row, c.typed);
        EXPECT_EQ(grid->GetCurrentRow(), KEP_NONE) << c.typed;
        EXPECT_EQ(grid->IsValueUnset(c.row), c.unset) << c.typed;
        EXPECT_EQ(grid->GetValue(c.row), c.stored) << c.typed;
        EXPECT_EQ(Changes(), c.changes) << c.typed;
    }
}

TEST_F(GridEditTest, EscapeDropsTypedTextAndCommitsNothing) {
    grid->SelectRow(1);
    QTest::keyClicks(grid->Editor(), "7");
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    KepDeliverPosted();
    // Escape restores the stored 5 but keeps the row in edit. Leaving afterwards commits that same
    // 5, which is no change.
    EXPECT_EQ(grid->GetCurrentRow(), 1);
    EXPECT_EQ(grid->Editor()->GetTextCp(), "5");
    other->setFocus();
    EXPECT_EQ(grid->GetValue(1), 5);
    EXPECT_EQ(Changes(), 0);

    // A text row: Escape must not commit an emptied text through the parent.
    grid->SelectRow(3);
    EXPECT_EQ(grid->Editor()->GetTextCp(), "Ann");
    QTest::keyClicks(grid->Editor(), "x");
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    KepDeliverPosted();
    other->setFocus();
    // Leaving a text row normally sends its text to the parent, so an empty record shows that
    // Escape cancelled that commit too.
    EXPECT_TRUE(parsed.empty());
    EXPECT_EQ(Changes(), 0);
}

// Escape in a row first undoes what is under way there (typed text, an open list); with nothing
// to undo it reaches the dialog, which closes as it would from any other control.
TEST(PropGridEscape, EscapeUndoesTheRowFirstAndThenReachesTheDialog) {
    struct Case {
        const char* what;
        int row;
        bool typed, listOpen;
        // How many times Escape is used up by the row before the next one closes the dialog.
        int escapesThatStay;
    };
    const Case cases[] = {
        {"number row", 0, false, false, 0},
        {"number row, typed", 0, true, false, 1},
        {"list row", 1, false, false, 0},
        {"list row, list open", 1, false, true, 1},
    };
    std::vector<int32_t> values{1, 2};
    std::vector<std::string> texts{"Pop", "Rock"};
    // Each case needs a new dialog, since its last Escape closes the old one. The page, the grid
    // and its editors belong to the dialog and go with it.
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.resize(400, 300);
        auto* page = new NotifySink;
        page->setParent(&dialog);
        page->setGeometry(0, 0, 400, 300);
        auto* grid = new CKepPropGridCtrl(page);
        grid->setGeometry(10, 10, 300, 200);
        grid->Reset(14, 16, 2);
        grid->AddRow(Row(10, KEP_ROW_INTEGER, "Volume", 0, 10), 5, false);
        CKepPropRow list = Row(13, KEP_ROW_LIST, "Style");
        list.values = &values;
        list.texts = &texts;
        grid->AddRow(list, 2, false);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        grid->SelectRow(c.row);
        if (c.typed)
            QTest::keyClicks(grid->Editor(), "7");
        if (c.listOpen) {
            // Sends the notices of the drop button being pressed and released, which open the list
            // and leave it open.
            KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPDOWN), 0);
            KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPRELEASE), 0);
            ASSERT_TRUE(grid->Holder()->IsOpen()) << c.what;
        }
        for (int i = 0; i < c.escapesThatStay; ++i) {
            // The key goes to whichever widget has the focus, as a real one would: the editor, the
            // drop control or the open list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            KepDeliverPosted();
            EXPECT_TRUE(dialog.isVisible()) << c.what;
            EXPECT_FALSE(grid->Holder()->IsOpen()) << c.what;
            EXPECT_EQ(grid->GetCurrentRow(), c.row) << c.what;
        }
        // The typed 7 is gone and the stored 5 remains, also in the cases where nothing was typed.
        EXPECT_EQ(grid->GetValueText(0), "5") << c.what;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        KepDeliverPosted();
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.what;
        EXPECT_EQ(grid->GetValue(1), 2) << c.what;
    }
}

// A value the owner sets on the row in edit is the row's new state: the editor shows it and the
// text typed before is dropped, not stored over it later.
TEST_F(GridEditTest, AValueSetOnTheRowInEditReplacesWhatWasTyped) {
    for (const bool unset : {false, true}) {
        grid->SelectRow(1);
        grid->Editor()->selectAll();
        QTest::keyClicks(grid->Editor(), "7");
        if (unset)
            grid->SetValueUnset(1);
        else
            grid->SetValue(1, 3);
        // Setting the value does not end the edit; it refreshes the editor in place. An unset row
        // shows empty text, and leaving it like that keeps it unset.
        EXPECT_EQ(grid->GetCurrentRow(), 1) << unset;
        EXPECT_EQ(grid->Editor()->GetTextCp(), unset ? "" : "3") << unset;
        other->setFocus();
        EXPECT_EQ(grid->IsValueUnset(1), unset);
        if (!unset)
            EXPECT_EQ(grid->GetValue(1), 3);
        // Values set by the owner's own calls are not reported back as changes; neither is the
        // dropped 7.
        EXPECT_EQ(Changes(), 0) << unset;
    }
}

TEST_F(GridEditTest, TextRowsCommitThroughTheParentEveryTime) {
    // The typed text reaches the parent as a parse request instead of being stored as a number,
    // and one change is reported.
    TypeAndLeave(3, "Bob");
    EXPECT_EQ(parsed, std::vector<std::string>{"Bob"});
    EXPECT_EQ(Changes(), 1);
}

TEST_F(GridEditTest, ListRowsStoreAClickedEntryAndNothingOnEscape) {
    grid->SelectRow(4);
    KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPDOWN), 0);
    KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPRELEASE), 0);
    ASSERT_NE(List(), nullptr);
    QTest::keyClick(List(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_TRUE(grid->IsValueUnset(4));  // no value before, none after
    EXPECT_EQ(Changes(), 0);

    // Opens the list again, so this also shows that a cancelled list leaves the row usable.
    KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPDOWN), 0);
    KepSendMessage(grid, WM_COMMAND, MakeWParam(KEP_GRID_DROP_ID, KEP_DC_DROPRELEASE), 0);
    ASSERT_NE(List(), nullptr);
    // Entry 1 is Rock, whose value is values[1] = 2. Item rectangles are in viewport coordinates,
    // so the click must go to the viewport.
    const QRect entry = List()->visualItemRect(List()->item(1));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, entry.center());
    KepDeliverPosted();
    EXPECT_FALSE(grid->IsValueUnset(4));
    EXPECT_EQ(grid->GetValue(4), 2);
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(grid->GetValueText(4), "Rock");
}

TEST_F(GridEditTest, AClickedListRowKeepsItsNoValueTextAndItsListDrawsLikeTheCell) {
    // GetRow is copied, altered and handed back through SetRow; changing the copy alone would not
    // reach the grid.
    CKepPropRow style = grid->GetRow(4);
    style.noValueText = "(mixed)";
    grid->SetRow(4, style);
    const KepRect cell = grid->GetRowRect(false, 4);
    // A point near the left edge of the value cell, where the first click selects the row without
    // opening its list.
    const QPoint value(cell.left + 4, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, value);
    ASSERT_EQ(grid->GetCurrentRow(), 4);
    EXPECT_EQ(grid->GetCellText(4), "(mixed)");

    QTest::mouseClick(grid, Qt::LeftButton, {}, value);  // a second click opens the list
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->font(), grid->Editor()->font());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(List()->item(1)).center());
    KepDeliverPosted();
    EXPECT_EQ(grid->GetCellText(4), "Rock");

    const KepRect heading = grid->GetRowRect(true, 0);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(heading.left + 4, (heading.top + heading.bottom) / 2));
    EXPECT_EQ(grid->GetCurrentRow(), 4);  // a heading is not edited; the row's editor keeps the focus
    EXPECT_TRUE(grid->DropControl()->hasFocus());
}

TEST_F(GridEditTest, TheParentDrawsTheFocusedEntryOfItsOwnListInTheGridsFont) {
    // A copy of the list row under its own id becomes row 5. The new id lets the handler below
    // tell its entries from those of row 4.
    CKepPropRow drawn = grid->GetRow(4);
    drawn.id = 14;
    drawn.flags = KEP_ROWF_OWNERDRAW;
    grid->AddRow(drawn, 2, false);
    std::vector<uint32_t> entryStates;
    std::vector<int32_t> entryFontHeights;
    const auto answer = sink.answer;
    // Wraps the fixture's handler and forwards every message to it, so format and parse requests
    // are still answered. Matching the list's control id keeps drawing of the grid's own cells out
    // of the record.
    sink.answer = [&](uint32_t message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        if (message == WM_DRAWITEM && item->ctlId == KEP_DROP_LIST_ID && item->itemId == 14) {
            entryStates.push_back(item->itemState);
            entryFontHeights.push_back(item->dc->GetFont().height);
        }
        return answer(message, wParam, lParam);
    };
    const KepRect cell = grid->GetRowRect(false, 5);
    // Two pixels inside the right edge, where a single click opens the list at once.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cell.right - 2, (cell.top + cell.bottom) / 2));
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(List()->hasFocus());
    // repaint() draws before it returns, so the records are filled when they are checked.
    List()->repaint();
    // The entry the list opened on is both selected and the one with the caret.
    EXPECT_TRUE(std::any_of(entryStates.begin(), entryStates.end(), [](uint32_t s) {
        return (s & (ODS_SELECTED | ODS_FOCUS)) == (ODS_SELECTED | ODS_FOCUS);
    }));
    // The parent writes its entry texts in the font the row's value cell shows, so they fit the entry.
    ASSERT_FALSE(entryFontHeights.empty());
    for (int32_t height : entryFontHeights)
        EXPECT_EQ(height, grid->GetValueFont().height);
    // The wrapper refers to local variables, while the sink outlives this function. Without
    // restoring the old handler, a later paint would write to vectors that no longer exist.
    sink.answer = answer;
}

TEST_F(GridEditTest, NavigationMovesBetweenEditableRowsAndOutAtTheEnds) {
    grid->SelectRow(1);
    QTest::keyClick(grid->Editor(), Qt::Key_Down);
    KepDeliverPosted();
    EXPECT_EQ(grid->GetCurrentRow(), 2);
    grid->SelectRow(4);
    // A list row takes its keys in the drop control rather than in the editor. Row 4 is the last
    // one, so Tab leaves the grid and the parent is told.
    QTest::keyClick(grid->DropControl(), Qt::Key_Tab);
    KepDeliverPosted();
    EXPECT_NE(std::find(sink.commands.begin(), sink.commands.end(), std::make_pair(7278, KEP_GN_TABOUT)),
              sink.commands.end());
    grid->SelectRow(3);
    QTest::keyClick(grid->Editor(), Qt::Key_Up);
    KepDeliverPosted();
    EXPECT_EQ(grid->GetCurrentRow(), 2);
    QTest::keyClick(grid->Editor(), Qt::Key_Up);
    KepDeliverPosted();
    EXPECT_EQ(grid->GetCurrentRow(), 1);
    // Clears what earlier steps recorded, so that the notice found below comes from this key
    // press.
    sink.commands.clear();
    QTest::keyClick(grid->Editor(), Qt::Key_Up);  // the heading is not editable
    KepDeliverPosted();
    EXPECT_NE(std::find(sink.commands.begin(), sink.commands.end(), std::make_pair(7278, KEP_GN_UPOUT)),
              sink.commands.end());
    // The search starts at 5, one past the last row, wraps to the top and skips the heading at 0.
    EXPECT_EQ(grid->FindEditableRow(5, true, true), 1);  // Enter on the last wraps to the first
}

TEST_F(GridEditTest, EveryEditorTypesInTheFontAndColoursOfTheValues) {
    // A KepColor keeps red in its lowest byte: 0x00E0FF is red FF, green E0, blue 00, which is the
    // order QColor takes below.
    const KepColor text = 0x00E0FF;
    const KepColor back = 0x402010;
    grid->SetColors(0, 0xC0C0C0, true, text, back, 0, 0xC0C0C0, false, true, 0x808080, 0xC0C0C0);
    // The number rows' editor is right-aligned, the text rows' left-aligned: made anew for each.
    for (int row : {1, 3, 1}) {
        grid->SelectRow(row);
        EXPECT_EQ(grid->Editor()->palette().color(QPalette::Text), QColor(0xFF, 0xE0, 0x00)) << row;
        EXPECT_EQ(grid->Editor()->palette().color(QPalette::Base), QColor(0x10, 0x20, 0x40)) << row;
        const QFontInfo shown(grid->Editor()->font());
        // The exact pixel size depends on the installed font, so the test accepts a range: more
        // than half the row height but no taller than the row.
        EXPECT_GT(shown.pixelSize(), grid->GetRowHeight() / 2) << row;
        EXPECT_LE(shown.pixelSize(), grid->GetRowHeight()) << row;
        EXPECT_EQ(grid->Editor()->font().family().toStdString(), grid->GetValueFont().faceName) << row;
    }
}

TEST_F(GridEditTest, WheelScrollsWholeNotchesAndAPageKeepsOneRowInView) {
    for (int i = 0; i < 40; ++i)
        grid->AddRow(Row(100 + i, KEP_ROW_INTEGER, "More", 0, 9), 1, false);
    ASSERT_TRUE(grid->HasScrollBar());
    // A notch is 120, and negative turns move down, so -240 moves two rows. The next 60 is half a
    // notch: it moves nothing but is kept, which leaves 60 over after the following 120 and
    // completes a notch with the last 60.
    grid->ScrollByWheel(-240);
    EXPECT_EQ(grid->GetTopRow(), 2);
    grid->ScrollByWheel(60);
    EXPECT_EQ(grid->GetTopRow(), 2);
    grid->ScrollByWheel(120);
    EXPECT_EQ(grid->GetTopRow(), 1);
    grid->ScrollByWheel(60);  // with the half notch left over: a whole one
    EXPECT_EQ(grid->GetTopRow(), 0);
    grid->ScrollByWheel(-120);
    EXPECT_EQ(grid->GetTopRow(), 1);

    auto* bar = grid->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    const int visible = grid->GetVisibleRows();
    ASSERT_GT(visible, 2);
    // The top row is 1 here and a page is one less than the visible rows, so the new top is 1 +
    // visible - 1 = visible. One line up and one page up then lead exactly to 0.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid->GetTopRow(), visible);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(grid->GetTopRow(), visible - 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(grid->GetTopRow(), 0);
}

// A value cut by its cell shows whole in a tip once the pointer rests on it, in the small
// interface font.
TEST(PropGridTip, ACutValueShowsWholeAfterThePointerRests) {
    NotifySink sink;
    sink.resize(300, 200);
    auto* grid = new CKepPropGridCtrl(&sink);
    grid->setGeometry(0, 0, 160, 100);
    grid->Reset(6, 10, 1);
    std::vector<int32_t> values{1};
    std::vector<std::string> texts{"A value much too long for its narrow cell"};
    CKepPropRow list = Row(1, KEP_ROW_LIST, "Style");
    list.values = &values;
    list.texts = &texts;
    grid->AddRow(list, 1, false);
    sink.show();
    const KepRect cell = grid->GetRowRect(false, 0);
    QTest::mouseMove(grid, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    // The delay is readable as soon as the pointer moves, before the tip appears; the wait below
    // then covers the real timer.
    EXPECT_EQ(grid->GetPendingTipDelay(), CKepPropGridCtrl::kTipInitialMs);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text().toStdString(), texts[0]);
    EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
    // Qt has one tip for the whole application; left open, it would make a later check for a
    // visible tip succeed at once.
    QToolTip::hideText();
}

TEST_F(GridEditTest, Picture) {
    grid->SetValue(1, 7);
    // Ends editing first, so that the picture shows the values without an editor over them.
    grid->BeginEdit(KEP_NONE);
    EXPECT_TRUE(MatchesGolden(grid->PaintedFace(), "prop_grid", 24, 300));
}

}  // namespace
