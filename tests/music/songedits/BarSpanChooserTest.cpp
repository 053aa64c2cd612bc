// The bar span chooser's modes as they follow from the initial span, its two bar lists that
// keep first <= last, and the Go To dialog's opening choice.
#include "music/songedits/BarSpanChooser.h"

#include <gtest/gtest.h>

namespace {

// As the last bar it marks the initial position as a cursor on one bar, not a span. Bars count
// from 0, so no real bar has this value.
constexpr int32_t kNoValue = INT32_MIN;

// Twelve bars, two pickups; markers at bars 0, 2 (main), 6 and 9.
std::string Markers()
{
    CRynMarkerIndex index;
    index.Add(0, "(pickup)");
    index.Add(2, "(main)");
    index.Add(6, "Chorus");
    index.Add(9, "Coda");
    std::string text;
    index.ToText(text);
    return text;
}

TEST(BarSpanChooserTest, TheOpeningModeFollowsTheInitialSpan)
{
    // A marker's span runs to the bar before the next marker, or to the song's last bar: Chorus is
    // 6..8 because Coda starts at 9, and Coda is 9..11 of twelve bars.
    const struct {
        const char* name;
        int32_t first;
        int32_t last;
        int mode;
        int32_t from;
        int32_t to;
    } cases[] = {
        { "the whole song", 0, 11, 1, 0, 11 },
        { "one marker's span", 6, 8, 3, 6, 8 },
        { "the last marker's span", 9, 11, 3, 9, 11 },
        { "a span of bars", 3, 7, 2, 3, 7 },
        { "a cursor on a marker", 6, kNoValue, 3, 6, 8 },
        { "a cursor on the first main bar", 2, kNoValue, 1, 0, 11 },
        { "a cursor on the first bar", 0, kNoValue, 1, 0, 11 },
        { "a cursor elsewhere", 4, kNoValue, 1, 0, 11 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRynBarSpanChooser chooser;
        chooser.SetRange({ 2, 12, Markers(), c.first, c.last });
        // Mode 0 lets the chooser pick the mode itself, so GetMode then gives 1, 2 or 3.
        chooser.SetMode(0);
        EXPECT_EQ(chooser.GetMode(), c.mode);
        EXPECT_EQ(chooser.GetBound(true), c.from);
        EXPECT_EQ(chooser.GetBound(false), c.to);
    }
}

TEST(BarSpanChooserTest, BarsModeStartsAgainFromTheInitialSpanAndKeepsItsOrder)
{
    CRynBarSpanChooser chooser;
    chooser.SetRange({ 2, 12, Markers(), 7, kNoValue });
    chooser.SetMode(CRynBarSpanChooser::kMarker);
    // Bar 7 lies inside Chorus, which is index 2 counted from 0, so the span becomes 6..8.
    EXPECT_EQ(chooser.GetMarker(), 2);
    EXPECT_EQ(chooser.GetBound(true), 6);
    chooser.SetMode(CRynBarSpanChooser::kBars);
    // The marker's bars are dropped here; an initial cursor counts as the one-bar span 7..7.
    EXPECT_EQ(chooser.GetBound(true), 7);
    EXPECT_EQ(chooser.GetBound(false), 7);
    chooser.SetLast(4);
    EXPECT_EQ(chooser.GetBound(true), 4) << "a to bar below the from bar pulls it down";
    chooser.SetFirst(10);
    EXPECT_EQ(chooser.GetBound(false), 10) << "a from bar above the to bar pushes it up";
    // Picking a marker replaces the bounds 10..10, though the chooser was last put in bars mode.
    chooser.SetMarker(3);
    EXPECT_EQ(chooser.GetBound(true), 9);
    EXPECT_EQ(chooser.GetBound(false), 11);
}

TEST(BarSpanChooserTest, MarkerModeWithoutMarkersKeepsTheInitialSpan)
{
    CRynBarSpanChooser chooser;
    chooser.SetRange({ 0, 8, "", 3, 5 });
    chooser.SetMode(CRynBarSpanChooser::kMarker);
    EXPECT_EQ(chooser.GetMarker(), -1);
    EXPECT_EQ(chooser.GetBound(true), 3);
    EXPECT_EQ(chooser.GetBound(false), 5);
}

TEST(BarSpanChooserTest, GoToOpensOnTheMarkerWhereTheCursorStandsOnOne)
{
    CRynMarkerIndex markers;
    markers.FromText(Markers());
    // Result 2 is the marker choice and 1 the other. The first flag forces 1 even on a marker; the
    // second gives 2 off a marker, provided there is a marker at all.
    EXPECT_EQ(RynGotoOpeningMode(markers, 6, false, false), 2);
    EXPECT_EQ(RynGotoOpeningMode(markers, 7, false, false), 1);
    EXPECT_EQ(RynGotoOpeningMode(markers, 7, false, true), 2);
    EXPECT_EQ(RynGotoOpeningMode(markers, 6, true, true), 1);
    EXPECT_EQ(RynGotoOpeningMode(CRynMarkerIndex(), 6, false, true), 1) << "no marker to go to";
}

} // namespace
