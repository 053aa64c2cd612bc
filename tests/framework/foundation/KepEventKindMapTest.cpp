/*
 * Checks the table that gives event kinds an order key: looking up an unknown kind yields 0, and
 * registering a kind twice or handing the registry over again is reported as a fault.
 */
#include "framework/foundation/KepEventKindMap.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(KepEventKindMapTest, OrderKeysComeFromTheRegistration)
{
    KepEventKindMap map;
    map.emplace(0x71010001u, 5);
    EXPECT_EQ(KepGetEventOrderKey(map, 0x71010001u), 5);
    EXPECT_EQ(KepGetEventOrderKey(map, 0x71010002u), 0);
}

TEST(KepEventKindMapTest, RegisteringAKindTwiceIsAFault)
{
    AssertCapture capture;
    // Key 0 still counts as registered, although a lookup gives 0 for an unknown kind too.
    KepRegisterEventKind(0x71020001u, 0);
    EXPECT_TRUE(capture.Empty());
    KepRegisterEventKind(0x71020001u, 3);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].rfind("A58@1003", 0), 0u);
}

TEST(KepEventKindMapTest, TheRegistryIsHandedOverOnlyOnce)
{
    // The test environment has handed it over already, as start-up does.
    AssertCapture capture;
    KepShareEventKindMap();
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].rfind("A57@1154", 0), 0u);
    EXPECT_EQ(capture.Faults()[1].rfind("A48@1001", 0), 0u);
}

} // namespace
