#include "ShippedTopics.h"

#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepIcon.h"
#include "music/tutorials/controls/KepTopicCtrl.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

namespace {
struct TopicCtrlPage {
    NotifyRecorder parent;
    CKepTopicCtrl* page;

    explicit TopicCtrlPage(int width = 600, int height = 300, uint16_t cursorId = 4224)
        : page(new CKepTopicCtrl(cursorId, &parent))
    {
        page->Create(&parent, 5);
        parent.resize(width, height);
        page->resize(width, height);
        page->SetSource(&ShippedTopics(), true, 2);
    }
    int32_t LastNumber() const { return ShippedTopics().GetTopicNumber(ShippedTopics().GetTopicCount() - 1); }
};
} // namespace

TEST(KepTopicCtrl, NextButtonBelowEveryTopicButTheCoverAndTheLast)
{
    TopicCtrlPage view;
    view.page->ShowTopic(201);
    const KepRect button = view.page->GetNextButton();
    const int32_t scale = view.page->GetDrawer()->GetScale();
    EXPECT_EQ(button.right, view.page->width() - view.page->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 20 * scale);
    EXPECT_EQ(button.top, view.page->GetDrawer()->GetExtent().cy + 20 * scale);
    EXPECT_EQ(button.Height(), 25 * scale);
    for (const int32_t number : {0, view.LastNumber()}) {
        view.page->ShowTopic(number);
        EXPECT_EQ(view.page->GetNextButton(), KepRect{}) << number;
    }
    // A click where the button would be does nothing on the cover.
    view.page->ShowTopic(0);
    QTest::mouseClick(view.page, Qt::LeftButton, {}, QPoint(button.left + 5, button.top + 5));
    KepDeliverPosted();
    EXPECT_TRUE(view.parent.codes.empty());
}

TEST(KepTopicCtrl, WithoutTheTutorialsLibraryThePageStaysBlank)
{
    // The zone shows the tree's selected topic, 0 when the tree is empty.
    CKepTopicManager missing{KepTheoryExports{}};
    NotifyRecorder parent;
    auto* page = new CKepTopicCtrl(4224, &parent);
    page->Create(&parent, 5);
    parent.resize(600, 300);
    page->resize(600, 300);
    page->SetSource(&missing, true, 2);
    page->ShowTopic(0);
    EXPECT_EQ(page->GetNextButton(), KepRect{});
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(480, 40));
    KepDeliverPosted();
    EXPECT_TRUE(parent.codes.empty());
}

TEST(KepTopicCtrl, TheNextButtonsPictureTakesTheSystemButtonShading)
{
    TopicCtrlPage view(600, 4000);
    view.page->ShowTopic(201);
    const KepRect button = view.page->GetNextButton();
    ASSERT_GT(button.Width(), 0);
    const QImage shown = view.page->Render();

    // The picture as the button should show it: its shading mapped to the system's button
    // shadow and highlight, on the page's white.
    CKepIcon icon;
    ASSERT_TRUE(icon.Load(5409, GetSchemeElementColor(21, 0), GetSchemeElementColor(22, 0),
                          KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT)));
    const int index = icon.FindBestImage(button.Width(), button.Height(), 32);
    ASSERT_TRUE(index >= 0 && icon.PrepareImage(index));
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        KepPainterDC dc(expected);
        icon.Draw(index, dc, button, 1, 0);
    }
    const QRect area(button.left, button.top, button.Width(), button.Height());
    EXPECT_EQ(shown.copy(area), expected.copy(area));
}

TEST(KepTopicCtrl, ClickingAHotSpotReportsItsSoundAndTheButtonTheNextTopic)
{
    TopicCtrlPage view(700, 2000);
    view.page->ShowTopic(202);
    const auto& pictures = view.page->GetDrawer()->GetPictures();
    ASSERT_FALSE(pictures.empty());
    const KepTopicPicture& picture = *pictures.front();
    const int32_t scale = view.page->GetDrawer()->GetScale();
    const QPoint spot(picture.x + scale * static_cast<int>(picture.hotSpots[0] & 0xFFFF) + 2,
                      picture.y + scale * static_cast<int>(picture.hotSpots[0] >> 16) + 2);
    QTest::mouseClick(view.page, Qt::LeftButton, {}, spot);
    const KepRect button = view.page->GetNextButton();
    QTest::mouseClick(view.page, Qt::LeftButton, {}, QPoint(button.left + 3, button.top + 3));
    KepDeliverPosted();
    EXPECT_EQ(view.parent.codes, (std::vector<uint16_t>{CKepTopicCtrl::kNotifyHotSpot, CKepTopicCtrl::kNotifyNextTopic}));
    EXPECT_EQ(view.page->GetClickedSound(), picture.sounds[0]);
    EXPECT_TRUE(ShippedTopics().IsNoteListSound(view.page->GetClickedSound()));
}

namespace {
// The pointer as the page shows it after a move to a point of the window.
Qt::CursorShape TopicPageCursorAt(CKepTopicCtrl& page, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), page.mapToGlobal(QPointF(point)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&page, &move);
    return page.cursor().shape();
}
} // namespace

TEST(KepTopicCtrl, HotSpotsShowTheCursorThePageWasMadeWith)
{
    // 4224 is the program's hand; an id without a cursor leaves the arrow.
    for (const auto& [id, shape] : {std::pair{uint16_t(4224), Qt::PointingHandCursor},
                                    std::pair{uint16_t(4225), Qt::ArrowCursor}}) {
        TopicCtrlPage view(700, 2000, id);
        view.page->ShowTopic(202);
        const auto& pictures = view.page->GetDrawer()->GetPictures();
        ASSERT_FALSE(pictures.empty());
        const KepTopicPicture& picture = *pictures.front();
        const int32_t scale = view.page->GetDrawer()->GetScale();
        const QPoint spot(picture.x + scale * static_cast<int>(picture.hotSpots[0] & 0xFFFF) + 2,
                          picture.y + scale * static_cast<int>(picture.hotSpots[0] >> 16) + 2);
        const KepRect button = view.page->GetNextButton();
        EXPECT_EQ(TopicPageCursorAt(*view.page, spot), shape) << id;
        EXPECT_EQ(TopicPageCursorAt(*view.page, QPoint(button.left + 3, button.top + 3)), shape) << id;
        EXPECT_EQ(TopicPageCursorAt(*view.page, QPoint(button.left - 3, button.top + 3)), Qt::ArrowCursor) << id;
    }
}

TEST(KepTopicCtrl, ScrollingKeepsItsPlaceAcrossAResize)
{
    TopicCtrlPage view(500, 120);
    view.page->ShowTopic(102);
    const int32_t range = view.page->GetVerticalRange();
    ASSERT_GT(range, 10);
    // Thumb values beyond the range do not scroll; line and page steps do.
    view.page->OnScrollCode(true, 5, range + 1);
    EXPECT_EQ(view.page->GetVerticalPosition(), 0);
    view.page->OnScrollCode(true, 1, 0);
    EXPECT_EQ(view.page->GetVerticalPosition(), 1);
    view.page->OnScrollCode(true, 0, 0);
    view.page->OnScrollCode(true, 0, 0);
    EXPECT_EQ(view.page->GetVerticalPosition(), 0);
    view.parent.show();
    view.page->ScrollBy(0, -10);
    const CKepTopicDrawer& drawer = *view.page->GetDrawer();
    const int32_t unit = view.page->GetUnit();
    const int32_t place = drawer.GetLinePos(10 * unit);
    const int32_t wideY = drawer.GetLineY(place);
    view.page->resize(360, 120);
    // The line that was at the top is laid out lower at the narrower width, and the view
    // follows it to the unit that holds its top.
    EXPECT_GT(drawer.GetLineY(place), wideY);
    EXPECT_EQ(view.page->GetVerticalPosition(), drawer.GetLineY(place) / unit);
    // Showing a topic starts at its top, and stays there when the window is resized: the place
    // the previous topic was scrolled to is not carried into it.
    view.page->ShowTopic(103);
    EXPECT_EQ(view.page->GetVerticalPosition(), 0);
    ASSERT_GT(view.page->GetVerticalRange(), 0);
    view.page->resize(500, 120);
    EXPECT_EQ(view.page->GetVerticalPosition(), 0);
}

TEST(KepTopicCtrl, ANarrowWindowLaysOutForAHundredPixelsAndScrollsSideways)
{
    TopicCtrlPage view(60, 300);
    view.page->ShowTopic(201);
    EXPECT_GE(view.page->GetDrawer()->GetExtent().cx, 100);
    EXPECT_GT(view.page->GetHorizontalRange(), 0);
    view.page->ScrollBy(-1, 0);
    EXPECT_EQ(view.page->GetHorizontalPosition(), 1);
}

// A fine-step wheel or a touchpad reports parts of a notch: they add up to the notch's unit.
TEST(KepTopicCtrl, FineWheelStepsAddUpToAUnitANotch)
{
    TopicCtrlPage view(500, 120);
    view.page->ShowTopic(102);
    ASSERT_GT(view.page->GetVerticalRange(), 10);
    view.parent.show();
    const auto turn = [&view](int delta, int times) {
        for (int i = 0; i < times; ++i) {
            QWheelEvent wheel(QPointF(5, 5), view.page->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.page, &wheel);
        }
    };
    turn(-15, 7);
    EXPECT_EQ(view.page->GetVerticalPosition(), 0);
    turn(-15, 1);
    EXPECT_EQ(view.page->GetVerticalPosition(), 1);
    turn(-240, 1);
    EXPECT_EQ(view.page->GetVerticalPosition(), 3);
    turn(30, 4);
    EXPECT_EQ(view.page->GetVerticalPosition(), 2);
}
