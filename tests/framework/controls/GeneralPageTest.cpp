/*
 * Drives a property page built from a small table of item definitions and checks that its grid,
 * its buttons and the settings object agree. The fixture sets the dialog folder and the string
 * service first, then resets the settings, and only then adds the page to the sheet and activates
 * it, so the rows find their texts and values. Changes are tried both ways: a grid edit reaches
 * the settings by way of a WM_COMMAND, and the reset button reaches the grid by way of the
 * settings. The window services are global, so tests that change them put the defaults back.
 */
#include "framework/controls/KepGeneralPage.h"
#include "framework/settings/KepItemSettings.h"
#include "framework/windows/KepPropertySheet.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPainter>

#include "ControlTestSupport.h"
#include "GoldenImage.h"
#include "tests/support/TestData.h"

namespace {

// kKepItemNone ends the list and is not a choice itself: the row made from it offers just 5, 10
// and 20.
constexpr int32_t kSteps[] = {5, 10, 20, kKepItemNone};
// Each entry gives id, minimum, maximum, default, allowed values and string id, so 110 runs from 0
// to 10 and resets to 4. GetItemCount and GetItemIdAt use a literal 4, so a new entry means
// changing them as well.
const KepItemDef kGeneralDefs[] = {
    {106, 0, 1, 1, nullptr, 9106},   // "Disable|Enable": a switch
    {108, 0, 3, 0, nullptr, 9108},   // four schemes: a list
    {110, 0, 10, 4, nullptr, 0},     // a number
    {111, 5, 20, 10, kSteps, 0},     // allowed values without texts
};

class TestSettings : public CKepItemSettings {
    KEP_SETTINGS_CLASS(TestSettings)
public:
    const KepItemDef* GetItemDef(uint16_t id) const override {
        for (const KepItemDef& def : kGeneralDefs) {
            if (def.id == id)
                return &def;
        }
        return nullptr;
    }
    bool IsItem(uint16_t id) const override { return GetItemDef(id) != nullptr; }
    int GetItemCount() const override { return 4; }
    uint16_t GetItemIdAt(int position) const override {
        return position >= 0 && position < 4 ? kGeneralDefs[position].id : 0;
    }
    // Like a group that keeps a user's choice through a reset: the step stays.
    void ResetDefaults() override {
        // The step has to be read before the base class resets the items. With no step stored,
        // nothing is written back and the base class's result stands.
        const auto kept = Items().find(111);
        const int32_t step = kept != Items().end() ? kept->second : 0;
        const bool keep = kept != Items().end();
        CKepItemSettings::ResetDefaults();
        if (keep)
            SetItem(111, step);
    }
};

class GeneralTestPage : public CKepGeneralPage {
public:
    using CKepGeneralPage::CKepGeneralPage;
    std::vector<int> pressed;

protected:
    // One more than the settings have, because row 0 is a heading without an item. Grid row n
    // therefore shows entry n - 1 of kGeneralDefs.
    int GetItemCount() const override { return 5; }
    // Id 0 marks a row without an item, which the grid shows as a heading. The index is not
    // checked, so it must stay below GetItemCount.
    uint16_t GetItemAt(std::string& name, int index) const override {
        static const char* names[] = {"Workspace", "Sounds", "Colours", "Undo levels", "Step"};
        static const uint16_t ids[] = {0, 106, 108, 110, 111};
        name = names[index];
        return ids[index];
    }
    // Returning false means there is no such button, and the page then keeps that button hidden,
    // as the check on button 2 shows.
    bool GetButtonText(std::string& caption, int index) const override {
        if (index >= 2)
            return false;
        caption = index == 0 ? "Folders..." : "Sounds...";
        return true;
    }
    void OnButton(int index) override { pressed.push_back(index); }
};

class GeneralPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        // The choices of one item come as a single string split at the bars, in the order of the
        // values: for 9106, 0 is "Disable" and 1 is "Enable".
        KepGetWindowServices().loadString = [](uint32_t id) -> std::string {
            if (id == 9106)
                return "Disable|Enable";
            if (id == 9108)
                return "Standard|Office Blue|Cool Black|XP Beige";
            return {};
        };
        settings.ResetDefaults();
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    void TearDown() override { KepGetWindowServices() = KepWindowServices{}; }

    // Members are built in this order and destroyed in reverse, so the settings exist before the
    // page gets their address and outlive it.
    TestSettings settings;
    GeneralTestPage page{&settings};
    CKepPropertySheet sheet{"Options"};
};

TEST_F(GeneralPageTest, RowsFollowTheItemDefinitions) {
    CKepPropGridCtrl* grid = page.Grid();
    ASSERT_EQ(grid->GetRowCount(), 5);
    // The type follows from the definition: 0 to 1 with two texts gives a switch, four texts a
    // list, neither texts nor steps a number, and steps alone a list again.
    const uint32_t types[] = {KEP_ROW_HEADING, KEP_ROW_SWITCH, KEP_ROW_LIST, KEP_ROW_INTEGER, KEP_ROW_LIST};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grid->GetRow(i).Type(), types[i]) << i;
    EXPECT_EQ(grid->GetValueText(1), "Enable");
    EXPECT_EQ(grid->GetRow(2).texts->size(), 4u);
    EXPECT_EQ(grid->GetValueText(2), "Standard");
    EXPECT_EQ(grid->GetRow(3).maximum, 10);
    EXPECT_EQ(*grid->GetRow(4).texts, (std::vector<std::string>{"5", "10", "20"}));
    EXPECT_TRUE(page.GetButton(0)->isVisibleTo(&page));
    EXPECT_FALSE(page.GetButton(2)->isVisibleTo(&page));
    // Each caption fits its button whole, and the buttons stay side by side.
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(page.GetButton(i)->width(), page.GetButton(i)->sizeHint().width()) << i;
    // QRect::right() is the last pixel inside the button, so a greater x means that the two do not
    // overlap.
    EXPECT_GT(page.GetButton(1)->x(), page.GetButton(0)->geometry().right());
}

TEST_F(GeneralPageTest, GridChangesGoStraightIntoTheSettings) {
    CKepPropGridCtrl* grid = page.Grid();
    grid->SelectRow(3);
    grid->SetValue(3, 7);
    // The change notice is sent by hand, with the control id and the notification code packed into
    // one parameter.
    KepSendMessage(&page, WM_COMMAND, MakeWParam(7278, KEP_GN_CHANGED), 0);
    EXPECT_EQ(settings.GetItem(110), 7);
    EXPECT_TRUE(page.IsModified());
    QTest::mouseClick(page.GetButton(1), Qt::LeftButton);
    EXPECT_EQ(page.pressed, std::vector<int>{1});
}

TEST_F(GeneralPageTest, ResetPutsTheDefaultsIntoSettingsAndGrid) {
    settings.SetItem(110, 9);
    settings.SetItem(106, 0);
    QTest::mouseClick(page.GetDlgItem(7169), Qt::LeftButton);
    EXPECT_EQ(settings.GetItem(110), 4);
    EXPECT_EQ(page.Grid()->GetValue(3), 4);
    EXPECT_EQ(page.Grid()->GetValue(1), 1);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(GeneralPageTest, ResetIsTheGroupsOwnReset) {
    settings.SetItem(110, 9);
    settings.SetItem(111, 20);
    QTest::mouseClick(page.GetDlgItem(7169), Qt::LeftButton);
    EXPECT_EQ(settings.GetItem(110), 4);
    EXPECT_EQ(settings.GetItem(111), 20) << "the group keeps it through its reset";
    // The grid was filled while the step was still 10, and the 20 went straight into the settings,
    // so a 20 here must have come from them.
    EXPECT_EQ(page.Grid()->GetValue(4), 20);
}

TEST_F(GeneralPageTest, PictureAt100And200Percent) {
    // Choice texts, whole button captions and a readable grid, at either scale.
    page.resize(360, 260);
    EXPECT_TRUE(MatchesGolden(page.grab().toImage(), "general_page", 24, 200));
    // Twice the pixels at a device pixel ratio of 2 keeps the painter's coordinates at 360 by 260
    // while drawing on 720 by 520.
    QImage doubled(page.size() * 2, QImage::Format_ARGB32_Premultiplied);
    doubled.setDevicePixelRatio(2.0);
    doubled.fill(Qt::white);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&doubled);
        page.render(&painter);
    }
    EXPECT_TRUE(MatchesGolden(doubled, "general_page_2x", 24, 800));
}

TEST(GeneralPageThemes, TheSchemeRowIsDisabledWithoutVisualStyles) {
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    // Set before the page is built, which is why this test does without the fixture: there the
    // page exists before a test body runs.
    KepGetWindowServices().isAppThemed = [] { return false; };
    TestSettings settings;
    settings.ResetDefaults();
    settings.SetItem(108, 2);
    GeneralTestPage page(&settings);
    CKepPropertySheet sheet("Options");
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    EXPECT_FALSE(page.Grid()->GetRow(2).enabled);
    EXPECT_EQ(page.Grid()->GetValue(2), 0);
    KepGetWindowServices() = KepWindowServices{};
}

}  // namespace

namespace {

// Tab past the last row leaves the grid for the page's next tab stop; Shift+Tab before the
// first editable row goes to the page's last one (the sheet's buttons are not the page's).
TEST_F(GeneralPageTest, TabPastTheGridMovesToThePageControls) {
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    CKepPropGridCtrl* grid = page.Grid();
    // Starts an edit in the row, presses Tab in whatever took the focus and waits up to two
    // seconds for the focus to leave the grid. It gives null if the edit never got the focus; if
    // the focus stays inside, the name checks below fail.
    const auto leaveFrom = [&](int row, Qt::KeyboardModifiers modifiers) -> QWidget* {
        grid->BeginEdit(row);
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        if (editor == nullptr || !(editor == grid || grid->isAncestorOf(editor)))
            return nullptr;
        QTest::keyClick(editor, Qt::Key_Tab, modifiers);
        (void)QTest::qWaitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && focus != grid && !grid->isAncestorOf(focus);
        }, 2000);
        return QApplication::focusWidget();
    };
    QWidget* next = leaveFrom(4, Qt::NoModifier);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("7305"));
    // Row 1 is the first editable row, since row 0 is the heading.
    QWidget* previous = leaveFrom(1, Qt::ShiftModifier);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->objectName(), QStringLiteral("7169"));
}

}  // namespace
