#include "framework/preview/KepPreviewWindow.h"
#include "framework/controls/KepButton.h"
#include "framework/preview/KepPreviewBar.h"
#include "framework/reports/KepReportSource.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "GoldenImage.h"

#include <gtest/gtest.h>

namespace {

// A report of a given number of pages; each page is a frame around its printable area
// with its number in the middle, and the report counts its layouts.
class NumberedPages : public KepReportSource {
public:
    explicit NumberedPages(int count) : count_(count) {}
    int Paginate(KepDC&, const KepPrinterMetrics& printer) override
    {
        ++layouts;
        metrics = printer;
        return count_;
    }
    int GetPageCount() const override { return count_; }
    void DrawPage(KepDC& dc, int page) override
    {
        drawn.push_back(page);
        dc.FillSolidRect({0, 0, metrics.printableWidth, metrics.printableHeight}, 0x000000);
        dc.FillSolidRect({20, 20, metrics.printableWidth - 20, metrics.printableHeight - 20}, 0xFFFFFF);
    }
    std::string GetReportNote() const override { return "2 ignored events"; }
    std::string GetReportTitle() const override { return "Br\xFC" "cken & Se\xF1orita \x96 Title"; }

    int count_;
    int layouts = 0;
    KepPrinterMetrics metrics {};
    std::vector<int> drawn;
};

// A4 at 100 dots per inch with a printable area 50 dots inside the paper.
CKepPreviewView::Paper A4()
{
    return {QRect(0, 0, 827, 1169), QRect(50, 50, 727, 1069), 100};
}

struct Preview {
    NumberedPages report;
    CKepPreviewWindow window;

    explicit Preview(int pages) : report(pages)
    {
        window.resize(800, 900);
        window.View().SetReport(&report, A4());
        window.show();
        QApplication::processEvents();
    }
    bool Enabled(int id) const { return window.Button(id)->isEnabled(); }
};

// Where the first shown page lies in a picture of the pages: everything on the middle row
// and column that is not the workspace around the pages (its shadow included).
QRect PaperRect(const QImage& image)
{
    const KepColor back = KepGetSysColor(COLOR_APPWORKSPACE);
    const QRgb workspace = qRgb(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF));
    const auto page = [&](int x, int y) { return image.pixel(x, y) != workspace; };
    const int y = image.height() / 2;
    int left = 0;
    while (left < image.width() && !page(left, y))
        ++left;
    int right = left;
    while (right < image.width() && page(right, y))
        ++right;
    const int x = (left + right) / 2;
    int top = 0;
    while (top < image.height() && !page(x, top))
        ++top;
    int bottom = top;
    while (bottom < image.height() && page(x, bottom))
        ++bottom;
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

TEST(KepPreviewWindowTest, StepsThroughThePagesAndSaysWhereItIs)
{
    Preview p(3);
    EXPECT_EQ(p.report.layouts, 1);
    EXPECT_EQ(p.report.metrics.printableWidth, 727); // laid out on the printable area at the printer's resolution
    EXPECT_EQ(p.report.metrics.pixelsPerInchX, 100);
    EXPECT_EQ(p.window.GetStatusText().toStdString(), "Page 1 of 3    2 ignored events    Br\u00fccken & Se\u00f1orita \u2013 Title");
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPrior));
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdNext));
    p.window.Command(CKepPreviewWindow::kCmdNext);
    p.window.Command(CKepPreviewWindow::kCmdNext);
    EXPECT_EQ(p.window.View().GetCurrentPage(), 3);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdNext));
    p.window.Command(CKepPreviewWindow::kCmdNext); // stays on the last page
    EXPECT_EQ(p.window.View().GetCurrentPage(), 3);

    // Two pages at the last page: only the page that exists is drawn, the two-page text stays.
    p.window.Command(CKepPreviewWindow::kCmdPages);
    EXPECT_EQ(p.window.Button(CKepPreviewWindow::kCmdPages)->GetText(), "&One Page");
    p.report.drawn.clear();
    p.window.View().grab();
    EXPECT_EQ(p.report.drawn, std::vector<int> {3});
    EXPECT_EQ(p.window.View().GetStatusText().toStdString(), "Pages 3, 4 of 3");
    p.window.Command(CKepPreviewWindow::kCmdPrior);
    p.report.drawn.clear();
    p.window.View().grab();
    EXPECT_EQ(p.report.drawn, (std::vector<int> {2, 3}));
}

TEST(KepPreviewWindowTest, APageIsDrawnScaledOntoWhitePaperInsideItsOutline)
{
    Preview p(1);
    const QImage picture = p.window.View().grab().toImage();
    // The paper's middle is white (the page's white inner area), its printable edge black.
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(picture.pixelColor(middle), QColor(Qt::white));
    int black = 0;
    for (int x = 0; x < picture.width(); ++x)
        black += picture.pixelColor(x, middle.y()) == QColor(Qt::black);
    EXPECT_GE(black, 2); // the printable area's frame, scaled, on both sides
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPages)); // one page cannot show two
}

TEST(KepPreviewWindowTest, AOnePageReportShownAsTwoPagesCanGoBackToOnePage)
{
    // Two pages chosen as the start-up view, or a report that became one page long.
    Preview p(1);
    p.window.SetPreviewPages(2);
    EXPECT_EQ(p.window.Button(CKepPreviewWindow::kCmdPages)->GetText(), "&One Page");
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdPages));
    p.window.Command(CKepPreviewWindow::kCmdPages);
    EXPECT_EQ(p.window.View().GetShownPages(), 1);
    EXPECT_EQ(p.window.View().GetStatusText().toStdString(), "Page 1 of 1");
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPages)); // and one page cannot show two again
}

TEST(KepPreviewWindowTest, TheReportStartsAtItsPrintableCornerOnePixelInsideThePage)
{
    // A small paper that fits the view's width at exactly five pixels per printer unit, its
    // printable area 10 units in from each edge.
    NumberedPages report(1);
    CKepPreviewWindow window;
    window.resize(524, 900);
    window.View().SetReport(&report, {QRect(0, 0, 100, 140), QRect(10, 10, 80, 120), 10});
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(window.View().width(), 524);
    ASSERT_GE(window.View().height(), 724);
    const QImage picture = window.View().grab().toImage();
    const int left = 12; // (524 - 500) / 2
    const int top = std::max(12, (picture.height() - 700) / 2);
    // The report's white inner area begins 20 units into the printable area: the page's edge,
    // one pixel, 10 units of margin and 20 units of the report.
    const int x = left + 1 + (10 + 20) * 5;
    const int y = top + 1 + (10 + 20) * 5;
    const int middleX = left + 250;
    const int middleY = top + 350;
    EXPECT_EQ(picture.pixelColor(x - 1, middleY), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(x, middleY), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(middleX, y - 1), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(middleX, y), QColor(Qt::white));
}

TEST(KepPreviewWindowTest, ZoomLimitsAndTheWheelOnlyScrollsZoomedPages)
{
    Preview p(2);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdZoomOut));
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p.window.View(), &down);
    EXPECT_TRUE(down.isAccepted()); // taken and dropped while whole pages show
    for (int i = 0; i < 3; ++i)
        p.window.Command(CKepPreviewWindow::kCmdZoomIn);
    EXPECT_EQ(p.window.View().GetZoom(), CKepPreviewView::kMaxZoom);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdZoomIn));
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPages));
    EXPECT_GT(p.window.View().minimumWidth(), 800); // larger than the window: it scrolls
    QWheelEvent zoomed(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p.window.View(), &zoomed);
    EXPECT_FALSE(zoomed.isAccepted()); // left to the scrolling area
}

// A click on a page zooms in one step and brings the clicked place to the middle of the
// window; at the deepest zoom it shows whole pages again. Over a page the pointer is a
// magnifier while a click can zoom in, elsewhere the arrow.
TEST(KepPreviewWindowTest, AClickOnAPageZoomsInOnThatPlaceWithTheMagnifierOverThePage)
{
    Preview p(2);
    CKepPreviewView& view = p.window.View();
    const QRect paper = PaperRect(view.grab().toImage());
    ASSERT_GT(paper.width(), 100);
    const auto pointerAt = [&](const QPoint& point) {
        QTest::mouseMove(&view, point);
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        return view.cursor().shape();
    };
    const QPoint margin(paper.left() / 2, paper.top() / 2);
    EXPECT_EQ(pointerAt(margin), Qt::ArrowCursor);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, margin);
    EXPECT_EQ(view.GetZoom(), 0); // the grey around the pages zooms nothing

    // Half way across the page, a quarter of the way down: that place comes to the middle.
    const QPoint place(paper.left() + paper.width() / 2, paper.top() + paper.height() / 4);
    EXPECT_EQ(pointerAt(place), Qt::BitmapCursor);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, place);
    QApplication::processEvents();
    EXPECT_EQ(view.GetZoom(), 1);
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdZoomOut));
    const QRect zoomed = PaperRect(view.grab().toImage());
    EXPECT_GT(zoomed.width(), paper.width() * 19 / 10); // twice as large, less the scroll bar it brings
    const QWidget* viewport = view.parentWidget();
    const QPoint shown = view.mapTo(viewport, QPoint(zoomed.left() + zoomed.width() / 2,
                                                     zoomed.top() + zoomed.height() / 4));
    EXPECT_NEAR(shown.x(), viewport->width() / 2, 10);
    EXPECT_NEAR(shown.y(), viewport->height() / 2, 10);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.mapFrom(viewport, shown));
    EXPECT_EQ(view.GetZoom(), CKepPreviewView::kMaxZoom);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdZoomIn));
    EXPECT_EQ(pointerAt(view.mapFrom(viewport, shown)), Qt::ArrowCursor); // no deeper zoom
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.mapFrom(viewport, shown));
    EXPECT_EQ(view.GetZoom(), 0);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdZoomOut));
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdZoomIn));
}

// Zoomed in, the current page stands alone, as in one-page view; zooming out brings the second
// page back beside it.
TEST(KepPreviewWindowTest, ZoomingInFromTwoPagesShowsTheCurrentPageAlone)
{
    Preview p(3);
    p.window.Command(CKepPreviewWindow::kCmdPages);
    p.window.Command(CKepPreviewWindow::kCmdZoomIn);
    EXPECT_EQ(p.window.View().GetShownPages(), 1);
    EXPECT_EQ(p.window.GetStatusText().toStdString().substr(0, 11), "Page 1 of 3");
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdNext));
    p.report.drawn.clear();
    p.window.View().grab();
    EXPECT_EQ(p.report.drawn, std::vector<int> {1});
    Preview one(3);
    one.window.Command(CKepPreviewWindow::kCmdZoomIn);
    EXPECT_EQ(p.window.View().minimumSize(), one.window.View().minimumSize()) << "the page is zoomed as from one page";

    p.window.Command(CKepPreviewWindow::kCmdNext);
    p.window.Command(CKepPreviewWindow::kCmdNext);
    EXPECT_EQ(p.window.View().GetCurrentPage(), 3);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdNext));
    p.window.Command(CKepPreviewWindow::kCmdZoomOut);
    EXPECT_EQ(p.window.View().GetShownPages(), 2);
    EXPECT_EQ(p.window.View().GetStatusText().toStdString(), "Pages 3, 4 of 3");
    EXPECT_EQ(p.window.Button(CKepPreviewWindow::kCmdPages)->GetText(), "&One Page");
}

TEST(KepPreviewWindowTest, AShorterReportAfterNewOptionsShowsItsLastPageAndPrintEndsThePreview)
{
    Preview p(7);
    p.window.View().ShowPage(7);
    p.report.count_ = 5;
    p.window.SetOptionsHandler([] { return true; });
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdOptions));
    p.window.Command(CKepPreviewWindow::kCmdOptions);
    EXPECT_EQ(p.report.layouts, 2);
    EXPECT_EQ(p.window.View().GetCurrentPage(), 5);
    EXPECT_EQ(p.window.View().GetStatusText().toStdString(), "Page 5 of 5");
    p.window.Command(CKepPreviewWindow::kCmdPrint);
    EXPECT_EQ(p.window.result(), CKepPreviewWindow::kPrint);
    EXPECT_FALSE(p.window.isVisible());
}

// The bar's nine buttons are the program's own, in the bars' colour scheme, drawn with their
// texts and raised even while the other bars are flat; Alt and an underlined letter press one.
TEST(KepPreviewWindowTest, TheBarHoldsRaisedTextButtonsInTheBarsColourScheme)
{
    const KepBarLook saved = CKepDialogBar::GetLook();
    CKepDialogBar::SetLook({true, true, 2});
    {
        Preview p(3);
        std::vector<int> ids;
        for (const CKepButton* button : p.window.Bar().Buttons()) {
            ids.push_back(button->GetDlgCtrlID());
            EXPECT_EQ(button->GetColorScheme(), 2) << button->GetDlgCtrlID();
        }
        EXPECT_EQ(ids, (std::vector<int> {58116, 59113, 58114, 58115, 58113, 58117, 58118, 58112, 57670}));
        EXPECT_EQ(p.window.Button(CKepPreviewWindow::kCmdPages)->GetText(), "&Two Page");
        EXPECT_TRUE(MatchesGolden(p.window.Bar().grab().toImage(), "../app/preview_bar"));

        QTest::keyClick(&p.window, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 2);
        QTest::mouseClick(p.window.Button(CKepPreviewWindow::kCmdNext), Qt::LeftButton);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 3);
        QTest::keyClick(&p.window, Qt::Key_N, Qt::AltModifier); // greyed at the last page
        EXPECT_EQ(p.window.View().GetCurrentPage(), 3);
    }
    CKepDialogBar::SetLook(saved);
}

// Options and Two Page share the letter T: Alt+T moves the focus between the two without
// pressing either, as a dialog does, and Space then presses the focused one. With Two Page
// greyed, Options holds the letter alone and Alt+T presses it.
TEST(KepPreviewWindowTest, ALetterTwoButtonsShareMovesTheFocusBetweenThem)
{
    Preview p(3);
    int options = 0;
    p.window.SetOptionsHandler([&options] {
        ++options;
        return false;
    });
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    CKepButton* print = p.window.Button(CKepPreviewWindow::kCmdPrint);
    CKepButton* optionsButton = p.window.Button(CKepPreviewWindow::kCmdOptions);
    CKepButton* pages = p.window.Button(CKepPreviewWindow::kCmdPages);
    print->setFocus();
    QApplication::processEvents();

    const struct {
        CKepButton* focused;
    } steps[] = {{optionsButton}, {pages}, {optionsButton}, {pages}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), step.focused);
        EXPECT_EQ(options, 0);
        EXPECT_EQ(p.window.View().GetShownPages(), 1);
    }
    QTest::keyClick(pages, Qt::Key_Space);
    EXPECT_EQ(p.window.View().GetShownPages(), 2);
    EXPECT_EQ(pages->GetText(), "&One Page");

    p.window.Command(CKepPreviewWindow::kCmdZoomIn);
    ASSERT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPages));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(options, 1);
}

// The page count the preview was last left with decides how it opens: one page zoomed in a
// step, or two whole pages side by side.
TEST(KepPreviewWindowTest, OnePageOpensZoomedInAndTwoPagesOpenWhole)
{
    Preview p(3);
    p.window.SetPreviewPages(1);
    EXPECT_EQ(p.window.View().GetZoom(), 1);
    EXPECT_EQ(p.window.View().GetShownPages(), 1);
    EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPages));
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdZoomOut));
    p.window.SetPreviewPages(2);
    EXPECT_EQ(p.window.View().GetZoom(), 0);
    EXPECT_EQ(p.window.View().GetShownPages(), 2);
    EXPECT_TRUE(p.Enabled(CKepPreviewWindow::kCmdPages));
}

// The preview bar's buttons take the program's interface font, not the desktop's.
TEST(KepPreviewWindowTest, TheBarSpeaksInTheInterfaceFont)
{
    CVrxApp app("Kestrova");
    app.CreateUiFonts({"Liberation Serif"});
    const QFont expected = app.GetFont(false, false, false);
    ASSERT_NE(expected, QApplication::font());
    CKepPreviewWindow window;
    for (const int id : {CKepPreviewWindow::kCmdPrint, CKepPreviewWindow::kCmdPages, CKepPreviewWindow::kCmdHelp}) {
        EXPECT_EQ(window.Button(id)->font().family(), expected.family()) << id;
        EXPECT_EQ(window.Button(id)->font().pointSizeF(), expected.pointSizeF()) << id;
    }
}

TEST(KepPreviewWindowTest, APageLiesOnTheWorkspaceWithAFrameAndAButtonShadow)
{
    Preview p(1);
    const QImage picture = p.window.View().grab().toImage();
    const auto system = [](int index) {
        const KepColor color = KepGetSysColor(index);
        return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    };
    EXPECT_EQ(picture.pixelColor(2, 2), system(COLOR_APPWORKSPACE));
    // Right of the paper on its middle row: the outline, then the shadow.
    const int y = picture.height() / 2;
    int lastWhite = -1;
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, y) == QColor(Qt::white))
            lastWhite = x;
    ASSERT_GT(lastWhite, 0);
    bool frame = false;
    bool shadow = false;
    for (int x = lastWhite + 1; x <= lastWhite + 5 && x < picture.width(); ++x) {
        frame = frame || picture.pixelColor(x, y) == system(COLOR_WINDOWFRAME);
        shadow = shadow || picture.pixelColor(x, y) == system(COLOR_BTNSHADOW);
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(shadow);
}

TEST(KepPreviewWindowTest, ThePreviewTakesTheMainWindowsPlaceAndFitsTheScreenWithoutOne)
{
    QWidget main;
    main.setGeometry(40, 30, 520, 380);
    main.show();
    QApplication::processEvents();
    CKepPreviewWindow over(&main);
    EXPECT_EQ(over.geometry(), main.geometry());

    // Without a main window it keeps its own size, within the screen: its status line, which
    // carries the report's note, stays in view.
    CKepPreviewWindow alone;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(alone.height(), room.height());
    EXPECT_LE(alone.width(), room.width());
}

// Page Down and Page Up turn the pages wherever the focus is inside the preview: on a bar
// button, on the pages after a click on them, or on the scrolling area; whole or zoomed. With
// whole pages, Home and End go to the first and the last page.
TEST(KepPreviewWindowTest, PageKeysTurnThePagesWhereverTheFocusIs)
{
    struct Case {
        const char* name;
        int zoom;
        std::function<QWidget*(Preview&)> focus;
    };
    const std::vector<Case> cases {
        {"bar button", 0, [](Preview& p) { return p.window.Button(CKepPreviewWindow::kCmdZoomIn); }},
        {"clicked pages, whole", 0, [](Preview& p) { return &p.window.View(); }},
        {"clicked pages, zoomed", 1, [](Preview& p) { return &p.window.View(); }},
        {"scrolling area, zoomed", 2, [](Preview& p) { return p.window.View().parentWidget()->parentWidget(); }},
    };
    for (const Case& c : cases) {
        Preview p(3);
        p.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
        p.window.View().SetZoom(c.zoom);
        QWidget* target = c.focus(p);
        if (target == &p.window.View())
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        else
            target->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), target) << c.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 3) << c.name;
        EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdNext)) << c.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 2) << c.name;
        EXPECT_EQ(p.window.View().GetStatusText().toStdString(), "Page 2 of 3") << c.name;
        if (c.zoom != 0)
            continue;
        // Whole pages: End and Home go to the last and the first page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 3) << c.name;
        EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdNext)) << c.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        EXPECT_EQ(p.window.View().GetCurrentPage(), 1) << c.name;
        EXPECT_EQ(p.window.GetStatusText().toStdString().substr(0, 11), "Page 1 of 3") << c.name;
        EXPECT_FALSE(p.Enabled(CKepPreviewWindow::kCmdPrior)) << c.name;
    }
}
