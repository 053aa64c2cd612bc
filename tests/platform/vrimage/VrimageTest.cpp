#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/resources/KepResources.h"
#include "platform/vrimage/Vrimage.h"

namespace {

// Every image listed is a picture the program carries, with a short description, under an id
// no other listed image has.
TEST(VrimageTest, EveryListedImageHasItsPictureAndADescription)
{
    std::set<uint16_t> seen;
    for (int kind : {1, 0}) {
        ASSERT_GT(Vri_GetCount(kind), 0) << "kind " << kind;
        for (int i = 0; i < Vri_GetCount(kind); ++i) {
            const uint16_t id = Vri_GetImageID(kind, i);
            ASSERT_NE(id, 0) << "kind " << kind << " index " << i;
            EXPECT_TRUE(seen.insert(id).second) << id << " is listed twice";
            EXPECT_NE(Vri_IsExistImageID(id), 0) << id;
            KepBitmap picture;
            ASSERT_TRUE(KepDecodeImage(KepFindResource("IMAGE", id), picture)) << id;
            EXPECT_GT(picture.Width(), 0);
            EXPECT_GT(picture.Height(), 0);
            char text[20] = "garbage";
            ASSERT_TRUE(Vri_GetDescription(id, text, 20)) << id;
            EXPECT_GT(std::string(text).size(), 0u) << id;
        }
    }
}

TEST(VrimageTest, OutOfRangeAndUnknownAnswersAreEmpty)
{
    EXPECT_EQ(Vri_GetCount(7), 0);
    EXPECT_EQ(Vri_GetImageID(1, -1), 0);
    EXPECT_EQ(Vri_GetImageID(1, Vri_GetCount(1)), 0);
    EXPECT_EQ(Vri_GetImageID(0, Vri_GetCount(0)), 0);
    EXPECT_EQ(Vri_IsExistImageID(0), 0);
    EXPECT_EQ(Vri_IsExistImageID(4242), 0);
    // The splash picture is an image resource too, but not a background of the library.
    EXPECT_EQ(Vri_IsExistImageID(10), 0);
    char text[20] = "kept";
    EXPECT_FALSE(Vri_GetDescription(4242, text, 20));
    EXPECT_STREQ(text, "");
}

TEST(VrimageTest, DescriptionsAreCutToTheBufferAndAlwaysTerminated)
{
    const uint16_t id = Vri_GetImageID(1, 0);
    char whole[20];
    ASSERT_TRUE(Vri_GetDescription(id, whole, 20));
    char cut[5] = {'x', 'x', 'x', 'x', 'x'};
    ASSERT_TRUE(Vri_GetDescription(id, cut, 5));
    EXPECT_EQ(std::string(cut), std::string(whole).substr(0, 4));
    EXPECT_FALSE(Vri_GetDescription(id, cut, 0));
}

// The panels, topic pages, song grid and staff each start with a picture of kind 1; a context
// the library does not know, and context 0, have none.
TEST(VrimageTest, EachContextHasItsDefaultAmongTheFirstKind)
{
    std::set<uint16_t> defaults;
    for (uint16_t context : {1, 2, 3, 4}) {
        const uint16_t id = Vri_GetContextImageID(1, context);
        ASSERT_NE(id, 0) << "context " << context;
        bool listed = false;
        for (int i = 0; i < Vri_GetCount(1); ++i)
            listed = listed || Vri_GetImageID(1, i) == id;
        EXPECT_TRUE(listed) << "context " << context;
        defaults.insert(id);
        EXPECT_EQ(Vri_GetContextImageID(0, context), 0) << "context " << context;
    }
    EXPECT_EQ(defaults.size(), 4u);
    EXPECT_EQ(Vri_GetContextImageID(1, 0), 0);
    EXPECT_EQ(Vri_GetContextImageID(1, 99), 0);
}

} // namespace
