#include "platform/net/KepWebClient.h"

#include "tools/communityserver/KesCommunityServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// A request that goes out but finds no server answers once, with status 0 and no text.
TEST(WebClient, ARequestThatFindsNoServerAnswersOnceWithFailure)
{
    quint16 port = 0;
    {
        KesCommunityServer server;  // a port that was free a moment ago, closed again
        ASSERT_TRUE(server.Listen());
        port = server.Port();
    }
    qunsetenv("KESTROVA_NO_WEB");
    std::vector<std::pair<int, std::string>> answers;
    const bool started = KepWebClient::Get("https://127.0.0.1:" + std::to_string(port) + "/version",
                                           [&answers](int status, const std::string& text) { answers.emplace_back(status, text); });
    qputenv("KESTROVA_NO_WEB", "1");
    ASSERT_TRUE(started);
    const QDeadlineTimer deadline(10000);
    while (answers.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 0);
    EXPECT_EQ(answers[0].second, "");
}
