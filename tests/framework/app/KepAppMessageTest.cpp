#include "framework/app/KepApp.h"

#include <gtest/gtest.h>

namespace {

TEST(KepAppMessageTest, FieldsFillTheTableTextAndIdZeroShowsItsTextAsItStands)
{
    // 6236: "An error occurred while reading the file:\n\n'%s'\n\n%s"
    EXPECT_EQ(CKepApp::FormatMessage(6236, {std::string("/a.vrs"), KepMessageField::FromString(6281)}),
        "An error occurred while reading the file:\n\n'/a.vrs'\n\nThis file is not of the correct type.  Please check and try again.");
    EXPECT_EQ(CKepApp::FormatMessage(0, {std::string("Blue Moon\n\n100% %s comments")}), "Blue Moon\n\n100% %s comments");
    EXPECT_EQ(CKepApp::FormatMessage(0, {}), "");
}

} // namespace
