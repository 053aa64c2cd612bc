/*
 * Drives the community server through real loopback sockets with hand-written HTTP requests. The
 * fixture starts a server with a temporary upload folder and one member; Exchange sends raw bytes
 * and gathers the answer until the connection closes. Session logs in that way to get the cookie,
 * which Post sends along with a form. The tests then compare answers, stored files and the
 * server's own counters, for uploads as well as for the limits on size, idle time, connections and
 * remembered requests.
 */
#include "tools/communityserver/KesCommunityServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kEventWaitMs = 20000;  // only a failing test waits this long

class CommunityServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(uploads_.isValid());
        server_.SetUploadFolder(uploads_.path());
        ASSERT_TRUE(server_.Listen());
        server_.AddMember("ann@example.org", "secret", "Ann");
    }

    std::unique_ptr<QTcpSocket> Open()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server_.Port());
        EXPECT_TRUE(socket->waitForConnected(kEventWaitMs));
        return socket;
    }
    // Sends the bytes and reads the answer until the server closes the connection.
    QByteArray Exchange(const QByteArray& request)
    {
        auto socket = Open();
        socket->write(request);
        QByteArray answer;
        QSignalSpy closed(socket.get(), &QTcpSocket::disconnected);
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [&] { answer += socket->readAll(); });
        // A socket that has already disconnected will not signal it again, and waiting for it
        // would use up the full time and fail.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            EXPECT_TRUE(closed.wait(kEventWaitMs));
        }
        // Adds whatever is still buffered and was not collected by the readyRead handler.
        return answer + socket->readAll();
    }
    QByteArray Session()
    {
        const QByteArray answer = Exchange("GET /Welcome/Login?lem=ann%40example.org&pwd=secret HTTP/1.1\r\nHost: x\r\n\r\n");
        // Cuts out "Session=" and its value up to the next semicolon, ready to be used as a Cookie
        // header. The result is empty when the login gave no session.
        const qsizetype at = answer.indexOf("Session=");
        return at < 0 ? QByteArray() : answer.mid(at, answer.indexOf(';', at) - at);
    }
    // The boundary is given without the leading "--", which the body must contain itself.
    // Content-Length follows the body as passed, so a shortened body is still a complete request
    // with an incomplete form.
    QByteArray Post(const QByteArray& session, const QByteArray& boundary, const QByteArray& body)
    {
        return Exchange("POST /Member/Upload HTTP/1.1\r\nHost: x\r\nCookie: " + session
                        + "\r\nContent-Type: multipart/form-data; boundary=" + boundary
                        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    // Ends with the blank line that closes the part's headers, so the file's bytes must follow
    // directly. The name goes in unescaped, which lets a test send control characters and line
    // breaks.
    static QByteArray FilePart(const QByteArray& fileName)
    {
        return "Content-Disposition: form-data; name=\"UploadFile\"; filename=\"" + fileName
            + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    }
    // The text for a file that cannot be opened keeps a missing file distinct from an empty one.
    QByteArray Stored(const QString& name) const
    {
        QFile file(QDir(uploads_.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir uploads_;
    KesCommunityServer server_;
};

// The explicit length is needed because the bytes contain a NUL, at which a plain C string would
// end.
const QByteArray kUploadedSong("VRS\0\x01\r\n\xFF song bytes", 18);

} // namespace

TEST_F(CommunityServer, UploadsOfEveryClientAreStoredExactly)
{
    const QByteArray session = Session();
    ASSERT_FALSE(session.isEmpty());
    const QByteArray b = "------------------------d74496d66958873e";
    // The first two bodies have a line break before the closing boundary, which must not become
    // part of the song; the third has none, and must not lose any bytes for it. The second also
    // puts an ordinary field ahead of the file.
    const struct {
        const char* client;
        QByteArray body;
    } cases[] = {
        {"curl", "--" + b + "\r\n" + FilePart("Curl Song") + kUploadedSong + "\r\n--" + b + "--\r\n"},
        {"a browser, with another field", "--" + b + "\r\nContent-Disposition: form-data; name=\"UpWork\"\r\n\r\n1\r\n--" + b
                                              + "\r\n" + FilePart("Browser Song") + kUploadedSong + "\r\n--" + b + "--\r\n"},
        {"the program", "--" + b + "\r\n" + FilePart("Program Song") + kUploadedSong + "--" + b + "--\r\n"},
    };
    for (const auto& c : cases) {
        const QByteArray answer = Post(session, b, c.body);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << c.client << ": " << answer.left(80).toStdString();
        ASSERT_FALSE(server_.Uploads().isEmpty());
        const KesCommunityServer::Upload& upload = server_.Uploads().last();
        EXPECT_EQ(upload.size, kUploadedSong.size()) << c.client;
        EXPECT_EQ(Stored(upload.fileName + ".vrs"), kUploadedSong) << c.client;
        EXPECT_EQ(upload.memberId, server_.Members()[0].id);
    }
    EXPECT_EQ(server_.UploadCount(), 3);
    // Nothing but the stored songs is left in the folder.
    EXPECT_EQ(QDir(uploads_.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(CommunityServer, UploadNamesMustBePlainFileNames)
{
    const QByteArray session = Session();
    const QByteArray b = "bnd";
    // Control characters (NUL, tab, 0x7F, a line break), a leading dot and an empty name are each
    // refused. The NUL needs the explicit length to get into the name.
    for (const QByteArray& name : {QByteArray("x\0y", 3), QByteArray("tab\there"), QByteArray("del\x7F"),
                                   QByteArray("line\r\nbreak"), QByteArray(".hidden"), QByteArray()}) {
        const QByteArray answer = Post(session, b, "--bnd\r\n" + FilePart(name) + "song\r\n--bnd--\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << name.toPercentEncoding().toStdString();
    }
    EXPECT_EQ(server_.UploadCount(), 0);
    EXPECT_TRUE(QDir(uploads_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A name with a folder, as an old browser sends it, keeps only the file's name.
    EXPECT_TRUE(Post(session, b, "--bnd\r\n" + FilePart("C:\\My Songs\\Blue") + "song\r\n--bnd--").startsWith("HTTP/1.1 200"));
    EXPECT_EQ(Stored("Blue.vrs"), "song");
}

TEST_F(CommunityServer, UploadsNeedAMemberAndACompleteForm)
{
    const QByteArray body = "--bnd\r\n" + FilePart("Song") + "song\r\n--bnd--\r\n";
    // The form is complete here, so only the unknown session can cause the refusal.
    EXPECT_TRUE(Post("Session=unknown", "bnd", body).startsWith("HTTP/1.1 403"));
    const QByteArray session = Session();
    // The last 9 bytes are "--bnd--" and its line break, so the form arrives without its closing
    // boundary.
    EXPECT_TRUE(Post(session, "bnd", body.left(body.size() - 9)).startsWith("HTTP/1.1 400"));
    EXPECT_TRUE(Post(session, "bnd", "--bnd\r\nContent-Disposition: form-data; name=\"Other\"\r\n\r\nx\r\n--bnd--")
                    .startsWith("HTTP/1.1 400"));
    EXPECT_EQ(server_.UploadCount(), 0);
    EXPECT_TRUE(QDir(uploads_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Announces one byte more than allowed and sends no body, so the refusal has to come from the
    // headers alone.
    const QByteArray tooLarge = "POST /Member/Upload HTTP/1.1\r\nContent-Length: "
        + QByteArray::number(KesCommunityServer::kMaxUpload + 1) + "\r\nCookie: " + session + "\r\n\r\n";
    EXPECT_TRUE(Exchange(tooLarge).startsWith("HTTP/1.1 413"));
}

TEST_F(CommunityServer, IdleConnectionsAreClosed)
{
    server_.SetIdleTimeout(100);
    auto silent = Open();
    auto halfway = Open();
    halfway->write("GET /Publication/Songs HTTP/1.1\r\nHo");
    for (QTcpSocket* socket : {silent.get(), halfway.get()}) {
        QSignalSpy closed(socket, &QTcpSocket::disconnected);
        // The second socket may have closed while the first was being waited for, so its state is
        // looked at before waiting for a signal.
        EXPECT_TRUE(socket->state() != QAbstractSocket::ConnectedState || closed.wait(kEventWaitMs));
    }
    EXPECT_EQ(server_.ConnectionCount(), 0);
    // A request that is answered with silence is closed as well.
    auto unanswered = Open();
    unanswered->write("GET /Test/Silent HTTP/1.1\r\n\r\n");
    QSignalSpy closed(unanswered.get(), &QTcpSocket::disconnected);
    EXPECT_TRUE(closed.wait(kEventWaitMs));
}

TEST_F(CommunityServer, IdleConnectionsCannotStarveOtherClients)
{
    server_.SetMaxConnections(4);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 12; ++i)
        idle.push_back(Open());
    // Twelve clients connect and send nothing, yet the server settles at its limit of 4.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.ConnectionCount() == 4; }, kEventWaitMs));
    // With all places taken by silent clients, a new one is still served, so an idle connection
    // has to give way to it.
    EXPECT_TRUE(Exchange("GET /Publication/Songs HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
    EXPECT_LE(server_.ConnectionCount(), 4);
}

TEST_F(CommunityServer, WhenEveryConnectionIsSendingABodyANewClientIsToldTheSiteIsBusy)
{
    server_.SetMaxConnections(2);
    std::vector<std::unique_ptr<QTcpSocket>> sending;
    for (int i = 0; i < 2; ++i) {
        sending.push_back(Open());
        // Announces 10 bytes and sends 3, which keeps the connection busy with an unfinished body.
        sending.back()->write("POST /Forum/Overview HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
        sending.back()->flush();
    }
    // Requests are counted before their bodies are complete. Waiting for both makes sure that the
    // two places are taken before the third client comes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.RequestCount() == 2; }, kEventWaitMs));
    const QByteArray answer = Exchange("GET /Publication/Songs HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 503")) << answer.left(40).toStdString();
    // A body that is completed is answered.
    QByteArray done;
    QSignalSpy closed(sending[0].get(), &QTcpSocket::disconnected);
    // These 7 bytes complete the announced 10.
    sending[0]->write("defghij");
    ASSERT_TRUE(closed.wait(kEventWaitMs));
    // Bytes received before the disconnect stay readable in the socket afterwards.
    EXPECT_TRUE(sending[0]->readAll().startsWith("HTTP/1.1 200"));
}

TEST_F(CommunityServer, OnlyTheLatestRequestsAreRemembered)
{
    const int count = KesCommunityServer::kKeptRequests + 20;
    for (int i = 0; i < count; ++i)
        Exchange("GET /Forum/Overview?n=" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
    // The total goes on counting all requests, while the list stays at its limit and ends with the
    // newest one.
    EXPECT_EQ(server_.RequestCount(), count);
    ASSERT_EQ(server_.Requests().size(), KesCommunityServer::kKeptRequests);
    EXPECT_EQ(server_.Requests().last().target, "/Forum/Overview?n=" + QByteArray::number(count - 1));
}
