#include "platform/net/KepHttpAnswer.h"

#include <gtest/gtest.h>

TEST(HttpAnswer, StatusLineGivesCodeAndReason)
{
    struct Case {
        const char* header;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found\r\nServer: x\r\n", 404, "Not Found"},
        {"HTTP/1.1 200\r\n", 200, ""},
        {"HTTP/1.1  200 OK\r\n", 0, ""},  // two blanks give an empty second piece
        {"HTTP/1.1\r\n", 0, ""},
        {"HTTP/1.1 abc OK\r\n", 0, ""},
        {"HTTP/1.1 99999999999 OK\r\n", 0, ""},
        {"HTTP/1.1 200 OK", 0, ""},  // no line end
        {"\r\nHTTP/1.1 200 OK\r\n", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        std::string reason = "left over";
        EXPECT_EQ(KepHttpStatus(c.header, &reason), c.status) << c.header;
        EXPECT_EQ(reason, c.reason) << c.header;
    }
    EXPECT_TRUE(KepHttpStatusFailed(0));
    EXPECT_TRUE(KepHttpStatusFailed(302));
    EXPECT_FALSE(KepHttpStatusFailed(204));
}

TEST(HttpAnswer, HeaderLookupTakesTheFirstLineOfThatNameInAnyCase)
{
    const std::string header = "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:   12  \r\nContent-Type: text/vrs\r\n"
                               "content-type: text/html\r\nX-Empty:\r\nContent-Typeless: no\r\n";
    EXPECT_EQ(KepHttpHeaderValue(header, "content-length"), "12");
    EXPECT_EQ(KepHttpHeaderValue(header, "Content-Type"), "text/vrs");
    EXPECT_EQ(KepHttpHeaderValue(header, "x-empty"), "");
    EXPECT_EQ(KepHttpHeaderValue(header, "Transfer-Encoding"), "");
    EXPECT_EQ(KepHttpHeaderValue(header, "Content"), "");
}

TEST(HttpAnswer, DecimalsReadAsTheFormattedScanDoes)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"12", true, 12}, {" 12abc", true, 12}, {"-7", true, -7}, {"2147483647", true, 2147483647},
                          {"2147483648", false, 0}, {"abc", false, 0}, {"", false, 0}, {"+", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(KepHttpReadDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(HttpAnswer, DownloadNamesStayInsideTheTargetFolder)
{
    EXPECT_EQ(KepHttpDispositionName("attachment; filename=\"My Song.vrs\""), "My Song.vrs");
    EXPECT_EQ(KepHttpDispositionName("attachment; FILENAME=plain.vry"), "plain.vry");
    EXPECT_EQ(KepHttpDispositionName("attachment"), "");
    struct Case {
        const char* name;
        const char* safe;
    };
    const Case cases[] = {
        {"My Song.vrs", "My Song.vrs"},
        {"../../.bashrc", "bashrc"},
        {"..\\..\\evil.vrs", "evil.vrs"},
        {"/etc/passwd", "passwd"},
        {"..", ""},
        {".hidden.vrs", "hidden.vrs"},
        {"a\r\nb.vrs", "ab.vrs"},
        {"song.vrs. ", "song.vrs"},
        {"C:song.vrs", "Csong.vrs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KepSafeDownloadName(c.name), c.safe) << c.name;
    EXPECT_EQ(KepSafeDownloadName(std::string(500, 'x')).size(), 200u);
}

TEST(HttpAnswer, ReplyTokensSplitAtSingleBlanks)
{
    using Tokens = std::vector<std::string>;
    EXPECT_EQ(KepSplitReplyTokens("OK 12 tok Ann\r\n"), (Tokens{"OK", "12", "tok", "Ann\r\n"}));
    EXPECT_EQ(KepSplitReplyTokens("OK  x "), (Tokens{"OK", "", "x"}));
    EXPECT_EQ(KepSplitReplyTokens(""), Tokens{});
    EXPECT_EQ(KepSplitReplyTokens("LEM"), Tokens{"LEM"});
}
