#include "platform/net/KepWebClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WebClient, FetchesHttpsAddressesOnly)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.vorlane.example/app.aspx?req=RVR&eid=3", true},
        {"https://127.0.0.1:8443/version", true},
        {"http://www.vorlane.example/app.aspx?req=RVR&eid=3", false},
        {"HTTP://www.vorlane.example/", false},
        {"ftp://www.vorlane.example/build", false},
        {"file:///etc/passwd", false},
        {"https://user:secret@www.vorlane.example/", false},
        {"https:///no-host", false},
        {"www.vorlane.example/app.aspx", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KepWebClient::IsAllowedAddress(c.url), c.allowed) << c.url;
}

TEST(WebClient, RefusedRequestsNeverCallBack)
{
    int answers = 0;
    const auto count = [&answers](int, const std::string&) { ++answers; };
    EXPECT_FALSE(KepWebClient::Get("http://www.vorlane.example/", count));
    // The test runs switch web access off: not even an allowed address goes out.
    ASSERT_NE(std::getenv("KESTROVA_NO_WEB"), nullptr);
    EXPECT_FALSE(KepWebClient::IsWebAccessEnabled());
    EXPECT_FALSE(KepWebClient::Get("https://www.vorlane.example/", count));
    EXPECT_EQ(answers, 0);
}

TEST(WebClient, OnlyTwoHundredsAreGoodAnswers)
{
    for (int status : {0, 101, 199, 301, 404, 500})
        EXPECT_TRUE(KepWebClient::StatusFailed(status)) << status;
    for (int status : {200, 204, 299})
        EXPECT_FALSE(KepWebClient::StatusFailed(status)) << status;
}
