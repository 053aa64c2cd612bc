// The limits of inserting and deleting bars: how many may be inserted, how a typed count is
// corrected, and how each end of a deleted span pulls the other so that a main bar survives.
#include "music/songedits/BarSpanRules.h"

#include <gtest/gtest.h>

namespace {

TEST(BarSpanRulesTest, InsertCountStopsAt999MainBars)
{
    EXPECT_EQ(RynMaxInsertCount(10, 2), 991);
    EXPECT_EQ(RynMaxInsertCount(999, 1), 1) << "998 main bars leave room for one";
    EXPECT_EQ(RynMaxInsertCount(1000, 1), 0);
}

TEST(BarSpanRulesTest, TypedCountsAreHeldToTheirLimits)
{
    const struct {
        const char* text;
        int32_t count;
        bool corrected;
    } cases[] = {
        { "4", 4, false },
        { "1", 1, false },
        { "20", 20, false },
        { "0", 1, true },
        { "21", 20, true },
        { "", 7, true },
        { "abc", 7, true },
        { "-3", 1, true },
        { "99999999999", 20, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RynCountEntry entry = RynReadCount(c.text, 7, 1, 20);
        EXPECT_EQ(entry.count, c.count);
        EXPECT_EQ(entry.corrected, c.corrected);
    }
}

TEST(BarSpanRulesTest, EachEndOfADeletedSpanKeepsAMainBar)
{
    // Ten bars, two of them pickups: three bars must stay outside the span.
    const struct {
        int32_t first;
        int32_t proposedLast;
        int32_t last;
    } lastCases[] = {
        { 0, 9, 6 },
        { 5, 9, 9 },
        { 1, 9, 7 },
        { 4, 2, 4 },
        { 3, 5, 5 },
        { 2, 9, 8 },
    };
    for (const auto& c : lastCases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.proposedLast);
        EXPECT_EQ(RynDeleteLastBar(10, 2, c.first, c.proposedLast), c.last);
    }
    const struct {
        int32_t proposedFirst;
        int32_t last;
        int32_t first;
    } firstCases[] = {
        { 0, 9, 3 },
        { 5, 9, 5 },
        { 6, 4, 4 },
        { 0, 6, 0 },
        { 0, 7, 1 },
    };
    for (const auto& c : firstCases) {
        SCOPED_TRACE(testing::Message() << c.proposedFirst << ".." << c.last);
        EXPECT_EQ(RynDeleteFirstBar(10, 2, c.proposedFirst, c.last), c.first);
    }
}

TEST(BarSpanRulesTest, TheCountShowsTheSpanOrEverythingOutsideIt)
{
    EXPECT_EQ(RynDeleteCount(10, 3, 5, false), 3);
    EXPECT_EQ(RynDeleteCount(10, 3, 5, true), 7);
}

} // namespace
