// Verify Style on a stored style: one row per fragment of each substyle, one column per time
// signature, each cell the fragment's bars, and the legend of what occurs.
#include "music/songdialogs/RynStyleVerifyDlg.h"
#include "platform/gdi/KepSysColors.h"

#include "app/shell/KestrovaSong.h"
#include "framework/controls/KepListBox.h"
#include "framework/document/KepDocHost.h"
#include "music/events/SegmentEventKinds.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "tests/support/TestData.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPalette>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The stored style every case verifies.
class StyleVerifyTest : public testing::Test {
protected:
    // The event kinds are registered before the style is opened. A failed ASSERT here keeps the
    // test body from running, so no case works on a style that did not load.
    void SetUp() override
    {
        RegisterSegmentEventKindsOnce();
        ASSERT_TRUE(style.OnOpenDocument(std::string(KES_TEST_DATA) + "/compiler/Beat.vry"));
    }
    CKestrovaSong style{false};
};

// Checks the grid by itself first, then the dialog built from the same sections, which must list
// the same ten rows.
TEST_F(StyleVerifyTest, TheGridShowsEachFragmentsBarsAndHowCompleteItIs)
{
    CRynStyleVerifyGrid grid;
    grid.Build(style.GetSections());
    ASSERT_EQ(grid.GetColumns(), std::vector<uint16_t> { 0x0404 });
    std::vector<std::string> rows;
    std::vector<std::string> cells;
    // Names and cells are gathered in one loop, so the same position in both lists belongs to one
    // fragment: the first is Main A with 2 bars, the third is Fill In AA with a dash.
    for (const uint16_t code : grid.GetRows()) {
        rows.push_back(CRynStyleVerifyGrid::RowName(code));
        cells.push_back(grid.FormatCell(code, 0x0404).text);
    }
    EXPECT_EQ(rows,
        (std::vector<std::string> { "Main A", "Intro A", "Fill In AA", "Ending A", "Fill In AB", "Main B", "Intro B",
            "Fill In BB", "Ending B", "Fill In BA" }));
    EXPECT_EQ(cells, (std::vector<std::string> { "2", "1", "-", "-", "1", "2", "-", "-", "1", "1" }));
    EXPECT_EQ(grid.FormatCell(grid.GetRows()[2], 0x0404).tone, RynVerifyTone::Grey) << "a missing fill is grey";
    // The low 16 bits of the status hold the number of bars, 2 for Main A, so the rest is masked
    // off. For a missing fragment the whole status must be 0.
    EXPECT_EQ(grid.GetStatus(grid.GetRows()[0], 0x0404) & 0xFFFF, 2u);
    EXPECT_EQ(grid.GetStatus(grid.GetRows()[2], 0x0404), 0u);

    // The dialog lists the rows and goes on with OK.
    KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
    CRynStyleVerifyDlg dialog;
    dialog.Setup("", style.GetSections());
    int rowCount = 0;
    // Queued before DoModal, whose event loop runs it. Capturing by reference works because
    // DoModal does not return until the step has ended the dialog.
    QTimer::singleShot(0, [&] {
        KepDeliverPosted();
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynStyleVerifyDlg::kList));
        rowCount = list->count();
        EXPECT_EQ(list->sizeHintForRow(0), QFontMetrics(VrxGetAppFont(true, false)).height())
            << "each row as high as the large interface font's text";
        EXPECT_GT(dialog.GetColumnWidth(), 0);
        // A column may take at most a fifth of the list's width, rounded down.
        EXPECT_LE(dialog.GetColumnWidth(), dialog.GetDlgItem(CRynStyleVerifyDlg::kList)->width() / 5);
        const KepColor face = KepGetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(dialog.GetDlgItem(CRynStyleVerifyDlg::kList)->palette().color(QPalette::Base),
                  QColor(int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF)))
            << "the rows stand on the button face";
        EXPECT_NE(dynamic_cast<CKepListBox*>(dialog.GetDlgItem(CRynStyleVerifyDlg::kList)), nullptr)
            << "the program's own list box";
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(rowCount, 10);
}

// Opens the dialog once for each of three titles: one too long to fit, one short and one with
// accented letters. The position of the headings is checked every time.
TEST_F(StyleVerifyTest, HeadingsStandOnTheGridsEdgeAndALongPathKeepsItsFileName)
{
    KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
    const std::string name = "Sunday Morning Shuffle In Four.sty";
    // The run of 120 letters makes the path too long to show whole, so the middle has to give way
    // to dots while its start and the file name stay.
    const std::string path = "/home/player/music/styles/" + std::string(120, 'x') + "/" + name;
    const std::string accented = "/home/a/Bl\xC3\xBC\xC3\xA9s \xC3\x9Cn\xC3\xB6.vry";
    for (const std::string& title : { path, std::string("/home/a.sty"), accented }) {
        CRynStyleVerifyDlg dialog;
        dialog.Setup(title, style.GetSections());
        QTimer::singleShot(0, [&] {
            KepDeliverPosted();
            const QRect file = dialog.GetDlgItem(CRynStyleVerifyDlg::kFile)->geometry();
            const QRect grid = dialog.GetDlgItem(CRynStyleVerifyDlg::kGrid)->geometry();
            // Worked out as y plus height because QRect::bottom() is one pixel less than that.
            const int fileBottom = file.y() + file.height();
            EXPECT_EQ(dialog.GetHeadingRect().top(), fileBottom);
            // The headings end halfway between the file line and the grid, measured past the
            // grid's top: with the file line ending at 40 and the grid starting at 50, they end at
            // 55.
            EXPECT_EQ(dialog.GetHeadingRect().y() + dialog.GetHeadingRect().height(),
                grid.y() + (grid.y() - fileBottom) / 2)
                << "headings reach half the gap past the grid's top edge";
            const QString shown = dialog.GetShownTitle();
            if (title == path) {
                EXPECT_TRUE(shown.startsWith(" /home/")) << shown.toStdString();
                EXPECT_TRUE(shown.endsWith(QString::fromStdString("/" + name + " "))) << shown.toStdString();
                EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
            } else if (title == accented) {
                EXPECT_EQ(shown, QString::fromUtf8(" /home/a/Bl\xC3\xBC\xC3\xA9s \xC3\x9Cn\xC3\xB6.vry "))
                    << "letters above 127 as the file system spells them";
            } else {
                EXPECT_EQ(shown, QString(" /home/a.sty ")) << "a short path shows whole";
            }
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

// Resizes the legend's group to several heights and checks that the entries start a quarter of the
// way down, reach the bottom and stand at equal distances.
TEST_F(StyleVerifyTest, TheLegendStandsInTheLowerThreeQuartersOfItsGroup)
{
    KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
    CRynStyleVerifyDlg dialog;
    dialog.Setup("", style.GetSections());
    QTimer::singleShot(0, [&] {
        KepDeliverPosted();
        QWidget* group = dialog.GetDlgItem(CRynStyleVerifyDlg::kStatus);
        // Heights that are not a multiple of four are where a short band shows.
        for (const int height : { group->height(), 50, 51 }) {
            // At height 50 the band starts 12 pixels down and must be 38 high. Taking three
            // quarters of 50 directly gives 37 and would end one pixel short, as 51 would with 38
            // instead of 39.
            group->resize(group->width(), height);
            const QRect status = group->geometry();
            // Asked for again after each resize, so the places belong to the height being tested.
            // They are compared in the coordinates of the group's geometry.
            const std::vector<QRect> places = dialog.GetLegendRects();
            ASSERT_EQ(places.size(), dialog.GetGrid().GetLegend().size());
            ASSERT_FALSE(places.empty());
            // The margin before the first entry is also the distance expected between one entry
            // and the next.
            const int gap = places.front().left() - status.left();
            for (size_t i = 0; i < places.size(); ++i) {
                EXPECT_EQ(places[i].top(), status.top() + height / 4) << "height " << height;
                EXPECT_EQ(places[i].y() + places[i].height(), status.y() + status.height())
                    << "the band reaches the group's bottom at height " << height;
                if (i > 0)
                    EXPECT_EQ(places[i].left(), places[i - 1].left() + places[i - 1].width() + gap);
            }
        }
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
