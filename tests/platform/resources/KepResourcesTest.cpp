/*
 * Looks up strings, glyphs and texts by number among the resources compiled into the program and
 * checks that an unknown number gives an empty result instead of an error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resources/KepResources.h"

namespace {

TEST(ResourcesTest, StringsLoadByIdAndMissingOnesAreEmpty) {
    EXPECT_EQ(KepLoadString(6173), "(none)|Next Page|Odd Page");
    std::string kept = "kept";
    // A failed search leaves the caller's text alone, while KepLoadString below answers with an
    // empty one.
    EXPECT_FALSE(KepFindString(65535, kept));
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(KepLoadString(65535), "");
}

TEST(ResourcesTest, EveryMusicGlyphIsCompiledInWithItsDesignBox) {
    for (uint32_t id = 8960; id <= 8994; ++id) {
        std::string_view bytes = KepFindResource("GLYPH", id);
        // The design box takes the first eight bytes, four 16-bit numbers, so a glyph must be
        // longer than that.
        ASSERT_GT(bytes.size(), 8u) << id;
        EXPECT_EQ(bytes.size() % 2, 0u) << id;
    }
    // Black note head: design box (-860, -657, 860, 656).
    std::string_view head = KepFindResource("GLYPH", 8961);
    int16_t box[4];
    // Copying avoids reading 16-bit numbers through a pointer that may not be aligned for them.
    std::memcpy(box, head.data(), sizeof box);
    EXPECT_EQ(box[0], -860);
    EXPECT_EQ(box[1], -657);
    EXPECT_EQ(box[2], 860);
    EXPECT_EQ(box[3], 656);
}

TEST(ResourcesTest, UnknownResourcesAreEmptyTexts) {
    EXPECT_TRUE(KepFindResource("GLYPH", 1).empty());
    EXPECT_FALSE(KepHasResource("GLYPH", 1));
    EXPECT_TRUE(KepHasResource("GLYPH", 8960));
    EXPECT_EQ(KepLoadHtmlResource(1), "");
    EXPECT_EQ(KepLoadResourceText(99, 8960), "") << "a type the program does not use";
}

}  // namespace
