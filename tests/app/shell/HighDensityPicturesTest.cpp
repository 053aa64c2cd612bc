// The welcome box at a first start, and the Mixer, Track and Staff views as a 1280 x 800 screen shows them at 100 % and at
// 200 %: at 200 % the window has half as many points each way, each drawn with two pixels. On the narrow mixer
// of the 200 % window every label is whole, every button shows its whole picture and the mute
// lamps keep their letter inside. Nothing that fits its drawing to the window writes smaller
// than the interface text: the mixer panel, the grid's rows and the staves grow with the menus
// and scroll, and a bar too short for its buttons ends in an arrow that offers the cut ones.
#include "tests/app/shell/SongViewHarness.h"

#include "GoldenImage.h"
#include "music/app/RynWelcomeDlg.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynTransportBar.h"
#include "platform/ui/KepReadableText.h"

#include <QMenu>
#include <QToolButton>

#include <QPainter>

namespace {

using songview::SongViewTest;

constexpr uint16_t kTrackZone = 202;
constexpr int kStaffViewInDensities = 60674;

// The main window's size on a 1280 x 800 screen: the work area less a tenth on each side.
const struct Density {
    qreal ratio;
    QSize window;
    const char* suffix;
} kDensities[] = {{1.0, {1024, 640}, ""}, {2.0, {512, 320}, "_2x"}};

// A widget and its children as a screen of that pixel ratio shows them, in device pixels.
QImage PictureAt(QWidget& widget, qreal ratio)
{
    QImage picture((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        widget.render(&painter);
    }
    picture.setDevicePixelRatio(1.0);
    return picture;
}

// The texts of the overflow arrow's menu; empty without an arrow.
std::vector<std::string> OverflowTexts(const CKepDialogBar& bar)
{
    std::vector<std::string> texts;
    QToolButton* arrow = bar.GetOverflowButton();
    if (arrow == nullptr || arrow->isHidden())
        return texts;
    QMenu menu;
    bar.BuildOverflowMenu(menu);
    for (const QAction* action : menu.actions())
        texts.push_back(action->text().toStdString());
    return texts;
}

TEST_F(SongViewTest, MixerTrackAndStaffViewPicturesAt100And200Percent)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    for (const Density& density : kDensities) {
        frame.setGeometry(0, 0, density.window.width(), density.window.height());
        // Pictures are taken once the window has its size and its panes their places, however
        // busy the machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.size() == density.window; }, 30000));
        ASSERT_TRUE(view.SelectEntryByKey(201, true));
        KepDeliverPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.GetTransportBar()->OnUpdateControls();
        ASSERT_TRUE(RunTimersDueWithin(20));
        EXPECT_TRUE(MatchesGolden(PictureAt(view, density.ratio), std::string("../app/mixer_zone") + density.suffix, 24,
                                  3000));
        const int readable = KepReadableTextHeight();
        CRynMixerPanel& mixer = *view.GetMixerPanel();
        EXPECT_GE(mixer.ScaledFont().height, readable) << density.suffix;
        EXPECT_LE(mixer.geometry().right(), Grid().geometry().left()) << density.suffix;
        // The transport bar's two last buttons lie past the end of the 200 % window.
        const std::vector<std::string> cut = OverflowTexts(*view.GetTransportBar());
        EXPECT_EQ(cut.empty(), density.ratio == 1.0) << density.suffix;
        ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
        KepDeliverPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(RunTimersDueWithin(20));
        EXPECT_TRUE(MatchesGolden(PictureAt(view, density.ratio), std::string("../app/track_zone") + density.suffix, 24,
                                  3000));
        EXPECT_GE(Grid().GetRowHeight(), readable) << density.suffix;
        EXPECT_EQ(OverflowTexts(*view.GetSegmentBar()).empty(), density.ratio == 1.0) << density.suffix;
        ASSERT_TRUE(Command(kStaffViewInDensities));
        KepDeliverPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(RunTimersDueWithin(20));
        EXPECT_TRUE(MatchesGolden(PictureAt(view, density.ratio), std::string("../app/staff_zone") + density.suffix, 24,
                                  3000));
        EXPECT_GE(view.GetStaffCtrl()->GetDrawer().GetStaffSpace(), readable * 2 / 3) << density.suffix;
    }
}

TEST_F(SongViewTest, WelcomePictureAt100And200Percent)
{
    Start();
    CRynWelcomeDlg* welcome = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&welcome] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* open = dynamic_cast<CRynWelcomeDlg*>(widget); open != nullptr && open->isVisible())
                    welcome = open;
            return welcome != nullptr;
        },
        30000));
    for (const Density& density : kDensities)
        EXPECT_TRUE(MatchesGolden(PictureAt(*welcome, density.ratio), std::string("../app/welcome") + density.suffix, 24,
                                  3000));
    welcome->close();
}

} // namespace
