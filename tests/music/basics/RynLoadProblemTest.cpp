/*
 * Checks the shared record of why a load failed, which outlives single calls and therefore has to
 * be reset before a new load.
 */
#include "music/basics/RynLoadProblem.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadProblem, OnlyTheFirstProblemOfALoadIsKept)
{
    // Code -1 clears the record and returns true; the values passed with it are replaced by
    // all-ones.
    EXPECT_TRUE(RynRecordLoadProblem(-1, 0, 0, 0));
    RynLoadProblem problem = RynGetLoadProblem();
    EXPECT_EQ(problem.code, -1);
    EXPECT_EQ(problem.value1, 0xFFFF);
    EXPECT_EQ(problem.value2, 0xFFFF);
    EXPECT_EQ(problem.value3, 0xFFFFu);

    EXPECT_FALSE(RynRecordLoadProblem(102, 0x400, 0xFFFF, 7));
    EXPECT_FALSE(RynRecordLoadProblem(801, 1, 2, 3));
    problem = RynGetLoadProblem();
    EXPECT_EQ(problem.code, 102);
    EXPECT_EQ(problem.value1, 0x400);
    EXPECT_EQ(problem.value2, 0xFFFF);
    EXPECT_EQ(problem.value3, 7u);

    EXPECT_TRUE(RynRecordLoadProblem(-1, 0, 0, 0));
    EXPECT_EQ(RynGetLoadProblem().code, -1);
}

} // namespace
