/*
 * Tests the Layout Options sheet through the real menu command, without a modal loop. LayoutApp
 * overrides RunSheet, so the command builds its sheet as usual and then hands it to a callback.
 * The fixture's Open installs that callback, sends the command and fails if the callback never
 * ran. Inside it a test edits the sheet's own copy of the settings, and compares that copy with
 * Live(), the application's settings, to see when a change is handed over.
 */
#include "app/product/ConfigManager.h"
#include "app/product/LayoutSettings.h"
#include "app/shell/KestrovaApp.h"
#include "app/shell/KestrovaInstall.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepLayoutPage.h"
#include "framework/frame/KepLayoutSheet.h"
#include "framework/settings/KepLayoutSettings.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include "tests/app/shell/ShellTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLayoutOptions = 60705;
// The tests rely on its default of 20 and its range of 15 to 30.
constexpr uint16_t kMixerWidth = 20102;
constexpr uint16_t kTopicList = 10100;
constexpr uint16_t kPageWidth = 10101;

// The program with the layout sheet handed to the test instead of being run.
class LayoutApp : public CKestrovaApp {
public:
    // The song named on the command line does not exist: no box waits for an answer.
    int ShowMessage(int, const std::vector<KepMessageField>&, unsigned) override { return kKepIdNo; }
    bool OnCmdMsg(int id) override
    {
        // Records the ids in this range and still passes them on, so the program behaves as it
        // would without the test. Handing over a layout is expected to leave exactly one 0xD003
        // here.
        if (id >= 0xD000 && id <= 0xD564)
            notices.push_back(id);
        return CKestrovaApp::OnCmdMsg(id);
    }
    std::function<void(CKepLayoutSheet&)> whileOpen;
    std::vector<int> notices;

protected:
    // The callback runs while the command is still being handled, so the sheet is valid only until
    // it returns. IDOK comes back even after a test pressed Cancel, which means the button pressed
    // inside the callback has to decide whether the copy is kept.
    int RunSheet(CKepPropertySheet& sheet) override
    {
        auto* layout = dynamic_cast<CKepLayoutSheet*>(&sheet);
        EXPECT_NE(layout, nullptr);
        if (layout != nullptr && whileOpen)
            whileOpen(*layout);
        return IDOK;
    }
};

class LayoutOptionsTest : public ::testing::Test {
protected:
    // The service configuration has to be in place before InitInstance starts the program. If an
    // assertion fails here the test body is skipped, but TearDown still runs, so it must cope with
    // an app_ that was never created.
    void SetUp() override
    {
        ASSERT_TRUE(home_.Create("kes-layout"));
        folder_ = home_.Path();
        app_ = std::make_unique<LayoutApp>();
        const VrmConfig config = home_.QuietService();
        app_->ConfigureService(config);
        ASSERT_TRUE(app_->InitInstance({folder_.string() + "/none.vrs"}));
    }
    void TearDown() override
    {
        // The application goes first, while the folder it was started with still exists.
        app_.reset();
        home_.Remove();
    }
    const CKepLayoutSettings& Live() const { return *app_->GetConfigManager()->GetLayoutSettings(); }
    // Opens Layout Options from the menu command and runs the test's part while it is open.
    void Open(const std::function<void(CKepLayoutSheet&)>& whileOpen)
    {
        bool ran = false;
        // Each opening counts its own notices, which is why a test can expect a single 0xD003
        // after its third Open.
        app_->notices.clear();
        // The stored callback refers to locals of this function and is good only until Open
        // returns. That is enough because the command runs the sheet before it comes back. Tests
        // must therefore open the sheet through Open and not send the command themselves.
        app_->whileOpen = [&](CKepLayoutSheet& sheet) {
            ran = true;
            whileOpen(sheet);
        };
        app_->GetFrame()->OnCmdMsg(kLayoutOptions);
        EXPECT_TRUE(ran) << "the Layout Options command opens the sheet";
    }
    // Edits a row the way the grid reports it: the row becomes current and its value changes.
    static void Edit(CKepLayoutPage& page, uint16_t item, int32_t value)
    {
        // A page's rows exist once the sheet has shown it.
        page.GetSheetWnd()->SetActivePage(page.GetSheetWnd()->GetPageIndex(&page));
        CKepPropGridCtrl* grid = page.Grid();
        const int row = grid->FindRow(item);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_GE(row, 0) << item;
        grid->SelectRow(row);
        grid->SetValue(row, value);
        // The low word carries the grid's control id and the high word the notification code, as
        // WM_COMMAND expects. The page learns of the new value from this message and takes it into
        // the sheet's copy.
        page.WindowProc(WM_COMMAND, MakeWParam(7278, KEP_GN_CHANGED), 0);
    }
    static std::vector<int32_t> RowIds(const CKepLayoutPage& page)
    {
        std::vector<int32_t> ids;
        for (int row = 0; row < page.Grid()->GetRowCount(); ++row)
            ids.push_back(page.Grid()->GetRowId(row));
        return ids;
    }
    ShellTestFolder home_;
    fs::path folder_;
    // Declared after the folder members, so it would also be destroyed before them.
    std::unique_ptr<LayoutApp> app_;
};

TEST_F(LayoutOptionsTest, OpensOnThePageOfTheActiveZoneWithPaddedTitlesAndOneRowPerItem)
{
    // The zone must be selected before the sheet opens, because it decides the first page: zone
    // 203 belongs to the Staff page at index 2.
    ASSERT_TRUE(app_->GetFrame()->GetView()->SelectZone(203));
    Open([](CKepLayoutSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Layout Options");
        ASSERT_EQ(sheet.GetPageCount(), 5);
        EXPECT_EQ(sheet.GetActiveIndex(), 2) << "the Staff page first";
        const char* titles[] = {"Mixer", "Track", "Staff", "Network", "Tutorials"};
        // The rows are compared in the order shown, so moving an item within its page fails the
        // test as surely as dropping it.
        const std::vector<std::vector<int32_t>> rows = {
            {20100, 20101, 20102, 20103}, {20200, 20201, 20202, 20203, 20204, 20205}, {20300, 20301}, {20400},
            {10100, 10101, 10102}};
        for (int i = 0; i < 5; ++i) {
            CKepLayoutPage* page = sheet.GetLayoutPage(i);
            const std::string title = page->GetTitle();
            EXPECT_GE(title.size(), 12u) << title;
            EXPECT_NE(title.find(titles[i]), std::string::npos) << title;
            EXPECT_EQ(title.front(), ' ');
            // The page has to be shown before its rows are read, since it has none until then.
            sheet.SetActivePage(i);
            EXPECT_EQ(RowIds(*page), rows[size_t(i)]) << titles[i];
        }
        // Percentages carry their range and suffix; placements offer their choices.
        const CKepPropRow& width = sheet.GetLayoutPage(0)->Grid()->GetRow(2);
        EXPECT_EQ(width.name, "Mixer Width");
        EXPECT_EQ(width.Type(), KEP_ROW_INTEGER);
        EXPECT_EQ(width.suffix, "%");
        EXPECT_EQ(width.minimum, 15);
        EXPECT_EQ(width.maximum, 30);
        const CKepPropRow& bar = sheet.GetLayoutPage(0)->Grid()->GetRow(0);
        EXPECT_EQ(bar.Type(), KEP_ROW_LIST);
        ASSERT_NE(bar.texts, nullptr);
        EXPECT_EQ(*bar.texts, (std::vector<std::string>{"Hide", "Top", "Bottom"}));
    });
}

TEST_F(LayoutOptionsTest, TheGridWritesAsLargeAsTheOptionsGridsAndTheEditedValueShowsWhole)
{
    // The general options grid: the same columns in the same measure.
    std::unique_ptr<QWidget> general(KepForms::Load(4371, nullptr));
    ASSERT_NE(general, nullptr);
    const QWidget* generalGrid = general->findChild<QWidget*>(QStringLiteral("7278"));
    ASSERT_NE(generalGrid, nullptr);
    // The two grids differ in width, so they are compared by the size of one unit: 42 units for
    // the general grid, 32 for a layout page. Widths of 422 and 322 pixels would both give 10.
    const double generalPerUnit = (generalGrid->width() - 2) / 42.0;
    const int dialogText = QFontMetrics(VrxGetAppFont(false, false)).ascent();
    Open([&](CKepLayoutSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            sheet.SetActivePage(i);
            CKepPropGridCtrl* grid = sheet.GetLayoutPage(i)->Grid();
            const double perUnit = (grid->width() - 2) / 32.0;
            // Half a pixel of slack allows for widths that do not divide evenly: with 10 in the
            // general grid, 9.5 still passes.
            EXPECT_GE(perUnit, generalPerUnit - 0.5) << "page " << i << ": rows as tall as the general options";
            // The value font is 88 percent of the row; its capitals clear the focus frame.
            EXPECT_GE(grid->GetRowHeight() * 88 / 100, dialogText) << "page " << i;
        }
    });
}

TEST_F(LayoutOptionsTest, ApplyHandsTheCopyOverAndOkOrCancelDecideTheRest)
{
    Open([this](CKepLayoutSheet& sheet) {
        CKepLayoutPage* mixer = sheet.GetLayoutPage(0);
        sheet.SetActivePage(0);
        Edit(*mixer, kMixerWidth, 27);
        // The edit reaches the sheet's copy at once, while the live settings keep the default of
        // 20 until Apply.
        EXPECT_EQ(sheet.GetSettings()->GetItem(kMixerWidth), 27u);
        EXPECT_EQ(Live().GetItem(kMixerWidth), 20u) << "not before Apply";
        ASSERT_TRUE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
        ASSERT_TRUE(sheet.PressButton(ID_APPLY_NOW));
        EXPECT_EQ(Live().GetItem(kMixerWidth), 27u);
        EXPECT_EQ(app_->notices, std::vector<int>{0xD003});
        EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
        EXPECT_EQ(sheet.GetButton(IDCANCEL)->text().toStdString(), "Close") << "what was applied cannot be cancelled";
    });
    // A second manager loads from the store, so a value that was changed only in memory would not
    // show up here.
    CConfigManager reread;
    reread.LoadAll();
    EXPECT_EQ(reread.GetLayoutSettings()->GetItem(kMixerWidth), 27u) << "saved";

    Open([](CKepLayoutSheet& sheet) {
        EXPECT_EQ(sheet.GetSettings()->GetItem(kMixerWidth), 27u) << "the copy starts from the live values";
        Edit(*sheet.GetLayoutPage(0), kMixerWidth, 15);
        ASSERT_TRUE(sheet.PressButton(IDCANCEL));
    });
    // The width is still the 27 applied before, not the 15 typed into the dropped copy.
    EXPECT_EQ(Live().GetItem(kMixerWidth), 27u) << "Cancel discards the copy";

    Open([](CKepLayoutSheet& sheet) {
        Edit(*sheet.GetLayoutPage(0), kMixerWidth, 16);
        ASSERT_TRUE(sheet.PressButton(IDOK));
    });
    EXPECT_EQ(Live().GetItem(kMixerWidth), 16u) << "OK hands the copy over";
    EXPECT_EQ(app_->notices, std::vector<int>{0xD003});
}

TEST_F(LayoutOptionsTest, TypingInTheGridEditsTheCopyAndResetTakesItBack)
{
    Open([](CKepLayoutSheet& sheet) {
        sheet.SetActivePage(0);
        // Nothing runs the sheet in this test, so it has to be shown and made active here before
        // real mouse and key events can reach the grid and its editor.
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        CKepLayoutPage* mixer = sheet.GetLayoutPage(0);
        CKepPropGridCtrl* grid = mixer->Grid();
        // A reference to the sheet's settings, so the checks below see each later change.
        const CKepLayoutSettings& copy = *sheet.GetSettings();

        // A width typed above its range is kept at the maximum once the editing moves on.
        const KepRect cell = grid->GetRowRect(false, grid->FindRow(kMixerWidth));
        // A click in the middle of the row makes it current, and the keys that follow go to the
        // editor of that row.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        ASSERT_EQ(grid->GetCurrentRow(), grid->FindRow(kMixerWidth));
        grid->Editor()->selectAll();
        QTest::keyClick(grid->Editor(), Qt::Key_Backspace);
        QTest::keyClicks(grid->Editor(), "45");
        // Moving down a row ends the editing. Only then is the typed 45 taken over and cut to the
        // maximum of 30.
        QTest::keyClick(grid->Editor(), Qt::Key_Down);
        // Posted messages have to be delivered before the copy is checked, here and after the
        // click on Reset.
        KepDeliverPosted();
        EXPECT_EQ(copy.GetItem(kMixerWidth), 30u);
        EXPECT_TRUE(mixer->IsModified());

        // Clicking Reset puts the page's defaults back.
        auto* reset = qobject_cast<QPushButton*>(mixer->GetDlgItem(7169));
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_EQ(copy.GetItem(kMixerWidth), 20u);
        EXPECT_EQ(grid->GetValueById(kMixerWidth), 20);
        sheet.hide();
    });
}

TEST_F(LayoutOptionsTest, ResetRestoresOnlyItsOwnPage)
{
    Open([](CKepLayoutSheet& sheet) {
        sheet.SetActivePage(4);
        CKepLayoutPage* tutorials = sheet.GetLayoutPage(4);
        sheet.SetActivePage(0);
        CKepLayoutPage* mixer = sheet.GetLayoutPage(0);
        // Edit brings the page it works on to the front, so the Tutorials page is the one showing
        // when its Reset is sent.
        Edit(*mixer, kMixerWidth, 30);
        Edit(*tutorials, kTopicList, kKepPlaceRight);
        Edit(*tutorials, kPageWidth, 60);
        // Sends the Reset button's click straight to the page, so the sheet needs no visible
        // window here.
        tutorials->WindowProc(WM_COMMAND, MakeWParam(7169, BN_CLICKED), 0);
        const CKepLayoutSettings& copy = *sheet.GetSettings();
        EXPECT_EQ(copy.GetItem(kTopicList), kKepPlaceLeft);
        EXPECT_EQ(copy.GetItem(kPageWidth), 70u);
        EXPECT_EQ(tutorials->Grid()->GetValueById(kPageWidth), 70) << "the grid shows the defaults";
        EXPECT_EQ(copy.GetItem(kMixerWidth), 30u) << "another page's item is left alone";
        // Reset changes only the copy, so the page still has something to hand over.
        EXPECT_TRUE(tutorials->IsModified());
    });
}

TEST_F(LayoutOptionsTest, ThePreviewFollowsTheEditedValues)
{
    Open([](CKepLayoutSheet& sheet) {
        sheet.SetActivePage(4);
        CKepLayoutPage* page = sheet.GetLayoutPage(4);
        const KepRect frame = page->GetFrameRect();
        const KepRect sample = page->GetSampleRect();
        ASSERT_GT(sample.Width(), 0);
        EXPECT_GT(sample.left, frame.left);
        EXPECT_GT(sample.top, frame.top);
        const auto picture = [&] {
            // The image is as large as the preview frame, so the sample is shifted to make the
            // frame's corner the origin. With a frame starting at 200 and a sample at 220, the
            // sample is drawn from 20.
            QImage image(frame.Width(), frame.Height(), QImage::Format_RGB32);
            // Starting from black proves that the white margin checked below was painted by the
            // page.
            image.fill(Qt::black);
            KepPainterDC dc(image);
            const KepRect f{0, 0, frame.Width(), frame.Height()};
            const KepRect s{sample.left - frame.left, sample.top - frame.top, sample.right - frame.left,
                            sample.bottom - frame.top};
            page->DrawPreview(dc, f, s, sheet.GetDisplay(), 0);
            return image;
        };
        // The picture before the edit is kept, and the comparison after it looks at the pixels, so
        // a preview that ignored the edited value would fail.
        const QImage before = picture();
        EXPECT_EQ(before.pixel(1, 1), qRgb(255, 255, 255)) << "the margin is white";
        Edit(*page, kTopicList, kKepPlaceRight);
        EXPECT_NE(picture(), before) << "the topic list moved to the other side";

        // The music zones have pictures of their own: the Network view shows a browser page.
        sheet.SetActivePage(3);
        CKepLayoutPage* network = sheet.GetLayoutPage(3);
        QImage image(frame.Width(), frame.Height(), QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The inner block ends the drawing before the pixel is read.
            KepPainterDC dc(image);
            network->DrawPreview(dc, {0, 0, frame.Width(), frame.Height()}, {10, 10, 110, 110}, sheet.GetDisplay(), 0);
        }
        // The point (60, 60) is the middle of the sample passed in, which runs from 10 to 110 each
        // way. The frame must be more than 60 pixels wide and high for it to exist.
        EXPECT_EQ(image.pixel(60, 60), qRgb(245, 245, 224));
    });
}

TEST_F(LayoutOptionsTest, TheCommandIsGreyedWhileTheSheetIsOpen)
{
    bool greyed = false;
    Open([this, &greyed](CKepLayoutSheet&) {
        // Starts as the opposite of the expected answer, as does the variable after the sheet has
        // closed, so a call that leaves the flag untouched fails both checks.
        bool enabled = true;
        app_->OnUpdateCommand(kLayoutOptions, enabled);
        greyed = !enabled;
    });
    EXPECT_TRUE(greyed);
    bool enabled = false;
    app_->OnUpdateCommand(kLayoutOptions, enabled);
    EXPECT_TRUE(enabled);
}

} // namespace
