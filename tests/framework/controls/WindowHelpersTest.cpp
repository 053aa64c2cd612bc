/*
 * Checks helpers for windows and drawing: selection by item data, the choice combo, parent and
 * owner lookup, form sizes, the application icon, and the frames and button faces of the theme
 * class. The box tests fill a list and a combo with the same rows and expect the same answers from
 * both. The drawing tests either record the calls in a KepRecordingDC and compare rectangles and
 * colours, or paint into images and compare the pixels.
 */
#include "framework/drawing/KepAppIcon.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepFormWiring.h"
#include "platform/ui/KepForms.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QListWidget>

#include <cstdlib>

#include "ControlTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// A list of four rows with item data 10, 20, 20, 30 (the second 20 must never be chosen).
template <typename Box>
void FillRows(Box& box) {
    const int data[] = {10, 20, 20, 30};
    for (int i = 0; i < 4; ++i) {
        // The choice is made at compile time because the addItem call with data exists for the
        // combo box and not for the list widget; an ordinary if would not compile for both.
        if constexpr (std::is_same_v<Box, QComboBox>) {
            box.addItem(QString::number(i), data[i]);
        } else {
            // Created with the list as its parent, the item is appended to it and owned by it, so
            // nothing here deletes it.
            auto* item = new QListWidgetItem(QString::number(i), &box);
            // QComboBox::addItem stores its data under the same role, so both boxes keep the value
            // in the same place.
            item->setData(Qt::UserRole, data[i]);
        }
    }
}

TEST(WindowHelpersTest, SelectByDataPicksTheFirstMatchOrClears) {
    struct Case {
        intptr_t value;
        bool found;
        int row;
    };
    // The value 20 stands in rows 1 and 2 and must give row 1; 99 is in no row and must leave
    // nothing selected, which reads as row -1.
    const Case cases[] = {{10, true, 0}, {20, true, 1}, {30, true, 3}, {99, false, -1}};
    for (const Case& c : cases) {
        NotifySink sink;
        QListWidget list(&sink);
        KepSetControlId(&list, 7100);
        FillRows(list);
        KepWireFormNotifications(&sink);
        // Starting on the second 20 shows that a search for 20 goes to the first match and does
        // not settle for the current row. Clearing the sink then drops anything this setup step
        // reported, so that the check below sees the helper's effect alone.
        list.setCurrentRow(2);
        sink.commands.clear();
        EXPECT_EQ(ListBoxSelectByData(&list, c.value), c.found) << c.value;
        EXPECT_EQ(list.currentRow(), c.row) << c.value;
        // The fallback -5 is no row's data, so it cannot be confused with a selected value.
        EXPECT_EQ(ListBoxGetSelData(&list, -5), c.found ? c.value : -5) << c.value;
        EXPECT_TRUE(sink.commands.empty()) << "selecting from code sends no selection change";

        QComboBox combo;
        FillRows(combo);
        combo.setCurrentIndex(2);
        EXPECT_EQ(ComboBoxSelectByData(&combo, c.value), c.found) << c.value;
        EXPECT_EQ(combo.currentIndex(), c.row) << c.value;
        EXPECT_EQ(ComboBoxGetSelData(&combo, -5), c.found ? c.value : -5) << c.value;
    }
}

TEST(WindowHelpersTest, GetSelDataAnswersTheFallbackForEmptyOrMissingBoxes) {
    QListWidget list;
    QComboBox combo;
    EXPECT_EQ(ListBoxGetSelData(&list, 7), 7);
    EXPECT_EQ(ComboBoxGetSelData(&combo, 7), 7);
    EXPECT_EQ(ListBoxGetSelData(nullptr, 7), 7);
    EXPECT_FALSE(ComboBoxSelectByData(nullptr, 1));
    // A row without item data reads as the fallback, not as 0.
    combo.addItem("plain");
    combo.setCurrentIndex(0);
    EXPECT_EQ(ComboBoxGetSelData(&combo, 7), 7);
}

TEST(WindowHelpersTest, ChoiceComboItemsBeginWithABlank) {
    QComboBox combo;
    combo.addItem("old");
    // The old item is dropped. One choice plus the leading " (none)" makes two items, and the last
    // argument is the index to select; below, two choices make three items and -1 selects none.
    FillChoiceCombo(&combo, 1, 1);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), " (none)");
    EXPECT_EQ(combo.itemText(1), " Next Page");
    EXPECT_EQ(combo.currentIndex(), 1);
    FillChoiceCombo(&combo, 2, -1);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(WindowHelpersTest, ParentOfAChildOwnerOfAWindow) {
    QWidget top;
    // Both children are declared after their parent so that they are destroyed before it; a parent
    // destroyed first would delete these stack objects itself.
    QWidget child(&top);
    QDialog owned(&top);
    EXPECT_EQ(GetParentOrOwner(&child), &top);
    EXPECT_EQ(GetParentOrOwner(&owned), &top) << "a dialog's owner";
    EXPECT_EQ(GetParentOrOwner(&top), nullptr) << "a top-level window without an owner";
    EXPECT_EQ(GetParentOrOwner(nullptr), nullptr);
}

TEST(WindowHelpersTest, DialogTemplateRectIsTheFormInDialogUnits) {
    // The folder has to be set before the first lookup, since the form is found by its id among
    // the files there.
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    KepRect rect{};
    ASSERT_TRUE(GetDialogTemplateRect(rect, 4361));
    // With the origin at zero, right and bottom are the width and height, which is why they can be
    // passed on as a size below.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // Back in pixels it is the form's own size, give or take the rounding of one unit.
    const KepSize pixels = DialogUnitsToPixels({rect.right, rect.bottom});
    EXPECT_NEAR(pixels.cx, 460, 2);
    EXPECT_NEAR(pixels.cy, 250, 2);
    EXPECT_FALSE(GetDialogTemplateRect(rect, 1)) << "no form of that id";
}

TEST(WindowHelpersTest, TheApplicationIconHasEverySizeOfItsGroup) {
    const QIcon icon = KepIconFromResource(128);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The icon may offer further sizes; these four must be among them.
    for (int side : {16, 24, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    EXPECT_TRUE(KepIconFromResource(1).isNull()) << "no such group";
}

// A dialog with items 11 and 12 in a nested panel and 13 directly on it.
class ItemFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(300, 200);
        panel = new QWidget(&dialog);
        // Item 11 lies at 5, 6 inside the panel, so in the dialog it starts at 25, 36. Frames that
        // ignored the panel's offset would land in the wrong place.
        panel->setGeometry(20, 30, 200, 100);
        auto* a = new QWidget(panel);
        a->setGeometry(5, 6, 50, 20);
        KepSetControlId(a, 11);
        auto* b = new QWidget(&dialog);
        b->setGeometry(100, 150, 40, 10);
        KepSetControlId(b, 13);
    }
    QWidget dialog;
    QWidget* panel = nullptr;
    CKepThemeXP theme;
};

TEST_F(ItemFramesTest, FramesGoAroundTheItemsInDialogCoordinates) {
    KepRecordingDC dc;
    // Scheme frames are drawn by the program itself whatever the style, so they show the
    // rectangles exactly: panel frames one pixel outside each item.
    theme.DrawPanelFramesAroundItems(dc, 1, &dialog, {11, 99, 13}, 1, 1);
    const KepColor edge = theme.GetSchemeColor(4, 1);
    // The count is asserted, not just expected, because the lines below index into the calls.
    ASSERT_EQ(dc.Calls().size(), 2u) << "the missing id 99 is skipped";
    // Item 11 covers 25 to 75 across and 36 to 56 down in the dialog; one pixel more on each side
    // gives these edges.
    EXPECT_EQ(dc.Calls()[0].args, (std::vector<int32_t>{24, 35, 76, 57}));
    EXPECT_EQ(dc.Calls()[1].args, (std::vector<int32_t>{99, 149, 141, 161}));
    EXPECT_EQ(dc.Calls()[0].color, edge);
    dc.Clear();
    theme.DrawEditFramesAroundItems(dc, 1, &dialog, {13}, 2);
    // An edit frame of thickness 2 is two nested rectangles, the outer one first. Item 13 covers
    // 100 to 140 and 150 to 160, so the outer one starts at 98, 148 and the inner one at 99, 149.
    ASSERT_EQ(dc.Calls().size(), 2u);
    EXPECT_EQ(dc.Calls()[0].args, (std::vector<int32_t>{98, 148, 142, 162}));
    EXPECT_EQ(dc.Calls()[1].args, (std::vector<int32_t>{99, 149, 141, 161}));
    dc.Clear();
    theme.DrawEditFramesAroundItems(dc, 0, &dialog, {98, 99}, 2);
    theme.DrawPanelFramesAroundItems(dc, 0, &dialog, {}, 1, 1);
    EXPECT_TRUE(dc.Calls().empty()) << "ids that name no item draw nothing";
}

TEST_F(ItemFramesTest, AWindowWithItsStyleTurnedOffGetsTheClassicLook) {
    ASSERT_TRUE(theme.IsAppThemed()) << "widget tests run under a Qt style";
    EXPECT_TRUE(theme.IsWindowThemed(&dialog));
    // The literal is too large for a positive int32_t, so the cast turns it into the negative code
    // the method returns.
    EXPECT_EQ(theme.DisableWindowTheme(nullptr), static_cast<int32_t>(0x80004005));
    EXPECT_EQ(theme.DisableWindowTheme(&dialog), 0);
    EXPECT_FALSE(theme.IsWindowThemed(&dialog));
    EXPECT_TRUE(theme.IsWindowThemed(panel)) << "only that window";

    // A hot flat tool button: scheme colours while themed, the classic raised edge when not.
    KepRecordingDC dc;
    // The panel still has its style and the dialog has lost it, so the same arguments on the two
    // windows show both looks.
    theme.DrawToolButtonFace(dc, panel, {0, 0, 20, 20}, false, false, true, true, 1);
    ASSERT_FALSE(dc.Calls().empty());
    EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect");
    EXPECT_EQ(dc.Calls()[0].color, GetSchemeElementColor(13, 1));
    dc.Clear();
    theme.DrawToolButtonFace(dc, &dialog, {0, 0, 20, 20}, false, false, true, true, 1);
    ASSERT_EQ(dc.Calls().size(), 1u);
    EXPECT_EQ(dc.Calls()[0].op, "Draw3dRect");
    EXPECT_EQ(dc.Calls()[0].color, KepGetSysColor(COLOR_BTNHIGHLIGHT));

    // Frames open their theme on the window's parent: the panel's frames follow the
    // dialog's classic look, while a window under a themed parent is drawn by the style.
    auto framed = [&](const QWidget* window) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        KepPainterDC painter(image);
        theme.DrawEditFrames(painter, 0, window, {{10, 10, 30, 30}}, 2);
        return image;
    };
    QImage classic(40, 40, QImage::Format_RGB32);
    classic.fill(Qt::white);
    {
        // The block ends the painter before the image is compared.
        KepPainterDC painter(classic);
        DrawEditBorder(painter, {10, 10, 30, 30});
    }
    QWidget themedParent;
    QWidget other(&themedParent);
    // The panel is itself still themed, as checked above; the classic frame therefore comes from
    // its parent, the dialog. The other window's parent never had its style turned off.
    EXPECT_EQ(framed(panel), classic);
    EXPECT_NE(framed(&other), classic);
}

}  // namespace
