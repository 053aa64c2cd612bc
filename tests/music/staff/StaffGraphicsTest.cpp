/*
 * Checks what the staff graphics work out before anything is drawn: sizes, colours and glyph
 * choices for screen, preview and paper. The fixture registers an element order, fills the format,
 * display and staff settings, and hands them to CRynStaffGraphics::Prepare with a recording
 * context. Prepare's mode is 0 for the screen, 1 for the preview and 2 for paper. Changes to the
 * settings are followed by another Prepare before the getters are asked, since the metrics and
 * colours belong to the last preparation.
 */
#include "StaffSongFixture.h"
#include "tests/support/AssertCapture.h"

#include "music/notation/RynStaffEvent.h"
#include "music/settings/RynFormatSettings.h"
#include "music/staff/RynStaffGraphics.h"
#include "platform/gdi/KepRecordingDC.h"

using namespace staffsong;

namespace {

// A4 at 144 units per inch, the page of the metric examples.
constexpr int32_t kPageWidth = 1190;
// A height of 297 mm comes to 1683.8 units at 144 per inch and is cut to 1683; the width of 210
// mm, 1190.6 units, is cut to 1190 in the same way.
constexpr int32_t kPageHeight = 1683;

class StaffGraphics : public ::testing::Test {
protected:
    void SetUp() override
    {
        ListDisplayElements();
        CRynFormatSettings registering;
        // The element order is static, shared by all format settings in the process. It is cleared
        // here before the test's own list goes in, and again in TearDown so that later tests do
        // not inherit it.
        CKepFormatSettings::ResetOrderForTest();
        static constexpr uint16_t kOrder[] = {215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225};
        static constexpr uint32_t kMasks[] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
        // The lists run in parallel: eleven ids, eleven masks and eleven names, so 215 is Staff,
        // 217 Titles and 223 Notes. The ten bars of the last string separate eleven empty entries.
        // An element added to one list needs its place in the others.
        CKepFormatSettings::RegisterElementOrder(int(std::size(kOrder)), kOrder, kMasks,
                                                 "Staff|Bars|Titles|Time|Key|Volume|Tempo|Markers|Notes|Acc|Rests",
                                                 "||||||||||");
        format.Init(7, 0);
        display.Init(0, 0);
        settings.SetDefaults();
        settings.m_staveSize = 100;
    }
    void TearDown() override
    {
        CKepFormatSettings::ResetOrderForTest();
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty fault list.
        EXPECT_TRUE(m_faults.Empty()) << m_faults.Faults().front();
    }

    // Builds a colour table with one entry, element 239, for each part, because Prepare throws on
    // a table too short for its parts. Without parts the table is empty.
    void Prepare(uint16_t mode, const CRynSongParts* parts = nullptr, bool trackColour = false)
    {
        const std::vector<uint16_t> colours(parts != nullptr ? size_t(parts->GetCount()) : 0, 239);
        graphics.Prepare(dc, mode, parts, colours, trackColour, 0, 0, kPageWidth, kPageHeight, settings, &display,
                         &format);
    }

    // Declared first, so it is constructed before the settings and graphics below and destroyed
    // after them.
    AssertCapture m_faults;
    CRynFormatSettings format;
    CRynDisplaySettings display;
    CRynStaffSettings settings;
    KepRecordingDC dc {kPageWidth, kPageHeight, 144};
    CRynStaffGraphics graphics;
};

TEST_F(StaffGraphics, StaffSpaceFollowsThePageAndPreviewThickensLinesAndStems)
{
    Prepare(0);
    EXPECT_EQ(graphics.GetMetrics().space, 14);
    Prepare(2);
    // Held as a copy, because the next Prepare recalculates the metrics of the same graphics
    // object and the preview is compared with these values.
    const StaffMetrics printed = graphics.GetMetrics();
    EXPECT_EQ(printed.space, 12);
    Prepare(1);
    const StaffMetrics preview = graphics.GetMetrics();
    EXPECT_EQ(preview.space, 12);
    EXPECT_EQ(preview.lineThickness, 3 * printed.lineThickness);
    EXPECT_EQ(preview.stemThickness, 2 * printed.stemThickness);
    EXPECT_EQ(preview.ledgerThickness, printed.ledgerThickness);
}

TEST_F(StaffGraphics, APrintElementsSizeStepScalesItsSizesOnPaperOnly)
{
    Prepare(2);
    EXPECT_EQ(graphics.GetMetrics().headHeight, 12);
    // Element 223 is Notes in the registered order. One step up is 125 percent, which takes the
    // head from 12 to 15 once Prepare has run again.
    format.GetElement(223)->SetSizeStep(1);
    Prepare(2);
    EXPECT_EQ(graphics.GetMetrics().headHeight, 15);
    // The stem is taken as 320 percent of the unscaled head height 12, and that result is then
    // scaled by 125 percent. The two MulDiv calls round separately, as the expected value must
    // too.
    EXPECT_EQ(graphics.GetMetrics().stemLength, MulDiv(MulDiv(12, 320, 100), 125, 100));
    format.GetElement(223)->SetSizeStep(-2);
    Prepare(2);
    EXPECT_EQ(graphics.GetMetrics().headHeight, 8);
    Prepare(0);
    EXPECT_EQ(graphics.GetMetrics().headHeight, 14) << "the step is ignored on screen";
}

TEST_F(StaffGraphics, AMutedPartOnScreenTakesTheMuteColourWhereTrackColoursAreOn)
{
    CRynSongParts parts;
    RynPartRecord melody;
    melody.trackId = 0x400;
    melody.stateFlags = RYN_PART_MUTED;
    parts.Add(melody);
    RynPartRecord chords;
    chords.trackId = 0x100;
    parts.Add(chords);
    // Element 242 holds the mute colour. On screen the staff lines, 215, take their colour from
    // display element 212, which is why that one is set as well.
    display.GetElement(242)->SetColor(0x00A0B0);
    display.GetElement(212)->SetColor(0x102030);
    Prepare(0, &parts, true);
    for (const uint16_t element : {219, 218, 223, 224, 225, 217})
        EXPECT_EQ(graphics.GetColor(0x400, element), KepColor(0x00A0B0)) << element;
    EXPECT_NE(graphics.GetPen(0x400, 223), nullptr);
    EXPECT_EQ(graphics.GetColor(0, 215), KepColor(0x102030)) << "staff lines keep their own colour";
    EXPECT_EQ(graphics.GetColor(0x100, 217), KepColor(0)) << "a chord track has no title colour";
    EXPECT_EQ(graphics.GetPen(0x100, 217), nullptr);

    // Two parts against an empty colour table: Prepare must refuse it rather than read past its
    // end.
    const std::vector<uint16_t> shortTable;
    EXPECT_THROW(graphics.Prepare(dc, 0, &parts, shortTable, true, 0, 0, kPageWidth, kPageHeight, settings,
                                  &display, &format),
                 std::invalid_argument);
}

TEST_F(StaffGraphics, PrintedColoursTurnBlackWhenColourPrintingIsOff)
{
    CRynSongParts parts;
    RynPartRecord melody;
    melody.trackId = 0x400;
    parts.Add(melody);
    format.GetElement(216)->SetTextColor(0x800080);
    format.GetElement(221)->SetTextColor(0x808000);
    format.GetElement(223)->SetTextColor(0xC00000);
    display.GetElement(211)->SetColor(0x102030);
    // One entry for the one part, naming the element whose colour the part takes. The fixture's
    // Prepare always fills in 239, so this test calls the graphics directly.
    const std::vector<uint16_t> trackColours{223};
    const auto prepare = [&](uint16_t mode) {
        graphics.Prepare(dc, mode, &parts, trackColours, true, 0, 0, kPageWidth, kPageHeight, settings, &display,
                         &format);
    };

    for (const uint16_t mode : {1, 2}) {
        format.SetColorPrinting(true);
        prepare(mode);
        EXPECT_EQ(graphics.GetColor(0, 216), KepColor(0x800080)) << mode;
        EXPECT_EQ(graphics.GetColor(0, 221), KepColor(0x808000)) << mode;
        EXPECT_EQ(graphics.GetColor(0x400, 223), KepColor(0xC00000)) << "track colour, mode " << mode;

        format.SetColorPrinting(false);
        prepare(mode);
        EXPECT_EQ(graphics.GetColor(0, 216), KepColor(0)) << mode;
        EXPECT_EQ(graphics.GetColor(0, 221), KepColor(0)) << mode;
        for (const uint16_t element : {219, 218, 223, 224, 225, 217})
            EXPECT_EQ(graphics.GetColor(0x400, element), KepColor(0)) << element << ", mode " << mode;
    }
    // Colour printing is still off from the last round of the loop, so this shows that the switch
    // does not reach the screen. Bars, 216, take their screen colour from display element 211.
    prepare(0);
    EXPECT_EQ(graphics.GetColor(0, 216), KepColor(0x102030)) << "the screen keeps its colours";
}

TEST_F(StaffGraphics, GlyphChoiceByValueAccidentalAndPosition)
{
    Prepare(2);
    struct HeadCase {
        int32_t value;
        uint32_t glyph;
    };
    // Both halves of a value count: 0x40001 and 0x40003 differ only in the low one and get
    // different heads, while 0x40003 shares its head with 0x20001.
    for (const HeadCase& c : std::vector<HeadCase> {{0x20001, 8964}, {0x30001, 8964}, {0x40003, 8964},
                                                    {0x40001, 8981}, {0x60001, 8981}, {0x10001, 8961},
                                                    {0x30002, 8961}, {0x10018, 8961}})
        EXPECT_EQ(graphics.GetHeadGlyph(c.value), c.glyph) << std::hex << c.value;

    const auto& heights = graphics.GetMetrics().restHeights;
    struct RestCase {
        int32_t value;
        uint32_t glyph;
        int32_t height;
    };
    for (const RestCase& c : std::vector<RestCase> {{0x40001, 8987, heights[0]}, {0x40003, 8986, heights[1]},
                                                    {0x20003, 8980, heights[2]}, {0x10003, 8982, heights[3]},
                                                    {0x10006, 8983, heights[4]}, {0x1000C, 8984, heights[5]},
                                                    {0x10018, 8985, heights[6]}, {0x30002, 0, 0}}) {
        // Starts at -1 so that the last row, a value without a rest glyph, proves that the call
        // writes 0 to the height and does not leave it untouched.
        int32_t height = -1;
        EXPECT_EQ(graphics.GetRestGlyph(c.value, height), c.glyph) << std::hex << c.value;
        EXPECT_EQ(height, c.height) << std::hex << c.value;
    }

    EXPECT_EQ(graphics.GetAccidentalGlyph(RYN_STAFF_NATURAL), 8963u);
    EXPECT_EQ(graphics.GetAccidentalGlyph(-2), 8962u) << "a double flat draws as a flat";
    EXPECT_EQ(graphics.GetAccidentalGlyph(2), 8965u) << "a double sharp draws as a sharp";
    // No accidental means glyph 0 and no width, so 0 is distinct from RYN_STAFF_NATURAL, which
    // does have a glyph.
    EXPECT_EQ(graphics.GetAccidentalGlyph(0), 0u);
    EXPECT_EQ(graphics.GetAccidentalSize(0).cx, 0);
    EXPECT_EQ(graphics.GetTieGlyph(4), 8988u);
    EXPECT_EQ(graphics.GetTieGlyph(5), 8989u);
    EXPECT_EQ(graphics.GetDigitGlyph(7), 8976u);
    EXPECT_EQ(graphics.GetDigitGlyph(10), 0u);
    EXPECT_EQ(graphics.GetTripletGlyph(), 8990u);
    EXPECT_EQ(graphics.GetTripletSize().cy, graphics.GetMetrics().tripletHeight);
}

} // namespace
