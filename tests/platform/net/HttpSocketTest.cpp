#include "platform/net/VrxHttpSocket.h"

#include "platform/ui/KepMessageTarget.h"
#include "tests/support/TestData.h"
#include "tools/communityserver/KesCommunityServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The owner window: records every message of the client.
class Owner : public QObject, public KepMessageTarget {
public:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVrxHttpSocket::kMessage) {
            ids.push_back(static_cast<int32_t>(wParam));
            values.push_back(static_cast<uintptr_t>(lParam));
        }
        return 0;
    }
    bool Finished() const { return !values.empty() && values.back() == CVrxHttpSocket::kFinished; }
    std::vector<uintptr_t> Progress() const
    {
        std::vector<uintptr_t> progress;
        for (uintptr_t value : values) {
            if (value >> 16 == 1)
                progress.push_back(value & 0xFFFF);
        }
        return progress;
    }
    std::vector<int32_t> ids;
    std::vector<uintptr_t> values;
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HttpSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(songs_.isValid());
        for (const char* name : {"small.vrs", "small.vry"})
            QFile::copy(QString(KES_TEST_DATA) + "/document/" + name, songs_.filePath(name));
        server_.SetSongFolder(songs_.path());
        ASSERT_TRUE(server_.Listen());
        token_ = server_.AddMember("ann@example.org", "secret", "Ann").token = "tok123";
        CVrxHttpSocket::SetLimits(5000, 16 * 1024 * 1024);
    }
    void TearDown() override { CVrxHttpSocket::SetLimits(30000, 16 * 1024 * 1024); }

    std::string Address(const char* path) const { return (server_.BaseAddress() + path).toStdString(); }
    QByteArray Song(const char* name) const { return ReadFile(songs_.filePath(name)); }

    // Runs one request to its finished message; false when it could not start.
    bool Run(const std::string& address, const std::string& cookie = {}, bool head = false)
    {
        owner_.ids.clear();
        owner_.values.clear();
        if (!socket_.CreateSocket() || !socket_.SendRequest(7, address, cookie, head))
            return false;
        const QDeadlineTimer deadline(10000);
        while (!owner_.Finished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return owner_.Finished();
    }
    std::string Body() const
    {
        int32_t length = 0;
        const char* body = socket_.GetBody(length);
        return body == nullptr ? std::string() : std::string(body, static_cast<size_t>(length));
    }
    std::string Error() const
    {
        std::string text;
        socket_.GetErrorText(&text);
        return text;
    }

    QTemporaryDir songs_;
    KesCommunityServer server_;
    QString token_;
    Owner owner_;
    CVrxHttpSocket socket_{&owner_};
};

} // namespace

TEST_F(HttpSocket, RefusesAddressesItMayNotAskWithoutAnyMessage)
{
    ASSERT_NE(std::getenv("KESTROVA_NO_WEB"), nullptr);
    ASSERT_TRUE(socket_.CreateSocket());
    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http://user:pw@127.0.0.1/",
                                "http:///nohost", "127.0.0.1/Welcome/Network", "",
                                // the test runs keep every request on this machine
                                "http://network.vorlane.example/Welcome/Network"}) {
        EXPECT_FALSE(socket_.RequestGet(1, address, {})) << address;
    }
    EXPECT_FALSE(socket_.RequestGet(1, Address("/Publication/Songs"), "a=b\r\nX-Injected: 1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner_.values.empty());
    EXPECT_EQ(socket_.GetState(), CVrxHttpSocket::kCreated);
}

TEST_F(HttpSocket, CredentialsTravelOnlyOverHttpsOrToThisMachine)
{
    EXPECT_TRUE(CVrxHttpSocket::MayCarryCredentials("https://network.vorlane.example/Admin/Credify?lem=a"));
    EXPECT_TRUE(CVrxHttpSocket::MayCarryCredentials("http://127.0.0.1:8080/Admin/Credify?lem=a"));
    EXPECT_TRUE(CVrxHttpSocket::MayCarryCredentials("http://localhost/Admin/Credify"));
    EXPECT_FALSE(CVrxHttpSocket::MayCarryCredentials("http://network.vorlane.example/Admin/Credify?lem=a"));
    EXPECT_FALSE(CVrxHttpSocket::MayCarryCredentials("http://127.0.0.1.example/Admin/Credify"));
}

// Without Qt Network at hand, this machine's addresses are still those it calls loopback, in
// every spelling the address parser takes.
TEST_F(HttpSocket, ThisMachineIsEveryLoopbackSpellingAndNothingElse)
{
    for (const char* host : {"127.0.0.1", "127.1.2.3", "127.255.255.255", "126.255.255.255", "128.0.0.1", "0.0.0.0",
                             "127.1", "2130706433", "0x7f.0.0.1", "0177.0.0.1", "LocalHost", "localhost.",
                             "127.0.0.1.example", "[::1]", "[0:0:0:0:0:0:0:1]", "[::2]", "[::]", "[::ffff:127.0.0.1]",
                             "[::ffff:7f00:1]", "[::ffff:128.0.0.1]", "[::127.0.0.1]", "[fe80::1]"}) {
        const std::string address = std::string("http://") + host + "/Admin/Credify";
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        const QHostAddress parsed(url.host());
        const bool loopback = url.host().compare("localhost", Qt::CaseInsensitive) == 0
            || (!parsed.isNull() && parsed.isLoopback());
        EXPECT_EQ(CVrxHttpSocket::MayCarryCredentials(address), loopback) << host << " read as " << url.host().toStdString();
    }
}

TEST_F(HttpSocket, RequestTextNamesHostPortAndTheOneCookie)
{
    ASSERT_TRUE(Run(Address("/Publication/Songs")));
    EXPECT_EQ(socket_.GetRequestText(),
              "GET /Publication/Songs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.Port()) + "\r\n\r\n");
    ASSERT_TRUE(Run(Address("/Member/Download/1?x=1"), "UserToken=tok123", true));
    EXPECT_EQ(socket_.GetRequestText(), "HEAD /Member/Download/1?x=1 HTTP/1.1\r\nHost: 127.0.0.1:"
                                            + std::to_string(server_.Port()) + "\r\nCookie: UserToken=tok123\r\n\r\n");
    EXPECT_EQ(server_.Requests().last().headers.value("cookie"), "UserToken=tok123");
}

TEST_F(HttpSocket, DownloadsASongByNameAndByNumber)
{
    ASSERT_TRUE(Run(Address("/Publication/Download/small.vrs")));
    EXPECT_EQ(Error(), "");
    std::string reason;
    EXPECT_EQ(socket_.GetStatus(&reason), 200);
    EXPECT_EQ(reason, "OK");
    EXPECT_FALSE(socket_.IsFailure());
    EXPECT_EQ(Body(), Song("small.vrs").toStdString());
    EXPECT_EQ(socket_.GetHeaderValue("CONTENT-TYPE"), "text/vrs");
    EXPECT_EQ(owner_.values.front(), CVrxHttpSocket::kConnected);
    EXPECT_EQ(owner_.ids, std::vector<int32_t>(owner_.ids.size(), 7));

    // By number the type and name come from a HEAD request first, with the user token.
    ASSERT_TRUE(Run(Address("/Member/Download/2"), "UserToken=" + token_.toStdString(), true));
    EXPECT_EQ(socket_.GetStatus(), 200);
    EXPECT_EQ(socket_.GetHeaderValue("content-type"), "text/vry");
    EXPECT_EQ(socket_.GetHeaderValue("content-disposition"), "attachment; filename=\"small.vry\"");
    EXPECT_EQ(Body(), "");
    ASSERT_TRUE(Run(Address("/Member/Download/2"), "UserToken=" + token_.toStdString()));
    EXPECT_EQ(Body(), Song("small.vry").toStdString());

    // A second request on the same object reads its own answer.
    ASSERT_TRUE(Run(Address("/Member/Download/2"), "UserToken=wrong"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(socket_.GetStatus(), 403);
    EXPECT_TRUE(socket_.IsFailure());
    EXPECT_EQ(Body(), "members only");
}

TEST_F(HttpSocket, ChunkedAnswersCountBlocksUpToAHundred)
{
    ASSERT_TRUE(Run(Address("/Test/Chunked/1")));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Body(), Song("small.vrs").toStdString());
    for (uintptr_t progress : owner_.Progress())
        EXPECT_LE(progress, 100u);
}

TEST_F(HttpSocket, FailuresNameTheirStep)
{
    // An answer cut in the middle of its declared length.
    ASSERT_TRUE(Run(Address("/Test/Cut/1")));
    EXPECT_EQ(Error().substr(0, 3), "RR-");
    // A server that never answers.
    CVrxHttpSocket::SetLimits(300, 16 * 1024 * 1024);
    ASSERT_TRUE(Run(Address("/Test/Silent")));
    EXPECT_EQ(Error(), "RT-0");
    // An answer larger than the limit.
    CVrxHttpSocket::SetLimits(5000, 100);
    ASSERT_TRUE(Run(Address("/Publication/Download/small.vrs")));
    EXPECT_EQ(Error(), "RS-0");
    EXPECT_EQ(Body(), "");
    // Nobody listening.
    auto closed = std::make_unique<KesCommunityServer>();
    ASSERT_TRUE(closed->Listen());
    const std::string address = (closed->BaseAddress() + "/Publication/Songs").toStdString();
    closed.reset();
    ASSERT_TRUE(Run(address));
    EXPECT_EQ(Error(), "CI-1");
    EXPECT_EQ(owner_.values, std::vector<uintptr_t>{CVrxHttpSocket::kFinished});
}

TEST_F(HttpSocket, RedirectsStayOnTheirHost)
{
    const QString here = server_.BaseAddress() + "/Publication/Songs";
    ASSERT_TRUE(Run(Address("/Test/Redirect?to=") + QUrl::toPercentEncoding(here).toStdString()));
    EXPECT_EQ(socket_.GetStatus(), 200);

    // Another host (here by another name) gets neither the request nor the cookie.
    const QString elsewhere = QStringLiteral("http://localhost:%1/Publication/Songs").arg(server_.Port());
    const qsizetype before = server_.Requests().size();
    ASSERT_TRUE(Run(Address("/Test/Redirect?to=") + QUrl::toPercentEncoding(elsewhere).toStdString(), "UserToken=t"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(socket_.GetStatus(), 302);
    EXPECT_TRUE(socket_.IsFailure());
    EXPECT_EQ(server_.Requests().size(), before + 1);
}

TEST_F(HttpSocket, CancelStopsEveryMessage)
{
    ASSERT_TRUE(socket_.CreateSocket());
    ASSERT_TRUE(socket_.RequestGet(3, Address("/Test/Silent"), {}));
    socket_.Cancel();
    QTest::qWait(100);
    EXPECT_TRUE(owner_.values.empty());
    EXPECT_FALSE(socket_.IsCreated());
}

TEST_F(HttpSocket, ARequestUnderWayRefusesAnother)
{
    static std::vector<uint16_t> checks;
    CVrxHttpSocket::SetCheckReporter([](uint16_t check) { checks.push_back(check); });
    ASSERT_TRUE(socket_.CreateSocket());
    ASSERT_TRUE(socket_.RequestGet(3, Address("/Test/Silent"), {}));
    EXPECT_FALSE(socket_.RequestGet(4, Address("/Publication/Songs"), {}));
    EXPECT_FALSE(socket_.CreateSocket());
    EXPECT_EQ(checks, std::vector<uint16_t>{128});
    socket_.Cancel();
    CVrxHttpSocket::SetCheckReporter(nullptr);
}
