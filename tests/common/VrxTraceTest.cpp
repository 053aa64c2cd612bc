/*
 * Checks the trace stack: scopes push a code when they open and pop it when they close, and the
 * fault reports and trace text read what is on the stack. A code is the first number times 1000
 * plus the second, so 1001 and 7 give 1001007. The stack is shared by the whole process, so the
 * fixture resets it around each test.
 */
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/KepTraceHooks.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

class VrxTraceTest : public ::testing::Test {
protected:
    void SetUp() override { TraceResetForTest(); }
    void TearDown() override { TraceResetForTest(); }
};

// The common library's functions that sit in the platform layer trace on the same stack.
TEST_F(VrxTraceTest, ScopesOpenedBelowTheLibraryJoinItsStack)
{
    CVrxTraceScope outer(1001, 7);
    {
        KepHookedTraceScope inner(5, 47);
        EXPECT_EQ(TraceInnermost(), 5047u);
        EXPECT_EQ(TraceDepth(), 2);
    }
    EXPECT_EQ(TraceInnermost(), 1001007u);
}

TEST_F(VrxTraceTest, OverflowDropsTheOutermostCode)
{
    // The numbers run from 1 to 129 and 128 codes fit, so the push of 129 drops number 1 and
    // number 2 becomes the outermost.
    for (int i = 0; i < 129; ++i)
        TracePush(1001, uint16_t(i + 1));
    EXPECT_EQ(TraceDepth(), 128);
    EXPECT_EQ(TraceOverflowCount(), 1u);
    EXPECT_EQ(TraceCodeAt(0), 1001002u);
    EXPECT_EQ(TraceInnermost(), 1001129u);
    for (int i = 0; i < 128; ++i)
        TracePop();
    EXPECT_EQ(TraceDepth(), 0);
    // Popping an empty stack does nothing, and the depth does not go below 0.
    TracePop();
    EXPECT_EQ(TraceDepth(), 0);
    EXPECT_EQ(TraceInnermost(), 0u);
}

TEST_F(VrxTraceTest, TraceTextLeavesOutTheInnermostCode)
{
    std::string text = "stale";
    FormatTraceStack(text);
    EXPECT_EQ(text, "");
    TracePush(1001, 34);
    FormatTraceStack(text);
    EXPECT_EQ(text, "");
    TracePush(5, 49);
    TracePush(2017, 3);
    FormatTraceStack(text);
    // Codes are padded to seven digits, outermost first; 2017003 is innermost and left out.
    EXPECT_EQ(text, "1001034,0005049");
}

TEST_F(VrxTraceTest, TraceTextStartsWithTheOverflowCount)
{
    // 131 pushes overflow 3 times and keep 128 codes. 125 pops leave 3, and the count stays at 3
    // although there is room again.
    for (int i = 0; i < 131; ++i)
        TracePush(1001, 34);
    for (int i = 0; i < 125; ++i)
        TracePop();
    TracePush(5, 49);
    TracePush(2017, 3);
    std::string text;
    FormatTraceStack(text);
    EXPECT_EQ(text, "3.1001034,1001034,1001034,0005049");
}

TEST_F(VrxTraceTest, ScopeClosesOnEveryWayOut)
{
    auto thrower = [] {
        CVrxTraceScope trace(2017, 3);
        throw 1;
    };
    // The throw leaves the lambda past the scope, whose destructor must still pop its code.
    EXPECT_ANY_THROW(thrower());
    EXPECT_EQ(TraceDepth(), 0);
    {
        CVrxTraceScope outer(1001, 1);
        CVrxTraceScope inner(1001, 2);
        EXPECT_EQ(TraceInnermost(), 1001002u);
    }
    EXPECT_EQ(TraceDepth(), 0);
}

TEST_F(VrxTraceTest, AssertFailReportsCheckAndInnermostCode)
{
    {
        // With no handler set, as before the program turns fault reporting on, a check is ignored.
        const VrxFaultHandler previous = VrxGetFaultHandler();
        VrxSetFaultHandler(nullptr);
        AssertFail(3);
        VrxSetFaultHandler(previous);
    }
    AssertCapture capture;
    AssertFail(7);
    {
        CVrxTraceScope trace(2017, 3);
        AssertFail(12);
    }
    ASSERT_EQ(capture.Count(), 2u);
    // With no scope open, the code after the @ is 0.
    EXPECT_EQ(capture.Faults()[0], "A7@0");
    EXPECT_EQ(capture.Faults()[1], "A12@2017003");
}

} // namespace
