/*
 * Draws the layout page's pictures of the program's zones and checks them in two ways. Most tests
 * use a recording context and compare the rectangles with places worked out from the layout items;
 * the last two paint into a real image and look at its pixels. The pictures take their geometry
 * from layout and their colours and images from display, so SetUp installs an order for both
 * before it initialises them, and TearDown resets both, since the orders are process-wide.
 */
#include <gtest/gtest.h>

#include "framework/settings/KepSettingsHooks.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynLayoutSettings.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/vrimage/Vrimage.h"

#include <QImage>

#include <iterator>

namespace {

class RynLayoutSamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRynLayoutSettings registering;
        CKepLayoutSettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {20100, 20101, 20102, 20103, 20200, 20201, 20202, 20203, 20204, 20205,
                                              20300, 20301, 20400, 10100, 10101, 10102};
        CKepLayoutSettings::RegisterItemOrder(int(std::size(kOrder)), kOrder, "");
        CRynDisplaySettings registeringDisplay;
        CKepDisplaySettings::ResetOrderForTest();
        static constexpr uint16_t kElements[] = {109, 202, 210, 212, 213, 227, 228};
        CKepDisplaySettings::RegisterElementOrder(int(std::size(kElements)), kElements,
                                                  "Panel|Grid|Song|Lines|Staff|Title|Border", "||||||");
        layout.Init(0, 0);
        display.Init(0, 0);
    }
    void TearDown() override
    {
        CKepLayoutSettings::ResetOrderForTest();
        CKepDisplaySettings::ResetOrderForTest();
    }
    // Draws one zone's picture into a recorder of its own, so that calls from earlier pictures do
    // not add up, and keeps only the rectangles. marked is the item being edited, 0 for none.
    std::vector<KepDrawCall> Rectangles(uint16_t group, uint16_t marked)
    {
        KepRecordingDC dc;
        EXPECT_TRUE(layout.DrawSample(dc, {0, 0, 300, 150}, group, 0, marked, 0, display)) << group;
        return dc.CallsOf("Rectangle");
    }
    CRynLayoutSettings layout;
    CRynDisplaySettings display;
};

TEST_F(RynLayoutSamplesTest, TheMixerPanelTakesItsPercentOfTheWidthLeftOnItsSide)
{
    layout.SetItem(20100, kKepPlaceHide);
    layout.SetItem(20101, kKepPlaceLeft);
    // The value is a percentage: 30 % of 300 pixels is 90, so the panel ends at 90 on the left
    // side and begins at 300 - 90 = 210 on the right.
    layout.SetItem(20102, 30);
    std::vector<KepDrawCall> boxes = Rectangles(201, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].args, (std::vector<int32_t>{0, 0, 90, 150})) << "no transport strip: the panel starts at the top";

    layout.SetItem(20100, kKepPlaceTop);
    layout.SetItem(20101, kKepPlaceRight);
    boxes = Rectangles(201, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].args, (std::vector<int32_t>{0, 0, 300, 10})) << "the transport strip is H / 15 high";
    // The strip ends at 10 while the panel begins at 9. GDI leaves out a rectangle's bottom edge,
    // so row 9 carries the strip's lower outline and the panel's upper one falls on it.
    bool panelFound = false;
    for (const KepDrawCall& box : boxes)
        panelFound = panelFound || box.args == std::vector<int32_t>{210, 9, 300, 150};
    EXPECT_TRUE(panelFound) << "30 % of the width at the right, below the strip";
}

TEST_F(RynLayoutSamplesTest, TheTrackViewShowsItsSidePanelOnlyWhileAPanelItemIsEdited)
{
    // The panel is recognised by its fill alone, so the counts hold only while no other box in the
    // picture is filled with the colour of element 109.
    const KepColor panel = display.GetColor(109);
    const auto panels = [&](uint16_t marked) {
        int count = 0;
        for (const KepDrawCall& box : Rectangles(202, marked))
            count += box.brush.color == panel ? 1 : 0;
        return count;
    };
    EXPECT_EQ(panels(0), 0);
    EXPECT_EQ(panels(20202), 0);
    EXPECT_EQ(panels(20204), 1);
    EXPECT_EQ(panels(20205), 1);
}

TEST_F(RynLayoutSamplesTest, TheTrackViewsHeaderTakesTheLeftHalfAndItsTracksStartAnEighthIn)
{
    // 300 x 150 below a 10-pixel strip: the song area is 35 % of 141 pixels, inset by a quarter
    // of its 49 pixels to {12, 21, 288, 46}.
    const std::vector<KepDrawCall> boxes = Rectangles(202, 0);
    const auto drawn = [&](std::vector<int32_t> args) {
        for (const KepDrawCall& box : boxes)
            if (box.args == args)
                return true;
        return false;
    };
    // The inset area is 288 - 12 = 276 wide. Half of it, 138, puts the header's right edge at 150;
    // an eighth, 34 in whole pixels, puts the track row's left edge at 46.
    EXPECT_TRUE(drawn({12, 21, 150, 26})) << "the section header over the left half of the inset area";
    EXPECT_TRUE(drawn({46, 28, 288, 33})) << "the first track row, an eighth of the width further right";
}

TEST_F(RynLayoutSamplesTest, EveryMusicZoneHasAPictureAndOtherGroupsNone)
{
    for (uint16_t group : {201, 202, 203, 204})
        EXPECT_FALSE(Rectangles(group, 0).empty()) << group;
    KepRecordingDC dc;
    EXPECT_FALSE(layout.DrawSample(dc, {0, 0, 300, 150}, 205, 0, 0, 0, display));
    // A group without a picture leaves the context untouched, so not even a background is painted.
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(RynLayoutSamplesTest, AreasShownByAnImageAreTiledWithItNotFilledBlack)
{
    // As in the program: the panel, song and staff backgrounds take their context's image
    // and then keep no colour of their own.
    KepSettingsHooks hooks;
    hooks.contextImage = [](uint16_t context) { return Vri_GetContextImageID(1, context); };
    hooks.imageExists = [](uint16_t image) { return Vri_IsExistImageID(image) != 0; };
    // The hooks are global and needed only while Init picks the images, so they are taken away at
    // once and other tests do not meet them. SetUp initialised display without them, hence the
    // second Init.
    KepSetSettingsHooks(hooks);
    display.Init(0, 0);
    KepSetSettingsHooks({});
    for (uint16_t id : {109, 210, 213})
        ASSERT_NE(display.GetElement(id)->GetImage(), 0) << id;
    for (uint16_t bar : {20100, 20200, 20300, 20301})
        layout.SetItem(bar, kKepPlaceHide);

    const struct {
        uint16_t group;
        uint16_t marked;
    } kCases[] = {{201, 0}, {202, 20204}, {203, 0}};
    for (const auto& c : kCases) {
        KepRecordingDC dc;
        ASSERT_TRUE(layout.DrawSample(dc, {0, 0, 300, 150}, c.group, 0, c.marked, 0, display));
        EXPECT_FALSE(dc.CallsOf("StretchBlt").empty()) << c.group << ": the images are tiled";
        for (const KepDrawCall& call : dc.Calls()) {
            const bool blackFill = (call.op == "FillSolidRect" && call.color == 0) ||
                                   (call.op == "Rectangle" && call.brush == KepBrush::Solid(0));
            EXPECT_FALSE(blackFill) << c.group << ": " << call.ToString();
        }
    }
}

} // namespace

namespace {

TEST_F(RynLayoutSamplesTest, EveryPictureCoversItsWholeSample)
{
    // The layout page paints the sample into a fresh image: a part of it a picture leaves
    // unpainted shows whatever that memory held.
    constexpr QRgb kUnpainted = 0xFFFF00FF;
    const struct {
        uint16_t group;
        uint16_t marked;
    } kCases[] = {{201, 0}, {202, 0}, {202, 20204}, {202, 20205}, {203, 0}, {204, 0}};
    for (const uint32_t side : {kKepPlaceLeft, kKepPlaceRight}) {
        layout.SetItem(20204, side);
        for (const auto& c : kCases) {
            QImage image(300, 150, QImage::Format_RGB32);
            image.fill(kUnpainted);
            {
                // The inner scope destroys the painting context before the pixels are read.
                KepPainterDC dc(image);
                ASSERT_TRUE(layout.DrawSample(dc, {0, 0, 300, 150}, c.group, 0, c.marked, 0, display));
            }
            int unpainted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    unpainted += image.pixel(x, y) == kUnpainted ? 1 : 0;
            EXPECT_EQ(unpainted, 0) << c.group << " with item " << c.marked << " marked, panel at " << side;
        }
    }
}

TEST_F(RynLayoutSamplesTest, TheTrackViewsSongAreaIsTheSameWithItsSidePanelShown)
{
    const auto paint = [&](uint16_t marked) {
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        KepPainterDC dc(image);
        layout.DrawSample(dc, {0, 0, 300, 150}, 202, 0, marked, 0, display);
        return image;
    };
    // The transport strip is 150 / 15 = 10 rows high and the song area below it, 35 % of the
    // remaining 141 rows, ends at row 58: its outline ends on row 57.
    const QImage plain = paint(0);
    const QImage panel = paint(20204);
    // Both images start white, so a pixel left unpainted in both counts as equal. ASSERT stops at
    // the first difference instead of reporting up to 58 * 300 = 17400 of them.
    for (int y = 0; y <= 57; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(plain.pixel(x, y), panel.pixel(x, y)) << "at " << x << "," << y;
}

} // namespace
