/*
 * Lays out and draws a banner on a recording device context, then compares the recorded fills,
 * texts and icons with hand-computed rectangles, colours and font widths. Layout fixes the output
 * mode, size and settings; the drawing and rectangle calls afterwards take an origin and depend on
 * that layout. The screen mode needs display settings and the printed mode needs format settings,
 * so the tests pass null for the one their mode does without. The recorder and the icon list both
 * accumulate, so they are cleared before a draw whose calls are counted or indexed.
 */
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include "framework/drawing/KepIconProvider.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynFormatSettings.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/grid/drawer/GridDisplay.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

struct IconCall {
    uint32_t id;
    KepRect rect;
};

// Stands in for the real icon source. It hands back the wanted size unchanged, so the icon sizes
// the tests see come from the drawer's own choice and not from an image.
class RecordingIcons : public KepIconProvider {
public:
    bool DrawIcon(KepDC&, uint32_t iconId, const KepRect& rect, int, int) override
    {
        calls.push_back({iconId, rect});
        return true;
    }
    void GetIconSize(int32_t& width, int32_t& height, uint32_t, int32_t wantedWidth, int32_t wantedHeight) const override
    {
        width = wantedWidth;
        height = wantedHeight;
    }
    std::vector<IconCall> calls;
};

// Gives the edges in the order the recorder stores a call's arguments, so a rectangle and a
// recorded call compare directly.
std::vector<int32_t> Args(const KepRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class BannerDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gridtest::InitDisplay(display);
        drawer.SetIconProvider(&icons);
    }
    // The element order is static and outlives the fixture, so it is reset here to keep one test's
    // order from reaching the next.
    void TearDown() override { CKepFormatSettings::ResetOrderForTest(); }

    // Only tests that read the print settings call this. The order has to be registered before
    // Init runs on the format; one count serves both arrays, so they must stay the same length.
    void InitFormat()
    {
        CRynFormatSettings registering;
        CKepFormatSettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {226, 227, 228};
        static constexpr uint32_t kMasks[] = {0x40, 0x40, 0x40};
        CKepFormatSettings::RegisterElementOrder(int(std::size(kOrder)), kOrder, kMasks, "Credits|Title|Border", "||");
        format.Init(7, 0);
    }

    // The title comes first and the credits follow in the order given, so credit n is at index n.
    // The result is a copy and stays valid after the recorder is cleared.
    std::vector<KepDrawCall> Texts() const { return dc.CallsOf("DrawText"); }

    CRynDisplaySettings display;
    CRynFormatSettings format;
    // The drawer is given this object's address, so it is declared before the drawer and therefore
    // destroyed after it.
    RecordingIcons icons;
    CRynBannerDrawer drawer;
    KepRecordingDC dc {800, 600};
};

TEST_F(BannerDrawerTest, BorderAndEdgeWidthsFollowTheHeightAndTheOutput)
{
    InitFormat();
    struct Case {
        uint16_t mode;
        int32_t height;
        int32_t border;
        int32_t edge;
    };
    // The border takes in both of its edges: at height 60 a border of 3 with edges of 1 leaves one
    // flat unit, and at 170 a border of 10 with edges of 2 leaves 6. A border of 2 has no edges.
    // Heights 20 and 40 share the smallest width here.
    const Case cases[] = {
        {CRynBannerDrawer::kScreen, 20, 2, 0},   {CRynBannerDrawer::kScreen, 40, 2, 0},
        {CRynBannerDrawer::kScreen, 60, 3, 1},   {CRynBannerDrawer::kScreen, 170, 10, 2},
        {CRynBannerDrawer::kPrinted, 60, 3, 1},  {CRynBannerDrawer::kPrinted, 40, 2, 0},
        {CRynBannerDrawer::kPrinted, 200, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " height " << c.height);
        ASSERT_TRUE(drawer.Layout(dc, c.mode, 600, c.height, &display, &format));
        EXPECT_EQ(drawer.GetBorderWidth(), c.border);
        EXPECT_EQ(drawer.GetEdgeWidth(), c.edge);
    }
}

TEST_F(BannerDrawerTest, ScreenFrameHasRaisedOuterAndSunkenInnerEdges)
{
    ASSERT_TRUE(drawer.Layout(dc, CRynBannerDrawer::kScreen, 600, 60, &display, nullptr));
    // Drops whatever Layout recorded, so that index 0 below is the first fill of the frame itself.
    dc.Clear();
    drawer.DrawFrame(dc, 10, 20);
    const std::vector<KepDrawCall> fills = dc.CallsOf("FillSolidRect");
    // One background and three rings of four sides make 13 fills: the outer edge is 1 to 4, the
    // flat border 5 to 8, the inner edge 9 to 12. Stopping here when there are fewer keeps the
    // indexing below in range.
    ASSERT_GE(fills.size(), 13u);
    // The background, then the outer edge (top light, bottom dark), the flat border, the inner edge.
    EXPECT_EQ(fills[0].args, (std::vector<int32_t> {10, 20, 610, 80}));
    EXPECT_EQ(fills[0].color, display.GetColor(209));
    EXPECT_EQ(fills[1].args, (std::vector<int32_t> {10, 20, 609, 21}));
    EXPECT_EQ(fills[4].args, (std::vector<int32_t> {10, 79, 610, 80}));
    EXPECT_EQ(fills[5].args, (std::vector<int32_t> {11, 21, 608, 22}));
    EXPECT_EQ(fills[5].color, display.GetColor(228));
    EXPECT_EQ(fills[9].args, (std::vector<int32_t> {12, 22, 607, 23}));
    EXPECT_EQ(fills[9].color, fills[4].color); // the inner edge's top is the outer edge's dark
    EXPECT_EQ(fills[12].color, fills[1].color);
    // The divider between the bands, inside the frame: a border this thin leaves only its
    // light and dark edges, meeting in the middle.
    ASSERT_EQ(fills.size(), 15u);
    EXPECT_EQ(fills[13].args, (std::vector<int32_t> {13, 59, 607, 60}));
    EXPECT_EQ(fills[13].color, fills[1].color);
    EXPECT_EQ(fills[14].args, (std::vector<int32_t> {13, 60, 607, 61}));
    EXPECT_EQ(fills[14].color, fills[4].color);
}

TEST_F(BannerDrawerTest, IconRectanglesTakeTheLargestStandardSizeThatFits)
{
    struct Case {
        int32_t width;
        int32_t height;
        bool right;
        std::vector<int32_t> rect;
    };
    // Worked for 600x60: the square is 40, a fifth is 8, and 40 - 16 leaves exactly 24. For 200x60
    // a quarter is 10, which leaves 20, so the icon is 16; centred it starts at 12, and moving out
    // by 5 puts it at 7 on the left or at 177 on the right.
    const Case cases[] = {
        {600, 60, false, {8, 8, 32, 32}},     // wide: inset a fifth of the square
        {600, 60, true, {568, 8, 592, 32}},
        {200, 60, false, {7, 12, 23, 28}},    // narrow: a quarter, moved outward by half of it
        {200, 60, true, {177, 12, 193, 28}},
        {1200, 150, false, {25, 25, 73, 73}}, // room for the largest size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.right ? " right" : " left"));
        ASSERT_TRUE(drawer.Layout(dc, CRynBannerDrawer::kScreen, c.width, c.height, &display, nullptr));
        EXPECT_EQ(Args(drawer.GetIconRect(0, 0, c.right)), c.rect);
    }
}

TEST_F(BannerDrawerTest, TitleMakesRoomForIconsAndShiftsAwayFromOneWhenLong)
{
    ASSERT_TRUE(drawer.Layout(dc, CRynBannerDrawer::kScreen, 600, 60, &display, nullptr));
    KepRect title;
    KepRect credits;
    drawer.GetArea(0, 0, title, credits);
    ASSERT_EQ(Args(title), (std::vector<int32_t> {18, 6, 582, 37}));
    // The room kept for an icon is as wide as the title is high, here 37 - 6 = 31.
    const int32_t room = title.Height();
    struct Case {
        std::string text;
        bool left;
        bool right;
        std::vector<int32_t> rect;
    };
    const std::string longTitle(38, 'W'); // fits beside one icon, not between two margins
    // A short title gives up 31 on both sides even for one icon, so its rectangle, 49 to 551,
    // stays symmetrical. That is 502 wide; the long title needs more, so it gives up only the
    // icon's side and gets 533.
    const Case cases[] = {
        {"Blue Bossa", false, false, {18, 6, 582, 37}},
        {"Blue Bossa", true, false, {18 + room, 6, 582 - room, 37}},
        {"Blue Bossa", true, true, {18 + room, 6, 582 - room, 37}},
        {longTitle, true, false, {18 + room, 6, 582, 37}},
        {longTitle, false, true, {18, 6, 582 - room, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.left << c.right);
        dc.Clear();
        icons.calls.clear();
        drawer.Draw(dc, 0, 0, c.text, c.left, c.right, {});
        const std::vector<KepDrawCall> texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args, c.rect);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[0].textColor, display.GetColor(227));
        // Front and back below rely on this count. With two icons the left one is drawn first.
        ASSERT_EQ(icons.calls.size(), size_t(c.left) + size_t(c.right));
        if (c.left) {
            EXPECT_EQ(icons.calls.front().id, CRynBannerDrawer::kLeftIcon);
        }
        if (c.right) {
            EXPECT_EQ(icons.calls.back().id, CRynBannerDrawer::kRightIcon);
        }
    }
    // The long title keeps its full-width font beside one icon.
    dc.Clear();
    drawer.Draw(dc, 0, 0, longTitle, true, false, {});
    // A font width of 0 asks for the face's natural width, so a value above 0 is the sign that
    // text was narrowed.
    EXPECT_EQ(Texts().at(0).font.width, 0);
}

TEST_F(BannerDrawerTest, CreditsSpreadLeftCentreRightAndNarrowWhenTooWide)
{
    ASSERT_TRUE(drawer.Layout(dc, CRynBannerDrawer::kScreen, 600, 60, &display, nullptr));
    KepRect title;
    KepRect area;
    drawer.GetArea(0, 0, title, area);
    ASSERT_EQ(Args(area), (std::vector<int32_t> {20, 43, 580, 54}));

    drawer.Draw(dc, 0, 0, "Song", false, false, {"Words", "Music", "Arranged"});
    std::vector<KepDrawCall> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].args[0], area.left);
    EXPECT_EQ(texts[3].args[2], area.right);
    // Halving whole numbers can round either way, hence the tolerance of one unit.
    EXPECT_NEAR((texts[2].args[0] + texts[2].args[2]) / 2, (area.left + area.right) / 2, 1);
    EXPECT_LT(texts[1].args[2], texts[2].args[0]);
    EXPECT_LT(texts[2].args[2], texts[3].args[0]);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(texts[i].font.width, 0);
        EXPECT_EQ(texts[i].textColor, display.GetColor(205));
        EXPECT_EQ(texts[i].args[1], area.top);
    }

    // Three lines wider together than the band take a narrower font and stay in order inside it.
    dc.Clear();
    const std::string wide(30, 'x');
    drawer.Draw(dc, 0, 0, "Song", false, false, {wide, wide, wide});
    texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(texts[i].font.width, 0);
        EXPECT_LT(texts[i].font.width, texts[i].font.height / 2);
        EXPECT_GE(texts[i].args[0], area.left);
        EXPECT_LE(texts[i].args[2], area.right);
    }
    EXPECT_LE(texts[1].args[2], texts[2].args[0]);
    EXPECT_LE(texts[2].args[2], texts[3].args[0]);

    // Lines that fit the band only without their gaps narrow too: the gaps count.
    dc.Clear();
    // Three of these make 78 letters against 90 in the case above, few enough for the band until
    // the gaps between the lines are added.
    const std::string snug(26, 'x');
    drawer.Draw(dc, 0, 0, "Song", false, false, {snug, snug, snug});
    texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_GT(texts[1].font.width, 0);
    EXPECT_LE(texts[1].args[2], texts[2].args[0]);

    // A single line takes the whole band.
    dc.Clear();
    drawer.Draw(dc, 0, 0, "Song", false, false, {"Traditional"});
    EXPECT_EQ(Texts().at(1).args, Args(area));
    EXPECT_EQ(Texts().at(1).font.width, 0);
    // and a single line too wide for it takes a narrower font, as several lines do.
    dc.Clear();
    drawer.Draw(dc, 0, 0, "Song", false, false, {std::string(90, 'x')});
    texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].args, Args(area));
    EXPECT_GT(texts[1].font.width, 0);
}

TEST_F(BannerDrawerTest, PrintedBannerHasNoIconsNoBackgroundAndAFlatFrame)
{
    InitFormat();
    ASSERT_TRUE(drawer.Layout(dc, CRynBannerDrawer::kPrinted, 600, 60, &display, &format));
    // The left rectangle need only be empty, while the right one must be all zeros.
    EXPECT_TRUE(drawer.GetIconRect(0, 0, false).right <= drawer.GetIconRect(0, 0, false).left);
    EXPECT_EQ(Args(drawer.GetIconRect(0, 0, true)), (std::vector<int32_t> {0, 0, 0, 0}));
    dc.Clear();
    // Both icons are asked for on purpose: the printed layout has to override the request.
    drawer.Draw(dc, 0, 0, "Blue Bossa", true, true, {"Words", "Music"});
    EXPECT_TRUE(icons.calls.empty());
    const KepColor frame = format.GetColor(228, true);
    for (const KepDrawCall& fill : dc.CallsOf("FillSolidRect")) {
        // This rectangle is the whole banner, the one a screen background would fill.
        EXPECT_NE(fill.args, (std::vector<int32_t> {0, 0, 600, 60}));
        EXPECT_EQ(fill.color, frame);
    }
    KepRect title;
    KepRect credits;
    drawer.GetArea(0, 0, title, credits);
    const std::vector<KepDrawCall> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].args, Args(title)); // no room kept for icons
    EXPECT_EQ(texts[0].textColor, format.GetColor(226, true));
    EXPECT_EQ(texts[1].textColor, format.GetColor(227, true));
}

TEST_F(BannerDrawerTest, LayoutWithoutItsSettingsLaysNothingOut)
{
    // A caller that hands over no settings for the output is at fault.
    AssertCapture capture;
    // Each call passes the settings of the other output, which shows that they are not accepted in
    // place of the missing ones. The capture must already exist, since it collects the faults in
    // the order they are raised.
    EXPECT_FALSE(drawer.Layout(dc, CRynBannerDrawer::kScreen, 600, 60, nullptr, &format));
    EXPECT_FALSE(drawer.IsLaidOut());
    EXPECT_FALSE(drawer.Layout(dc, CRynBannerDrawer::kPrinted, 600, 60, &display, nullptr));
    EXPECT_FALSE(drawer.IsLaidOut());
    EXPECT_EQ(capture.Faults(), (std::vector<std::string>{"A126@3137001", "A113@3137001"}));
    dc.Clear();
    drawer.Draw(dc, 0, 0, "Song", true, true, {"Words"});
    // With no layout to work from, Draw must leave the device context untouched, with no frame,
    // text or icon.
    EXPECT_TRUE(dc.Calls().empty());
}

} // namespace
