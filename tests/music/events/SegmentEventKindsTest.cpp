/*
 * Checks the table of event kinds and the functions that translate an attribute bit into a
 * position among the values of a kind. GetKindAttributes gives the mask of attributes a kind has,
 * GetAttributeSlot the position of one of them, and GetKernelAttribute uses such a position to
 * read a record. The tests hold the three together: a bit has a slot exactly when it is in the
 * mask, and positions of ints come before those of smaller values.
 */
#include "music/events/SegmentEventKinds.h"

#include <gtest/gtest.h>

#include "framework/foundation/KepEventKernel.h"
#include "platform/core/MulDiv.h"

namespace {

// Both the kind table test and the tone range test walk this list, so a kind added here is checked
// by both.
constexpr uint32_t kAllKinds[] = {0x30010001, 0x30030002, 0x30030003, 0x30830004, 0x34020000, 0x34120001,
    0x34240002, 0x34140003, 0x34140004, 0x34140005, 0x34940006, 0x34130007, 0x32150001, 0x32250002, 0x32170003,
    0x32170004, 0x32970005, 0x32250006, 0x32160007, 0x35800000, 0x35120001, 0x35240002, 0x31050000, 0x31830001,
    0x33020001, 0x36080000, 0x36900001};

TEST(SegmentEventKinds, KindTable)
{
    for (uint32_t kind : kAllKinds)
        EXPECT_TRUE(IsSegmentEventKind(kind)) << std::hex << kind;
    // Several of these differ from an accepted kind in a single digit, such as 0x34120002 beside
    // 0x34120001, so the whole number has to match. 0x300C0000 is refused here although it has an
    // attribute mask below.
    for (uint32_t kind : {0u, 0x300C0000u, 0x30020002u, 0x36020000u, 0x20120900u, 0x34120002u})
        EXPECT_FALSE(IsSegmentEventKind(kind)) << std::hex << kind;
}

TEST(SegmentEventKinds, AttributeMasksMatchTheirSlots)
{
    const struct {
        uint32_t kind, mask;
    } masks[] = {{0x32150001, 0x06AC0000}, {0x32250002, 0x06EC0000}, {0x32170003, 0x06ACC000},
        {0x32170004, 0x06AF0000}, {0x32970005, 0x06AC3004}, {0x32250006, 0x06EC0000}, {0x32160007, 0x06AC0800},
        {0x34120001, 0x08A00000}, {0x34240002, 0x08F10000}, {0x34140003, 0x08A30000}, {0x34140004, 0x08A0C000},
        {0x34140005, 0x08A30000}, {0x34940006, 0x08A03004}, {0x34130007, 0x08A00800}, {0x35120001, 0x08A00000},
        {0x35240002, 0x08F10000}, {0x36900001, 0x00800008}, {0x300C0000, 0x007FF800}, {0x30010001, 0},
        {0x31830001, 0}, {0x34020000, 0}, {0x12345678, 0}};
    for (const auto& m : masks) {
        EXPECT_EQ(GetKindAttributes(m.kind), m.mask) << std::hex << m.kind;
        // Every value attribute of the mask has a position inside the kind's values, and
        // positions below the int count are exactly the tick-valued attributes.
        for (int shift = 4; shift < 28; ++shift) {
            const uint32_t bit = 1u << shift;
            const int32_t slot = GetAttributeSlot(m.kind, bit);
            EXPECT_EQ(slot != KEP_NONE, (m.mask & bit) != 0) << std::hex << m.kind << " " << bit;
            if (slot == KEP_NONE)
                continue;
            EXPECT_LT(slot, KepEventValueCount(m.kind));
            // Duration is an int in each kind that has it. Timing is too, except in 0x300C0000,
            // where its position lies behind the ints.
            const bool tickValued = bit == RYN_ATTR_DURATION || (bit == RYN_ATTR_TIMING && m.kind != 0x300C0000);
            EXPECT_EQ(slot < KepEventIntCount(m.kind), tickValued) << std::hex << m.kind << " " << bit;
        }
    }
}

TEST(SegmentEventKinds, AttributeSlots)
{
    EXPECT_EQ(GetAttributeSlot(0x32250002, RYN_ATTR_TIMING), 1);
    // An attribute that the kind lacks gives KEP_NONE, and so does an attribute of 0 in the last
    // check.
    EXPECT_EQ(GetAttributeSlot(0x32150001, RYN_ATTR_TIMING), KEP_NONE);
    EXPECT_EQ(GetAttributeSlot(0x300C0000, RYN_ATTR_PRECISION), 10);
    EXPECT_EQ(GetAttributeSlot(0x34940006, RYN_ATTR_BEND_CURVE), KEP_NONE);
    EXPECT_EQ(GetAttributeSlot(0x34120001, 0), KEP_NONE);
}

TEST(SegmentEventKinds, ToneRangeBelongsToChordHitsOnly)
{
    for (uint32_t kind : kAllKinds)
        EXPECT_EQ(KindHasToneRange(kind), (kind >> 24) == 0x32) << std::hex << kind;
}

TEST(SegmentEventKinds, KernelAttributeReadsIntsSignedAndSmallValuesUnsigned)
{
    CKepEventKernel kernel;
    // The type decides which positions are ints and which are smaller values, so it is set before
    // them.
    kernel.SetType(0x32250002);
    kernel.SetInt(1, -30);
    kernel.SetDword(2, 0xFFFFFFFF);
    EXPECT_EQ(GetKernelAttribute(&kernel, RYN_ATTR_TIMING), -30);
    // The cast compares the bit pattern, since the function returns a signed number.
    EXPECT_EQ(uint32_t(GetKernelAttribute(&kernel, RYN_ATTR_LOW_TONE)), 0xFFFFFFFFu);
    // A missing attribute and a null record both read as 0, so a caller cannot tell them from a
    // stored 0.
    EXPECT_EQ(GetKernelAttribute(&kernel, RYN_ATTR_PITCH), 0);
    EXPECT_EQ(GetKernelAttribute(nullptr, RYN_ATTR_TIMING), 0);
}

} // namespace
