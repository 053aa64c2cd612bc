/*
 * Works the list controls and the text log dialog with simulated mouse and keyboard input, then
 * checks their state, the notices their parent gets and the pixels they paint. Tests that look at
 * notices call KepDeliverPosted first, so that waiting ones have reached the commands of
 * NotifySink. Where the keyboard focus matters, the window is shown and made active beforehand.
 * DoModal does not return until the dialog is closed, so the dialog tests queue their steps with a
 * zero timer, and the last step clicks button 2 to end the loop.
 */
#include "framework/controls/KepCheckListBox.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/controls/KepTrace.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepFormWiring.h"

#include <gtest/gtest.h>

#include <QHeaderView>

#include <QClipboard>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidgetItem>

#include "AssertCapture.h"
#include "ControlTestSupport.h"
#include "GoldenImage.h"
#include "tests/support/TestData.h"

namespace {

class CheckListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = new CKepCheckListBox(&sink);
        KepSetControlId(list, 7300);
        list->setGeometry(0, 0, 160, 120);
        for (const char* name : {"Melody", "Bass", "Drums"})
            list->AddString(name);
        sink.resize(200, 150);
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    // Six pixels in is well within the 13 that belong to the check box; the 60 of TextOf are well
    // past them.
    QPoint CheckOf(int row) { return list->visualItemRect(list->item(row)).topLeft() + QPoint(6, 6); }
    QPoint TextOf(int row) { return list->visualItemRect(list->item(row)).topLeft() + QPoint(60, 6); }
    // Empties the record after counting, so each call reports only what came since the one before.
    // Other commands, such as selection changes, are not counted but are dropped too.
    int Notifications() {
        KepDeliverPosted();
        const auto n = std::count(sink.commands.begin(), sink.commands.end(), std::make_pair(7300, KEP_CLN_CHECKCHANGE));
        sink.commands.clear();
        return static_cast<int>(n);
    }
    NotifySink sink;
    // The sink is its Qt parent and deletes it, so the fixture does not.
    CKepCheckListBox* list = nullptr;
};

TEST_F(CheckListTest, CheckBoxClicksToggleWithoutSelecting) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckOf(1));
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_EQ(Notifications(), 1);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // The opposite case: a click on the text selects the row but neither checks it nor sends a
    // check notice.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TextOf(2));
    EXPECT_EQ(list->GetCheck(2), 0);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(Notifications(), 0);

    list->SetCheck(0, 2);  // indeterminate, set by the program only, without notice
    EXPECT_EQ(Notifications(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckOf(0));
    EXPECT_EQ(list->GetCheck(0), 0);  // indeterminate goes to unchecked
}

// The check box answers up to 13 pixels into the item (its width and 2); past that the
// click is on the text and selects.
TEST_F(CheckListTest, TheCheckBoxAnswersUpToItsWidthAndTwo) {
    const QPoint item = list->visualItemRect(list->item(1)).topLeft();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item + QPoint(12, 6));
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Offsets 0 to 12 make up the 13 pixels, so 13 is the first one on the text. Had it toggled,
    // the check would have gone back to 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item + QPoint(13, 6));
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_EQ(list->currentRow(), 1);
}

// A click below the last item takes the focus and changes neither selection nor checks.
TEST_F(CheckListTest, ClickBelowTheItemsKeepsTheSelection) {
    // In this mode a plain Qt list drops its selection when the empty area is clicked, so the test
    // would notice if that behaviour came through.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setCurrentRow(1);
    // The point is below the third row as long as rows are at most 36 pixels high, 3 x 36 being
    // 108.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(6, 110));
    EXPECT_TRUE(list->hasFocus());
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), 1);
    EXPECT_EQ(Notifications(), 0);
}

// Items are as high as the list's font, and never below the check box and one pixel, also
// when the font comes after the items.
TEST_F(CheckListTest, ItemsFollowTheListsFontDownToTheCheckBox) {
    // The 8 pixel font is there to reach the lower limit of 12, the 30 pixel font to go past it.
    for (const int pixels : {8, 30}) {
        QFont font = list->font();
        font.setPixelSize(pixels);
        list->setFont(font);
        QCoreApplication::processEvents();
        const int expected = std::max(QFontMetrics(font).height(), 12);
        EXPECT_EQ(list->visualItemRect(list->item(1)).height(), expected) << pixels;
        // The top of row 1 equals one row height, which shows that row 0 has the same height and
        // that there is no gap between them.
        EXPECT_EQ(list->visualItemRect(list->item(1)).top(), expected) << pixels;
    }
}

TEST_F(CheckListTest, DisabledItemsSelectButDoNotCheck) {
    list->EnableItem(1, false);
    // On a disabled item the check box area counts as text: the click selects the row and leaves
    // the check alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CheckOf(1));
    EXPECT_EQ(list->GetCheck(1), 0);
    EXPECT_EQ(list->currentRow(), 1);
    // The space key on a disabled item takes its selection away instead of checking it.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->GetCheck(2), 1);
}

// The focused, selected item of its own colour shows its text on a field of exactly that colour,
// with the system's dotted focus outline around the whole item and nothing laid over the field.
TEST_F(CheckListTest, TheFocusedColouredItemKeepsItsOwnFieldUnderADottedOutline) {
    // Colours here hold red in the lowest byte and blue in the third, so 0x0000C0 is the same as
    // QColor(0xC0, 0, 0).
    list->SetItemColor(1, 0x0000C0);  // dark red
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TextOf(1));
    ASSERT_EQ(list->currentRow(), 1);
    ASSERT_TRUE(list->item(1)->isSelected());
    const QImage face = list->viewport()->grab().toImage();
    const QRect item = list->visualItemRect(list->item(1));
    // Taken near the right end at half height, away from the caption and from the outline on the
    // edge.
    const QColor field = face.pixelColor(item.right() - 6, item.center().y());
    EXPECT_EQ(field, QColor(0xC0, 0, 0)) << field.name().toStdString();
    // The outline: every other pixel of the item's edge turned, the rest as the field.
    int turned = 0;
    for (int x = item.left() + 20; x < item.right() - 4; ++x)
        turned += face.pixelColor(x, item.top()) != QColor(0xC0, 0, 0) ? 1 : 0;
    // The loop visits one pixel fewer than this, and the dots may start on either parity, hence
    // the margin of one. For an item 158 wide it visits 133 pixels, of which 66 or 67 are turned,
    // and the limits are 66 and 68.
    const int span = item.width() - 24;
    EXPECT_GE(turned, span / 2 - 1);
    EXPECT_LE(turned, span / 2 + 1);
}

TEST_F(CheckListTest, RecordsTravelWithMovedItems) {
    list->SetItemData(2, 42);
    EXPECT_EQ(list->GetItemData(2), 42);
    EXPECT_EQ(list->FindItemData(-1, 42), 2);
    list->SetCheck(2, 1);
    list->SetItemColor(2, 0x0000FF);
    list->setCurrentRow(2);
    // True moves an item up and false moves it down. The first row cannot go up nor the last one
    // down, and both calls report that by returning false.
    EXPECT_FALSE(list->MoveItem(0, true));
    EXPECT_FALSE(list->MoveItem(2, false));
    EXPECT_TRUE(list->MoveItem(2, true));
    EXPECT_EQ(list->item(1)->text(), "Drums");
    EXPECT_EQ(list->GetCheck(1), 1);
    EXPECT_EQ(list->GetItemColor(1), 0x0000FFu);
    EXPECT_EQ(list->GetItemData(1), 42);
    // The current row follows the item it was on, from 2 to 1.
    EXPECT_EQ(list->currentRow(), 1);
    // A coloured item is drawn inverted when selected.
    EXPECT_EQ(list->DrawColor(false, true, 1), 0x0000FFu);
    // Only the first argument differs from the call above: one gives the item's own colour, the
    // other the list's background, which are the two colours a selected item is drawn with.
    EXPECT_EQ(list->DrawColor(true, true, 1), list->GetBackColor());
    EXPECT_GE(list->MinimumItemHeight(), 12);
    // Collects the faults raised from here on, so that the bad row below can be checked as a
    // report. Only the part up to the @ is compared.
    AssertCapture faults;
    list->SetCheck(9, 1);
    EXPECT_EQ(faults.Faults().at(0).substr(0, 5), "A188@");
}

TEST_F(CheckListTest, Picture) {
    list->SetCheck(0, 1);
    list->SetCheck(2, 2);
    list->EnableItem(1, false);
    // With no selection and no current row, neither highlight nor focus outline gets into the
    // picture.
    list->clearSelection();
    list->setCurrentRow(-1);
    EXPECT_TRUE(MatchesGolden(list->grab().toImage(), "check_list", 24, 200));
}

// A list with a background of its own shows it below its last item as well.
TEST(CheckListColours, TheAreaBelowTheItemsTakesTheListsBackground) {
    class DarkList : public CKepCheckListBox {
    public:
        // Blue 0x20, green 0x30 and red 0x40, which is why the check below names the bytes the
        // other way round.
        KepColor GetBackColor() const override { return 0x203040; }
    };
    DarkList list;
    list.resize(160, 120);
    list.AddString("Melody");
    const QImage picture = list.viewport()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(80, picture.height() - 5), QColor(0x40, 0x30, 0x20));
}

TEST(ListBox, ReadOnlyIgnoresClicksButNotKeys) {
    CKepListBox list;
    list.resize(100, 80);
    for (const char* name : {"One", "Two", "Three"})
        list.addItem(name);
    // Makes a selection first, so that SetReadOnly has something to clear.
    list.setCurrentRow(1);
    list.SetReadOnly(true);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    list.show();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    EXPECT_TRUE(list.selectedItems().isEmpty());
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_FALSE(list.selectedItems().isEmpty());
}

// Tabbing into a list with nothing chosen only brings the keyboard there: no entry becomes
// current and the owner hears of no choice. A click on the first entry then chooses it.
TEST(ListFocus, TabbingInChoosesNoEntryUntilOneIsClicked) {
    // The three ways a list gets into a window here: a plain Qt list wired by
    // KepWireFormNotifications, a CKepListBox put in place of such a list, and the icon list.
    enum class Kind { FormList, ListBox, IconList };
    for (const Kind kind : {Kind::FormList, Kind::ListBox, Kind::IconList}) {
        SCOPED_TRACE(static_cast<int>(kind));
        NotifySink sink;
        sink.resize(240, 220);
        auto* before = new QLineEdit(&sink);
        before->setGeometry(0, 0, 100, 20);
        QListWidget* list = nullptr;
        if (kind == Kind::IconList) {
            auto* icons = new CKepIconListBox([](uint32_t) { return QIcon(); }, &sink);
            for (const char* name : {"One", "Two", "Three"})
                icons->AddItem(name, 1);
            // Its holders report its choices as the report mode dialog does.
            QObject::connect(icons, &QListWidget::currentRowChanged, icons,
                             [icons] { KepNotifyParent(icons, LBN_SELCHANGE); });
            list = icons;
        } else {
            list = new QListWidget(&sink);
            for (const char* name : {"One", "Two", "Three"})
                list->addItem(name);
        }
        KepSetControlId(list, 7400);
        list->setGeometry(0, 30, 200, 180);
        // Wired only for the plain list. The commands are compared exactly at the end, so a second
        // report of the same choice would fail the test.
        if (kind == Kind::FormList)
            KepWireFormNotifications(&sink);
        if (kind == Kind::ListBox) {
            auto* own = new CKepListBox;
            // The plain list made above serves as the form's item that is found by its id, so the
            // id must be set before this call. The new list gets its entries afresh.
            ASSERT_TRUE(own->CreateFromItem(&sink, 7400));
            for (const char* name : {"One", "Two", "Three"})
                own->addItem(name);
            list = own;
        }
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(list->hasFocus());
        KepDeliverPosted();
        // Left to itself, a Qt item view without a current entry makes one current when it gets
        // the focus by the keyboard. This check fails if that comes through.
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_TRUE(sink.commands.empty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        KepDeliverPosted();
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_EQ(sink.commands, (Commands{{7400, LBN_SELCHANGE}}));
    }
}

TEST(ListView, CheckAllAndSelectionByRow) {
    CKepListViewCtrl list;
    // Each item adds itself to the list it is given and is owned by it from then on.
    for (const char* name : {"Piano", "Bass", "Drums"})
        new QTreeWidgetItem(&list, QStringList{name});
    list.CheckAll(true);
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        EXPECT_EQ(list.topLevelItem(i)->checkState(0), Qt::Checked) << i;
    list.CheckAll(false);
    EXPECT_EQ(list.topLevelItem(2)->checkState(0), Qt::Unchecked);
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(list.IsItemSelected(0));
    EXPECT_FALSE(list.IsItemSelected(1));
    EXPECT_TRUE(list.IsItemSelected(2));
    // Rows outside the list, past the end or negative, simply count as not selected.
    EXPECT_FALSE(list.IsItemSelected(3)) << "no such row";
    EXPECT_FALSE(list.IsItemSelected(-1));
}

// Extended styles add up: check boxes reach the rows there and the rows to come, and switching
// on whole-row selection keeps them.
TEST(ListView, ExtendedStylesAreSwitchedOnAndKept) {
    CKepListViewCtrl list;
    list.setColumnCount(2);
    // This row is there before the check boxes are switched on and the next one comes after, so
    // the loop below covers both cases.
    new QTreeWidgetItem(&list, QStringList{"Piano", "1"});
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    new QTreeWidgetItem(&list, QStringList{"Bass", "2"});
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.topLevelItem(i)->checkState(0), Qt::Unchecked) << i;
        EXPECT_TRUE(list.topLevelItem(i)->flags() & Qt::ItemIsUserCheckable) << i;
    }
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list.allColumnsShowFocus());
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    EXPECT_TRUE(list.header()->sectionsMovable());
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
}

TEST(IconListBox, NeedsAnIconSource) {
    AssertCapture faults;
    CKepIconListBox without(nullptr);
    // Reported under the icon list's own file number.
    EXPECT_EQ(faults.Faults().at(0), "A46@1043004");
    CKepIconListBox with([](uint32_t) { return QIcon(); });
    // AddItem returns the new row, and the number passed with the caption can be read back under
    // Qt::UserRole.
    EXPECT_EQ(with.AddItem("Song", 5), 0);
    EXPECT_EQ(with.item(0)->data(Qt::UserRole).toUInt(), 5u);
}

// The selection shows only in a box round the caption: half its width either side of the
// middle, one pixel less than its height, with a rim of 2 pixels beside and 1 above and below.
TEST(IconListBox, OnlyTheCaptionBoxShowsTheSelection) {
    // The source returns an empty icon, so the highlight pixels searched for below come from the
    // caption box and not from a picture.
    CKepIconListBox list([](uint32_t) { return QIcon(); });
    list.resize(120, 160);
    list.AddItem("Drums", 1);
    list.setCurrentRow(0);
    const QImage face = list.grab().toImage();
    const KepColor h = KepGetSysColor(COLOR_HIGHLIGHT);
    const QRgb highlight = qRgb(int(KepRed(h)), int(KepGreen(h)), int(KepBlue(h)));
    // Starts out null; uniting a null rectangle with a pixel gives that pixel, so the box grows to
    // enclose every highlight pixel found.
    QRect box;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            if (face.pixel(x, y) == highlight)
                box |= QRect(x, y, 1, 1);
        }
    }
    // visualItemRect counts from the viewport, but the picture shows the whole list with its
    // frame, so the rectangle is shifted by the viewport's place.
    const QRect item = list.visualItemRect(list.item(0)).translated(list.viewport()->mapTo(&list, QPoint(0, 0)));
    const QFontMetrics metrics(list.font());
    const int w = metrics.horizontalAdvance("Drums");
    // The division drops a half pixel on either side: a caption 41 wide gives 20 + 20, and the
    // rims of 2 make it 44.
    EXPECT_EQ(box.width(), w / 2 * 2 + 4);
    EXPECT_EQ(box.height(), metrics.height() - 1 + 2);
    EXPECT_EQ(box.left(), item.left() + item.width() / 2 - w / 2 - 2);
}

// The item with the focus gets a dotted ring one pixel outside its caption box, every other
// pixel of it turned over, so it shows on the dark background.
TEST(IconListBox, TheFocusedCaptionHasADottedRing) {
    QWidget window;
    window.resize(140, 180);
    auto* list = new CKepIconListBox([](uint32_t) { return QIcon(); }, &window);
    list->setGeometry(0, 0, 120, 160);
    list->AddItem("Drums", 1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setCurrentRow(0);
    // The row stays current, so the two pictures should differ along the ring only by what the
    // focus adds.
    list->clearFocus();
    const QImage plain = list->grab().toImage();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    const QImage focused = list->grab().toImage();
    const QRect item = list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(list, QPoint(0, 0)));
    const QFontMetrics metrics(list->font());
    const int w = metrics.horizontalAdvance("Drums");
    // The height left over by icon and caption is split into four equal gaps, three of which lie
    // above the caption.
    const int g = (CKepIconListBox::kItemHeight - CKepIconListBox::kIconSize - metrics.height()) / 4;
    // From the caption's top, one pixel up for the rim of the box and one more for the ring. To
    // the left it is 2 for the rim and 1 for the ring.
    const int ringTop = item.top() + 3 * g + CKepIconListBox::kIconSize - 2;
    const int ringLeft = item.left() + item.width() / 2 - w / 2 - 3;
    int turned = 0;
    for (int x = ringLeft; x < ringLeft + w; ++x) {
        const QRgb before = plain.pixel(x, ringTop);
        const QRgb after = focused.pixel(x, ringTop);
        if (after != before) {
            // A turned pixel has all its colour bits reversed, for example 0x203040 to 0xDFCFBF.
            // The mask leaves the alpha byte out.
            EXPECT_EQ(after & 0xFFFFFF, ~before & 0xFFFFFF) << x;
            ++turned;
        }
    }
    EXPECT_GE(turned, w / 2 - 1);
    EXPECT_LE(turned, w / 2 + 1);
}

TEST(TextLog, SizedInCharactersAndCopiesTheSelection) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(13);
    CKepTextLogDlg dlg;
    dlg.SetContent(nullptr, "Report", "line 1\r\nline 2", font, 0xC0C0C0, 0x800000, 20, 10);
    const int w0 = QFontMetrics(font).horizontalAdvance('0');
    // The text area is 20 times the width of a zero, and the scroll bar's width comes on top.
    EXPECT_EQ(dlg.WantedSize().width(), 20 * w0 + dlg.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Runs once DoModal has started its event loop, when the dialog and its controls can be
    // worked.
    QTimer::singleShot(0, [&dlg] {
        EXPECT_EQ(dlg.windowTitle(), "Text Log");  // no caption given
        EXPECT_EQ(dlg.GetDlgItem(7279), nullptr);   // the heading's placeholder is gone
        QGuiApplication::clipboard()->clear();
        // Button 7281 copies the selection. With nothing selected the clipboard stays empty, and
        // after 7280 has selected everything the whole text arrives with bare line feeds.
        QTest::mouseClick(dlg.GetDlgItem(7281), Qt::LeftButton);
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        QTest::mouseClick(dlg.GetDlgItem(7280), Qt::LeftButton);
        QTest::mouseClick(dlg.GetDlgItem(7281), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("line 1\nline 2"));
        QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The text takes Return (a read-only text does nothing with it) and always shows its scroll
// bar, which the wanted width counts in.
TEST(TextLog, ReturnInTheTextKeepsTheDialogOpen) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    CKepTextLogDlg dlg;
    dlg.SetContent("Log", "Report", "short", QFont(), 0, 0xFFFFFF, 20, 10);
    // Both results are noted while the dialog is open and checked after DoModal, when the dialog's
    // state has already changed.
    bool stillOpen = false;
    bool barShown = false;
    QTimer::singleShot(0, [&] {
        QPlainTextEdit* edit = dlg.Editor();
        edit->setFocus();
        barShown = edit->verticalScrollBar()->isVisible();
        // In a Qt dialog a Return that the focused control leaves unused goes on to the default
        // button, which could close the dialog.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        stillOpen = dlg.isVisible();
        QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(barShown);
}

// A read-only text still has its caret: Shift and the arrows select what Copy Text copies.
TEST(TextLog, TheKeyboardSelectsInTheText) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    CKepTextLogDlg dlg;
    dlg.SetContent("Log", "Report", "first\r\nsecond\r\nthird", QFont(), 0, 0xFFFFFF, 20, 10);
    QString selected;
    QTimer::singleShot(0, [&] {
        QPlainTextEdit* edit = dlg.Editor();
        edit->setFocus();
        // Ctrl+End puts the caret behind the last line, and Shift+Home selects back to that line's
        // start, which leaves "third" selected.
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        // Cleared so that text left by an earlier test cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dlg.GetDlgItem(7281), Qt::LeftButton);
        selected = QGuiApplication::clipboard()->text();
        QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton);
    });
    dlg.DoModal();
    EXPECT_EQ(selected, QString("third"));
}

TEST(TextLog, HeadingTakesTheDisplaySettingsHeadingColour) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    // Element 101 gets pure red, with red in the low byte; all other elements get 0xFFFFFFFF,
    // which is outside the range of a 24-bit colour.
    KepGetWindowServices().displayColor = [](uint16_t element) -> uint32_t {
        return element == 101 ? 0x0000FF : 0xFFFFFFFF;
    };
    CKepTextLogDlg dlg;
    dlg.SetContent(nullptr, "Report Heading", "body", QFont(), 0, 0xFFFFFF, 20, 10);
    int red = 0;
    QTimer::singleShot(0, [&] {
        const QImage face = dlg.grab().toImage();
        // The rectangle is used directly as picture coordinates, since the picture is of the whole
        // dialog.
        const QRect heading = dlg.HeadingRect();
        for (int y = heading.top(); y <= heading.bottom(); ++y)
            for (int x = heading.left(); x <= heading.right(); ++x)
                if (const QColor ink = face.pixelColor(x, y); ink.red() > 160 && ink.green() < 100 && ink.blue() < 100)
                    ++red;  // red ink, smoothed at the glyphs' edges
        QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton);
    });
    dlg.DoModal();
    // The services are shared by the whole program, so the handler is taken out before later tests
    // build their dialogs.
    KepGetWindowServices().displayColor = nullptr;
    EXPECT_GT(red, 10);
}

TEST(TextLog, TraceCollectsLinesWithCarriageReturns) {
    CKepTrace trace;
    trace.Printf("a=%d\n", 5);
    trace.Printf("b\r\n");
    // Every line feed gets a carriage return put before it without a look at what is already
    // there, so "b\r\n" ends up with two.
    EXPECT_EQ(trace.Text(), "a=5\r\nb\r\r\n");
}

}  // namespace
