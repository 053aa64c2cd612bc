/*
 * Checks how KepInlineResourceAddresses rewrites a page, by decoding the base64 it puts in and
 * comparing it with what KepLoadHtmlResource returns for the same number. One page string carries
 * a quoted attribute, a CSS url and two links that must survive, so a single call covers them
 * together.
 */
#include "music/network/KepPageResources.h"

#include "platform/resources/KepResources.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {
// Returns the decoded data of the first picture at or after the given offset. The closing quote is
// searched from the comma, because the quote that opens the attribute lies before it.
std::string Decoded(const std::string& html, size_t at)
{
    const size_t comma = html.find(',', at);
    const size_t end = html.find('"', comma);
    return QByteArray::fromBase64(QByteArray::fromStdString(html.substr(comma + 1, end - comma - 1))).toStdString();
}
} // namespace

// The engine cannot open a resource address: the program's pictures go into the page itself,
// and what is not a picture of the program's stays as it was written.
TEST(PageResources, ResourceAddressesBecomeThePicturesThemselves)
{
    const std::string html = "<img src=\"res://kestrova/23/9986\"><td style=\"background: url(res://kestrova/23/9994) "
                             "repeat-x\"><a href=\"res://kestrova/23/1\">x</a><a href=\"res://other/2/9986\">y</a>";
    const std::string page = KepInlineResourceAddresses(html);

    const size_t first = page.find("<img src=\"data:image/svg+xml;base64,");
    ASSERT_NE(first, std::string::npos) << page;
    EXPECT_EQ(Decoded(page, first), KepLoadHtmlResource(9986));
    const size_t second = page.find("url(data:image/svg+xml;base64,");
    ASSERT_NE(second, std::string::npos) << page;
    // Decoded does not fit here: this address ends at a parenthesis, and the next quote comes only
    // after "repeat-x", which would be taken as base64 too.
    const size_t close = page.find(") repeat-x", second);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(page.substr(page.find(',', second) + 1,
                                                                       close - page.find(',', second) - 1)))
                  .toStdString(),
              KepLoadHtmlResource(9994));
    EXPECT_NE(page.find("<a href=\"res://kestrova/23/1\">x</a>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"res://other/2/9986\">y</a>"), std::string::npos);
    EXPECT_EQ(KepInlineResourceAddresses("no pictures"), "no pictures");
}
