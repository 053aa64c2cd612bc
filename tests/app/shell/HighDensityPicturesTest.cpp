// The welcome box at a first start, and the Mixer and Track views as a 1280 x 800 screen shows them at 100 % and at 200 %: at 200 %
// the window has half as many points each way, each drawn with two pixels. On the narrow mixer
// of the 200 % window every label is whole, every button shows its whole picture and the mute
// lamps keep their letter inside.
#include "tests/app/shell/SongViewHarness.h"

#include "GoldenImage.h"
#include "music/app/RynWelcomeDlg.h"
#include "music/views/RynTransportBar.h"

#include <QPainter>

namespace {

using songview::SongViewTest;

constexpr uint16_t kTrackZone = 202;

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

TEST_F(SongViewTest, MixerAndTrackViewPicturesAt100And200Percent)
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
        QTest::qWait(20);
        EXPECT_TRUE(MatchesGolden(PictureAt(view, density.ratio), std::string("../app/mixer_zone") + density.suffix, 24,
                                  3000));
        ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
        KepDeliverPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        EXPECT_TRUE(MatchesGolden(PictureAt(view, density.ratio), std::string("../app/track_zone") + density.suffix, 24,
                                  3000));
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
