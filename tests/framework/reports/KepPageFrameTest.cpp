/*
 * Checks how a printed page is divided into margins, text areas, footer line and notice strip, and
 * how the footer is drawn into that division. Tests that draw first compute a PageFrame from
 * settings and printer metrics, then let CKepPageFooter create its fonts for that frame, and at
 * last read back the calls collected by a recording device. That order is needed because fonts and
 * band both follow from the frame.
 */
#include "FrameworkGroupTables.h"

#include "framework/reports/KepPageFooter.h"
#include "framework/reports/KepPageFrame.h"
#include "framework/settings/KepFormatSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepRecordingDC.h"

#include <gtest/gtest.h>

namespace {

// 10 x 14 inches at 100 pixels per inch: the default margins (25, 25, 25, 10 mm) give
// 78 pixels at the sides and top and 19 at the bottom; U = (844 + 1303 + 1000 + 1400) / 2.
constexpr KepPrinterMetrics kPrinter {1000, 1400, 100, 100};

// The group tables are registered before either Init runs, and both groups get the same arguments,
// so each test starts from equal values and changes just the fields it is about.
struct Settings {
    Settings()
    {
        RegisterFrameworkGroupTables();
        page.Init(5, 0);
        format.Init(5, 0);
    }
    CKepPageSettings page;
    CKepFormatSettings format;
};

} // namespace

TEST(KepPageFrameTest, FooterAndNoticeTakeTheirRoomFromTheBottom)
{
    // Columns a to d are footer gap, line width, notice height and line gap; bottom is 1381 (page
    // height 1400 less the margin's 19) less their sum. With footer and notice that is 18 + 3 + 19
    // + 28 = 68. Without the footer the first two are 0, but the line gap stays as long as a
    // notice is shown.
    struct Case {
        bool footer;
        bool notice;
        int32_t a, b, c, d, bottom;
    } cases[] = {
        {true, true, 18, 3, 19, 28, 1381 - 68},
        {true, false, 18, 3, 0, 28, 1381 - 49},
        {false, true, 0, 0, 19, 28, 1381 - 47},
        {false, false, 0, 0, 0, 0, 1381}, // the page keeps its full height
    };
    for (const Case& c : cases) {
        Settings s;
        s.page.footer = c.footer;
        PageFrame frame;
        KepComputePageFrame(frame, s.page, s.format, kPrinter, c.notice);
        EXPECT_EQ(frame.footerGap, c.a) << c.footer << c.notice;
        EXPECT_EQ(frame.lineWidth, c.b) << c.footer << c.notice;
        EXPECT_EQ(frame.noticeHeight, c.c) << c.footer << c.notice;
        EXPECT_EQ(frame.lineGap, c.d) << c.footer << c.notice;
        // The base stays on the bottom margin in each case; the room for footer and notice comes
        // off the text areas.
        EXPECT_EQ(frame.footerBase, 1381);
        EXPECT_EQ(frame.odd.bottom, c.bottom);
        EXPECT_EQ(frame.even.bottom, c.bottom);
        EXPECT_EQ(frame.spacing, 73);
        EXPECT_EQ(frame.fontHeight, c.a); // size step 0 keeps the gap's height
    }
}

TEST(KepPageFrameTest, MirroredMarginsGiveEvenPagesTheirOwnAreaAndATinyPageAStillVisibleLine)
{
    Settings s;
    s.page.mirror = true;
    s.page.marginLeft = 35;
    PageFrame frame;
    KepComputePageFrame(frame, s.page, s.format, kPrinter, false);
    // A left margin of 35 instead of 25 mm adds 39 pixels: 78 + 39 = 117, and the right edge is
    // 1000 - 78 = 922. The even page swaps the margins, giving 78 and 1000 - 117 = 883, so both
    // areas are 805 wide.
    EXPECT_EQ(frame.odd.left, 117);
    EXPECT_EQ(frame.odd.right, 922);
    EXPECT_EQ(frame.even.left, 78);
    EXPECT_EQ(frame.even.right, 883);
    EXPECT_EQ(&frame.AreaOf(1), &frame.odd);
    EXPECT_EQ(&frame.AreaOf(2), &frame.even);

    // The line is 3 pixels on the 1000 x 1400 page; in proportion it would fall far below one
    // pixel here, so the lower limit of 1 must take hold.
    KepComputePageFrame(frame, s.page, s.format, KepPrinterMetrics {60, 80, 10, 10}, false);
    EXPECT_EQ(frame.lineWidth, 1);
}

TEST(KepPageFrameTest, FooterFieldsGiveTheirTextsAndUnknownCodesNothing)
{
    const std::time_t moment = 1700000000;
    EXPECT_EQ(KepFormatFooterField(kFooterTitle, "Rock & Roll %s", 1, 3, moment), "Rock & Roll %s");
    EXPECT_EQ(KepFormatFooterField(kFooterPageNumbers, "", 2, 5, moment), "Page 2 of 5");
    // The wording of the date is left open. What must hold is that it is not empty, has at most 32
    // bytes, and opens the date-time text, followed by a comma and a space.
    const std::string date = KepFormatFooterField(kFooterDate, "", 1, 1, moment);
    EXPECT_FALSE(date.empty());
    EXPECT_LE(date.size(), 32u);
    const std::string dateTime = KepFormatFooterField(kFooterDateTime, "", 1, 1, moment);
    EXPECT_EQ(dateTime.substr(0, date.size() + 2), date + ", ");
    // The title "x" is passed along, yet neither the credits code nor an unknown code may fall
    // back on it.
    EXPECT_EQ(KepFormatFooterField(kFooterCredits, "x", 1, 1, moment), "");
    EXPECT_EQ(KepFormatFooterField(999, "x", 1, 1, moment), "");
}

TEST(KepPageFrameTest, FooterDrawsItsTextsAsTheyStandInsideTheBand)
{
    Settings s;
    PageFrame frame;
    KepComputePageFrame(frame, s.page, s.format, kPrinter, true);
    KepRecordingDC dc(1000, 1400, 100);
    CKepPageFooter footer;
    footer.CreateFonts(dc, frame, s.format, true);
    const std::string texts[3] = {"Rock & Roll", "", "Page 1 of 2"};
    footer.Draw(dc, frame, s.page, s.format, 1, texts, true, "Notice");

    const KepRect band = CKepPageFooter::GetBand(frame, 1);
    const auto drawn = dc.CallsOf("DrawText");
    // The empty middle text must leave no call behind, so the three calls are the left text, the
    // right text and the notice.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, "Rock & Roll");
    // Without DT_NOPREFIX, DrawText would take the "&" as a mnemonic mark and underline the next
    // character instead of showing it.
    EXPECT_NE(drawn[0].flags & DT_NOPREFIX, 0u);
    EXPECT_EQ(drawn[0].args[0], band.left);
    EXPECT_EQ(drawn[1].text, "Page 1 of 2");
    EXPECT_EQ(drawn[1].args[2], band.right);
    EXPECT_EQ(drawn[2].text, "Notice");
    // The notice stands in its own strip, in a font four fifths of the strip's height.
    EXPECT_EQ(drawn[2].font.height, MulDiv(frame.noticeHeight, 8, 10));
    // With the first test's numbers this is 1381 - 3 - 18 - 19 = 1341.
    EXPECT_EQ(drawn[2].args[1], frame.footerBase - frame.lineWidth - frame.footerGap - frame.noticeHeight);
    EXPECT_EQ(dc.CallsOf("Rectangle").size(), 1u); // the line above

    dc.Clear();
    // The texts are still passed, but with the footer switched off and no notice not even the line
    // may be drawn.
    footer.Draw(dc, frame, s.page, s.format, 2, texts, false, "");
    EXPECT_TRUE(dc.CallsOf("DrawText").empty());
    EXPECT_TRUE(dc.CallsOf("Rectangle").empty());
}

TEST(KepPageFrameTest, LongFooterTextsTakeANarrowerFontOfTheSeries)
{
    Settings s;
    PageFrame frame;
    // A page 400 pixels wide leaves 244 between its side margins of 78. Three texts of 30
    // characters get less than 3 pixels a character there.
    KepComputePageFrame(frame, s.page, s.format, KepPrinterMetrics {400, 1400, 100, 100}, false);
    KepRecordingDC dc(400, 1400, 100);
    CKepPageFooter footer;
    footer.CreateFonts(dc, frame, s.format, false);
    const std::string longText(30, 'W');
    const std::string texts[3] = {longText, longText, longText};
    footer.Draw(dc, frame, s.page, s.format, 1, texts, true, "");
    const auto drawn = dc.CallsOf("DrawText");
    ASSERT_EQ(drawn.size(), 3u);
    const std::string shortTexts[3] = {"A", "B", "C"};
    KepRecordingDC plain(400, 1400, 100);
    // The same footer object draws again with the fonts it already has, so a difference in font
    // width can come from the texts alone.
    footer.Draw(plain, frame, s.page, s.format, 1, shortTexts, true, "");
    // The natural font leaves the width to the face (0); the narrower ones set it.
    EXPECT_EQ(plain.CallsOf("DrawText")[0].font.width, 0);
    EXPECT_GT(drawn[0].font.width, 0);
    EXPECT_LT(drawn[0].font.width, std::abs(drawn[0].font.height) / 2);
}

// A long title on the left beside the credits in the centre: the widths fit the band, but the
// centre text, centred on the page, would run into the title. A narrower font of the series
// keeps each text inside its fitted box.
TEST(KepPageFrameTest, ALongSideTextBesideTheCentreTextTakesANarrowerFontInsteadOfOverlapping)
{
    Settings s;
    PageFrame frame;
    KepComputePageFrame(frame, s.page, s.format, kPrinter, false);
    KepRecordingDC dc(1000, 1400, 100);
    CKepPageFooter footer;
    footer.CreateFonts(dc, frame, s.format, false);
    // At height 18, with characters half as wide as high, the title takes 40 x 9 = 360 pixels and
    // the centre text 270. Together they fit the 844 of the band, but the title would end at 78 +
    // 360 = 438 while the centre text starts at 500 - 135 = 365.
    const std::string texts[3] = {std::string(40, 'T'), std::string(30, 'C'), "Page"};
    footer.Draw(dc, frame, s.page, s.format, 1, texts, true, "");
    const auto drawn = dc.CallsOf("DrawText");
    ASSERT_EQ(drawn.size(), 3u);
    // Each text is measured in the font it was drawn with, which has to be selected first because
    // the extent depends on the selected font.
    const auto extent = [&](int i) {
        dc.SelectFont(drawn[size_t(i)].font);
        return dc.GetTextExtent(drawn[size_t(i)].text).cx;
    };
    const int32_t leftEnd = drawn[0].args[0] + extent(0);
    // The recorded arguments are the edges of the box, not of the text, so the start of a centred
    // text is the middle of its box less half its extent.
    const int32_t centreStart = (drawn[1].args[0] + drawn[1].args[2]) / 2 - extent(1) / 2;
    EXPECT_GT(drawn[0].font.width, 0);
    EXPECT_LE(leftEnd, centreStart);
    EXPECT_LE((drawn[1].args[0] + drawn[1].args[2]) / 2 + extent(1) / 2, drawn[2].args[2] - extent(2));
}
