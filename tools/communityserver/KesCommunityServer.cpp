/*
 * Serves a small HTTP site with members, sessions, song downloads and uploads on the local
 * machine, one request per connection. Each accepted socket gets a Connection record that goes
 * from reading the head to reading the body to answered, driven by the socket's readyRead signal.
 * Once the body is in, control passes either to the end of an upload or to a chain of path checks
 * that picks the answer. Members, sessions and the kept requests and uploads sit in the server
 * object and are shared by its connections. Answers announce that the connection closes, and
 * disconnection or an idle timer then frees the record.
 */
#include "tools/communityserver/KesCommunityServer.h"

#include "tools/communityserver/KesMultipartReader.h"
#include "tools/communityserver/KesRequestHead.h"
#include "tools/communityserver/KesUploadName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include <string>

namespace {

// Bodies of requests other than uploads are small forms; they are read and dropped.
constexpr qint64 kMaxPlainBody = 64 * 1024;
// The most taken from a socket in one read, so a long upload reaches the multipart reader in
// pieces.
constexpr qint64 kReadBlock = 64 * 1024;
// How SendFile delivers a file: with its length, in chunks, or with the full length announced and
// only the first half sent.
enum FileMode { kWhole, kChunked, kCut };

// Gives two hex digits for each random byte, so 12 bytes make a token of 24 characters.
QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// Matches the name together with its "=", so a cookie whose name merely starts the same way is
// passed over. The first match wins; a missing cookie and an empty one both give an empty value,
// which callers must treat as no cookie.
QByteArray CookieValue(const KesCommunityServer::Request& request, const QByteArray& name)
{
    for (const QByteArray& pair : request.headers.value("cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(name + "="))
            return trimmed.mid(name.size() + 1);
    }
    return {};
}

QString Escape(const QString& text)
{
    return text.toHtmlEscaped();
}

// Codes not listed still get a word, as /Test/Status can ask for any number.
QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// One client's connection and the request it is sending.
struct KesCommunityServer::Connection {
    // kHead collects bytes up to the blank line, kBody counts down the announced length, and
    // kAnswered drops whatever still arrives.
    enum Stage { kHead, kBody, kAnswered };
    QTcpSocket* socket = nullptr;
    QTimer* idle = nullptr;
    // Milliseconds on clock_; MakeRoom compares these to find the longest idle connection.
    qint64 lastActive = 0;
    Stage stage = kHead;
    std::string head;
    Request request;
    qint64 remaining = 0;  // body bytes still to come
    // The answer once the body is in, when it is decided before (0: answer the request).
    int status = 0;
    // Goes with status; the upload callbacks set both before the body has ended.
    QByteArray statusText;
    // An upload under way.
    std::unique_ptr<KesMultipartReader> reader;
    // Until commit() the data stays in a temporary file, so destroying this object drops an
    // unfinished upload and leaves a file already under that name untouched.
    std::unique_ptr<QSaveFile> file;
    QString fileName;
    qint64 fileSize = 0;
    // Set when the UploadFile part has ended, which an open file alone does not show.
    bool fileComplete = false;
    // Taken when the upload starts, so a logout while the body arrives does not change whose
    // upload it is.
    int memberId = 0;
};

KesCommunityServer::KesCommunityServer(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    clock_.start();
    connect(server_, &QTcpServer::newConnection, this, [this] { OnConnection(); });
}

// Frees only the records. The sockets are children of server_ and the idle timers children of
// their sockets, so Qt's ownership takes care of those.
KesCommunityServer::~KesCommunityServer()
{
    for (Connection* connection : connections_)
        delete connection;
}

// Binds to the loopback interface only. Port 0 lets the system choose a free port, which Port()
// then reports.
bool KesCommunityServer::Listen(quint16 port)
{
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 KesCommunityServer::Port() const
{
    return server_->serverPort();
}

QString KesCommunityServer::BaseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

// Does not look for duplicates; /Admin/Join does that before it calls. The reference points into
// members_, so use it before another member is added.
KesCommunityServer::Member& KesCommunityServer::AddMember(const QString& email, const QString& password,
                                                          const QString& name)
{
    Member member;
    member.id = nextId_++;
    member.email = email;
    member.password = password;
    member.name = name;
    members_.append(member);
    return members_.last();
}

// The order by name gives each song its number: the second file listed is song 2 in the links and
// in the numbered download paths. The folder is read anew on each call, so adding or removing a
// file can shift the numbers.
QStringList KesCommunityServer::SongFiles() const
{
    if (songFolder_.isEmpty())
        return {};
    return QDir(songFolder_).entryList({"*.vrs", "*.vry"}, QDir::Files, QDir::Name);
}

KesCommunityServer::Member* KesCommunityServer::FindByEmail(const QString& email)
{
    for (Member& member : members_) {
        if (member.email.compare(email, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

// sessions_ maps the cookie's value to a member id. Id 0 stands for no session, so no member may
// have it.
KesCommunityServer::Member* KesCommunityServer::FindBySession(const Request& request)
{
    const QByteArray session = CookieValue(request, "Session");
    const int id = session.isEmpty() ? 0 : sessions_.value(session, 0);
    for (Member& member : members_) {
        if (id != 0 && member.id == id)
            return &member;
    }
    return nullptr;
}

// The token is the one /Admin/Credify handed out, separate from the login session. The check for
// an empty token matters because a request without the cookie would otherwise match a member who
// has no token yet.
KesCommunityServer::Member* KesCommunityServer::FindByToken(const Request& request)
{
    const QByteArray token = CookieValue(request, "UserToken");
    for (Member& member : members_) {
        if (!token.isEmpty() && member.token.toLatin1() == token)
            return &member;
    }
    return nullptr;
}

void KesCommunityServer::OnConnection()
{
    // One signal can stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (connections_.size() >= maxConnections_ && !MakeRoom()) {
            // A refused socket never enters connections_, so Close will not free it; it deletes
            // itself once disconnected.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            Send(socket, 503, "text/plain", "busy");
            continue;
        }
        auto* connection = new Connection;
        connection->socket = socket;
        connection->lastActive = clock_.elapsed();
        // As a child of the socket the timer is deleted with it, so Close only has to stop it.
        connection->idle = new QTimer(socket);
        connection->idle->setSingleShot(true);
        connection->idle->start(idleMs_);
        connections_.insert(socket, connection);
        connect(connection->idle, &QTimer::timeout, this, [this, connection] { Close(connection); });
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { OnReadable(connection); });
        // Sending counts as activity too, so a slow download is not cut off while bytes still
        // leave.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] {
            connection->lastActive = clock_.elapsed();
            connection->idle->start(idleMs_);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { Close(connection); });
    }
}

// Closes the connection idle the longest that is not receiving a body.
bool KesCommunityServer::MakeRoom()
{
    Connection* oldest = nullptr;
    for (Connection* connection : connections_) {
        // Connections already answered but not yet gone are candidates as well as those still
        // sending a head. With last activity at 500 and 900, the one at 500 is closed. If all are
        // receiving bodies, none is, and the new client hears 503.
        if (connection->stage != Connection::kBody && (oldest == nullptr || connection->lastActive < oldest->lastActive))
            oldest = connection;
    }
    if (oldest == nullptr)
        return false;
    Close(oldest);
    return true;
}

void KesCommunityServer::Close(Connection* connection)
{
    if (!connections_.contains(connection->socket))
        return;
    // Taken out of the map first, because OnReadable looks there to learn whether the connection
    // still exists.
    connections_.remove(connection->socket);
    QTcpSocket* socket = connection->socket;
    // abort() emits disconnected, which would call Close again for the same record, so the signals
    // are cut before it. The timer's signal is separate and is silenced by stopping it.
    socket->disconnect(this);
    connection->idle->stop();
    socket->abort();
    // Close may be running inside a signal of this very socket, so its deletion waits for the
    // event loop.
    socket->deleteLater();
    delete connection;  // an upload not complete goes with its file
}

void KesCommunityServer::OnReadable(Connection* connection)
{
    connection->lastActive = clock_.elapsed();
    connection->idle->start(idleMs_);
    QTcpSocket* socket = connection->socket;
    // Handling a block can end in Close, which deletes the record. The socket pointer is therefore
    // kept apart and looked up in the map before either is used again.
    while (connections_.contains(socket) && socket->bytesAvailable() > 0) {
        const QByteArray block = socket->read(kReadBlock);
        if (connection->stage == Connection::kAnswered)
            continue;  // whatever comes after the request is not read
        if (connection->stage == Connection::kBody) {
            ReadBody(connection, block.constData(), block.size());
            continue;
        }
        // This block may hold the end of the head and the start of the body; ReadHead separates
        // them.
        connection->head.append(block.constData(), static_cast<size_t>(block.size()));
        ReadHead(connection);
    }
}

// Answers before the body is complete and gives up any upload. The stage changes first, so later
// bytes are dropped, and Send comes last, so the record is not touched after the socket has been
// told to close.
void KesCommunityServer::Reply(Connection* connection, int status, const QByteArray& text)
{
    connection->stage = Connection::kAnswered;
    connection->reader.reset();
    connection->file.reset();
    Send(connection->socket, status, "text/plain", text);
}

void KesCommunityServer::Remember(const Request& request)
{
    ++requestCount_;
    // Only the latest kKeptRequests are held, while requestCount_ goes on counting.
    requests_.append(request);
    if (requests_.size() > kKeptRequests)
        requests_.removeFirst();
    // The line stops at the "?", so query values such as pwd are not printed here.
    if (logging_)
        qInfo("%s %s", request.method.constData(), request.target.split('?').value(0).constData());
}

void KesCommunityServer::ReadHead(Connection* connection)
{
    // The search runs over all the bytes collected so far, so a blank line split between two
    // blocks is still found.
    const size_t end = KesRequestHead::FindEnd(connection->head);
    if (end == std::string::npos) {
        // Up to three bytes of the four-byte end mark may have arrived after a head of the full
        // size. If kMaxHead were 1000, 1003 bytes without an end would still wait and 1004 would
        // be refused.
        if (connection->head.size() > KesRequestHead::kMaxHead + 3)
            Reply(connection, 431, "header too long");
        return;
    }
    KesRequestHead head;
    // Zero means the head is well formed; another value is the HTTP status to answer with.
    const int status = head.Parse(std::string_view(connection->head).substr(0, end));
    if (status != 0)
        return Reply(connection, status, "bad request");
    uint64_t length = 0;
    if (!head.BodyLength(length))
        return Reply(connection, 400, "bad content length");
    // The body is measured by its content length alone, so one sent in chunks cannot be followed.
    if (head.Has("transfer-encoding"))
        return Reply(connection, 411, "a length is needed");
    Request& request = connection->request;
    request.method = QByteArray::fromStdString(head.Method());
    request.target = QByteArray::fromStdString(head.Target());
    for (const auto& [name, value] : head.Fields()) {
        // Of a repeated header the first value is kept.
        if (!request.headers.contains(QByteArray::fromStdString(name)))
            request.headers.insert(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    // Comes before the size check, so a request refused as too large is still recorded; one with a
    // malformed head is not.
    Remember(request);
    const bool upload = request.method == "POST" && QUrl(QString::fromUtf8(request.target)).path() == "/Member/Upload";
    if (length > static_cast<uint64_t>(upload ? kMaxUpload : kMaxPlainBody))
        return Reply(connection, 413, "body too large");
    // Skips the four bytes of the blank line. With the end at 120 and 200 bytes held, the body
    // starts at 124 and 76 bytes of it are already here. They are copied out before the head is
    // cleared.
    const std::string rest = connection->head.substr(end + 4);
    connection->head.clear();
    connection->head.shrink_to_fit();
    connection->remaining = static_cast<qint64>(length);
    connection->stage = Connection::kBody;
    // The reader has to exist before ReadBody runs, or the first bytes of the upload would miss
    // it.
    if (upload)
        StartUpload(connection, request);
    // Called even when nothing is left over: a request without a body has 0 bytes remaining and is
    // answered here.
    ReadBody(connection, rest.data(), static_cast<qint64>(rest.size()));
}

void KesCommunityServer::ReadBody(Connection* connection, const char* data, qint64 size)
{
    // Bytes beyond the announced length are ignored: with 100 remaining and 300 given, 100 count.
    const qint64 count = std::min(size, connection->remaining);
    connection->remaining -= count;
    if (connection->reader && count > 0 && !connection->reader->Feed(std::string_view(data, static_cast<size_t>(count)))) {
        // The rest of the body is still read, so that the client hears the answer.
        connection->status = connection->status != 0 ? connection->status : 400;
        // A text set by an upload callback stays. Otherwise the reader tells a refused file name
        // from a missing field, so it must be asked before it is reset.
        if (connection->statusText.isEmpty())
            connection->statusText = connection->reader->IsRefused() ? "bad file name" : "no UploadFile field";
        connection->reader.reset();
        connection->file.reset();
    }
    if (connection->remaining > 0 || connection->stage != Connection::kBody)
        return;
    connection->stage = Connection::kAnswered;
    // A status decided earlier comes first. A failed upload has lost its reader by now, and
    // without this check would be answered like an ordinary request.
    if (connection->status != 0)
        return Send(connection->socket, connection->status, "text/plain", connection->statusText);
    if (connection->reader)
        return FinishUpload(connection);
    Answer(connection->socket, connection->request);
}

// Without a folder set, a temporary one is made at the first upload and kept for later ones; it is
// removed together with its QTemporaryDir. An empty result means there is nowhere to store, which
// becomes status 500.
QString KesCommunityServer::UploadFolder()
{
    if (!uploadFolder_.isEmpty())
        return uploadFolder_;
    if (!ownUploads_)
        ownUploads_ = std::make_unique<QTemporaryDir>();
    return ownUploads_->isValid() ? ownUploads_->path() : QString();
}

// Only prepares the reader; its callbacks run later, as ReadBody feeds it. Without a session or a
// boundary no reader is made, the body is counted and dropped, and Answer replies.
void KesCommunityServer::StartUpload(Connection* connection, const Request& request)
{
    const Member* member = FindBySession(request);
    const std::string boundary = KesMultipartReader::BoundaryOf(request.headers.value("content-type").toStdString());
    if (member == nullptr || boundary.empty())
        return;  // answered as any other request once the body is in
    connection->memberId = member->id;
    // The callbacks hold a plain pointer to the connection, which works because the connection
    // owns the reader that holds them.
    const auto onHead = [this, connection](const KesMultipartReader::Part& part) {
        // Only the first UploadFile part is stored; other fields and further files are skipped.
        if (part.name != "UploadFile" || connection->file)
            return KesMultipartReader::Take::kSkip;
        connection->fileName = QString::fromUtf8(KesUploadName(part.fileName));
        if (connection->fileName.isEmpty())
            return KesMultipartReader::Take::kRefuse;
        // Written beside its final name and renamed when complete.
        const QString folder = UploadFolder();
        connection->file = std::make_unique<QSaveFile>(QDir(folder).filePath(connection->fileName + ".vrs"));
        // An empty folder would place the file in the working directory, so it is not opened then.
        if (folder.isEmpty() || !connection->file->open(QIODevice::WriteOnly)) {
            connection->status = 500;
            connection->statusText = "cannot store the upload";
            return KesMultipartReader::Take::kRefuse;
        }
        return KesMultipartReader::Take::kKeep;
    };
    const auto onContent = [connection](std::string_view bytes) {
        connection->fileSize += static_cast<qint64>(bytes.size());
        // A short write counts as a failure. The 500 set here takes precedence over the 400 that
        // ReadBody would otherwise choose.
        const bool written = connection->file->write(bytes.data(), static_cast<qint64>(bytes.size()))
            == static_cast<qint64>(bytes.size());
        if (!written) {
            connection->status = 500;
            connection->statusText = "cannot store the upload";
        }
        return written;
    };
    const auto onEnd = [connection] {
        connection->fileComplete = true;
        return true;
    };
    connection->reader = std::make_unique<KesMultipartReader>(boundary, onHead, onContent, onEnd);
}

void KesCommunityServer::FinishUpload(Connection* connection)
{
    QTcpSocket* socket = connection->socket;
    // Both are needed: the multipart body must have reached its end and the file part must have
    // been among its parts. Otherwise the file is never committed and goes with the connection.
    if (!connection->reader->IsComplete() || !connection->fileComplete)
        return Send(socket, 400, "text/plain", "no UploadFile field");
    // Moves the temporary file to its final name, replacing an earlier upload of the same name.
    if (!connection->file->commit())
        return Send(socket, 500, "text/plain", "cannot store the upload");
    Upload upload;
    upload.fileName = connection->fileName;
    // fileName() gives the final path, not the temporary one, and must be read before the file
    // object is released.
    upload.path = connection->file->fileName();
    upload.size = connection->fileSize;
    upload.memberId = connection->memberId;
    connection->file.reset();
    connection->reader.reset();
    ++uploadCount_;
    uploads_.append(upload);
    if (uploads_.size() > kKeptUploads)
        uploads_.removeFirst();
    SendPage(socket, "Upload complete",
             "<p>Thank you. " + Escape(upload.fileName) + " (" + QString::number(upload.size)
                 + " bytes) has been received.</p>");
}

// Extra headers come without line ends. disconnectFromHost() lets pending bytes go out before it
// closes, and the disconnected signal then frees the record.
void KesCommunityServer::Send(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                              const QList<QByteArray>& extraHeaders)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " " + ReasonOf(status) + "\r\n";
    answer += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& header : extraHeaders)
        answer += header + "\r\n";
    answer += "Connection: close\r\n\r\n" + body;
    socket->write(answer);
    socket->disconnectFromHost();
}

// The title is escaped here, but html goes in as it is, so callers must escape any text they put
// into it. Both are filled in by one arg() call, so a percent sign in the title is not taken for a
// place marker.
void KesCommunityServer::SendPage(QTcpSocket* socket, const QString& title, const QString& html,
                                  const QList<QByteArray>& extra)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{font-family:sans-serif;margin:1.5em;background:#f4f6f8}h1{color:#234}"
        "nav a{margin-right:1em}li{margin:.3em 0}</style></head><body>"
        "<nav><a href=\"/Member/Home\">Home</a><a href=\"/Publication/Songs\">Songs</a>"
        "<a href=\"/Forum/Overview\">Forums</a><a href=\"/Support/Search\">Search</a>"
        "<a href=\"/Member/Upload\">Upload</a><a href=\"/Welcome/Logout\">Logout</a></nav>"
        "<h1>%1</h1>%2</body></html>").arg(Escape(title), html);
    Send(socket, 200, "text/html; charset=utf-8", page.toUtf8(), extra);
}

void KesCommunityServer::SendFile(QTcpSocket* socket, const QString& path, int mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Send(socket, 404, "text/plain", "no such file");
        return;
    }
    const QByteArray bytes = file.readAll();
    const QFileInfo info(path);
    // The type follows the file's suffix: a name ending in .VRY is sent as text/vry.
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/" + info.suffix().toLower().toLatin1() + "\r\n";
    head += "Content-Disposition: attachment; filename=\"" + info.fileName().toUtf8() + "\"\r\n";
    if (mode == kChunked) {
        socket->write(head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // Each piece is led by its size in hex. A file of 250 bytes goes out as 64, 64 and 32,
        // followed by the closing 0.
        for (qsizetype at = 0; at < bytes.size(); at += 100) {
            const QByteArray piece = bytes.mid(at, 100);
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        socket->write("0\r\n\r\n");
    } else {
        socket->write(head + "Content-Length: " + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n");
        // A cut file of 250 bytes announces 250 and sends 125.
        socket->write(mode == kCut ? bytes.left(bytes.size() / 2) : bytes);
        // abort() throws away what is still buffered, so the half has to be pushed out before it.
        socket->flush();
    }
    if (mode == kCut)
        socket->abort();
    else
        socket->disconnectFromHost();
}

// The first link of each song works for everyone; the second needs the UserToken cookie, which a
// login through the web page does not set.
QString KesCommunityServer::SongPage() const
{
    QString html = QStringLiteral("<p>Songs and styles published by our members.</p><ul>");
    const QStringList files = SongFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString name = Escape(files[i]);
        html += QStringLiteral("<li><a href=\"/Publication/Download/%1\">%2</a> &middot; "
                               "<a href=\"/Member/Download/%3\">download as a member</a></li>")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(files[i])), name)
                    .arg(i + 1);
    }
    return html + QStringLiteral("</ul>");
}

// The first matching path wins and anything unmatched ends in 404. The path is compared without
// its query.
void KesCommunityServer::Answer(QTcpSocket* socket, const Request& request)
{
    const QUrl url(QString::fromUtf8(request.target));
    const QString path = url.path();
    const QUrlQuery query(url);
    // A key that is absent gives an empty string, just like one without a value.
    const auto value = [&query](const char* key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    const QStringList files = SongFiles();

    // The answer is a short code in plain text: LEM for an unknown email, PWD for a wrong
    // password, or OK with id, token and name. The name comes last, so spaces in it do not disturb
    // the other fields. Each success replaces the member's earlier token.
    if (path == "/Admin/Credify") {
        Member* member = FindByEmail(value("lem"));
        if (member == nullptr)
            return Send(socket, 200, "text/plain", "LEM");
        if (member->password != value("pwd"))
            return Send(socket, 200, "text/plain", "PWD");
        member->token = QString::fromLatin1(RandomHex(12));
        return Send(socket, 200, "text/plain",
                    ("OK " + QString::number(member->id) + " " + member->token + " " + member->name).toUtf8());
    }
    // Here LEM and ALS mean that the email or the name is already taken, whereas /Admin/Credify
    // uses LEM for an email it does not know.
    if (path == "/Admin/Join") {
        if (FindByEmail(value("lem")) != nullptr)
            return Send(socket, 200, "text/plain", "LEM");
        for (const Member& member : members_) {
            if (member.name.compare(value("als"), Qt::CaseInsensitive) == 0)
                return Send(socket, 200, "text/plain", "ALS");
        }
        if (value("lem").isEmpty() || value("als").isEmpty())
            return Send(socket, 400, "text/plain", "missing");
        const Member& joined = AddMember(value("lem"), QString::fromLatin1(RandomHex(4)), value("als"));
        // In place of the mail a real site would send.
        qInfo("joined %s as %s: password %s", qPrintable(joined.email), qPrintable(joined.name),
              qPrintable(joined.password));
        return Send(socket, 200, "text/plain", "OK");
    }
    // Each login adds a session of its own, so one member can be logged in from several clients.
    // An unknown email and a wrong password get the same page.
    if (path == "/Welcome/Login") {
        Member* member = FindByEmail(value("lem"));
        if (member == nullptr || member->password != value("pwd"))
            return SendPage(socket, "Login failed", "<p>The login email or password is not known.</p>");
        const QByteArray session = RandomHex(16);
        sessions_.insert(session, member->id);
        return Send(socket, 302, "text/plain", "",
                    {"Location: /Member/Home", "Set-Cookie: Session=" + session + "; Path=/; HttpOnly"});
    }
    // The session is forgotten on the server, and Max-Age=0 makes the browser drop its cookie.
    if (path == "/Welcome/Logout") {
        sessions_.remove(CookieValue(request, "Session"));
        return Send(socket, 302, "text/plain", "",
                    {"Location: /Welcome/Network", "Set-Cookie: Session=; Path=/; Max-Age=0"});
    }
    if (path == "/Welcome/Network")
        return SendPage(socket, "Welcome to the network", "<p>You are not logged in.</p>");
    if (path == "/Welcome/Reminder")
        return SendPage(socket, "Password reminder", "<p>A reminder has been sent to your login email.</p>");
    if (path == "/Member/Home") {
        const Member* member = FindBySession(request);
        if (member == nullptr)
            return Send(socket, 302, "text/plain", "", {"Location: /Welcome/Network"});
        return SendPage(socket, "Welcome, " + member->name,
                        "<p>Your member number is " + QString::number(member->id) + ".</p>" + SongPage());
    }
    if (path == "/Publication/Songs")
        return SendPage(socket, "Published songs", SongPage());
    if (path.startsWith("/Publication/Download/")) {
        const QString name = QUrl::fromPercentEncoding(path.mid(22).toUtf8());
        // The name must be one that SongFiles lists, so a path into another folder gets 404.
        if (!files.contains(name))
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(name), kWhole);
    }
    if (path.startsWith("/Member/Download/")) {
        if (FindByToken(request) == nullptr)
            return Send(socket, 403, "text/plain", "members only");
        // 17 is the length of the prefix. Text that is not a number becomes 0 and fails the range
        // check below.
        const int number = path.mid(17).toInt();
        if (number < 1 || number > files.size())
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(files[number - 1]), kWhole);
    }
    if (path == "/Member/Upload") {
        // A POST gets here only when StartUpload made no reader, for want of a session or of a
        // boundary.
        if (request.method == "POST") {
            // Uploads that could be read were answered as they were stored.
            if (FindBySession(request) == nullptr)
                return Send(socket, 403, "text/plain", "members only");
            return SendPage(socket, "Upload", "<p>Choose the song to upload in the program.</p>");
        }
        return SendPage(socket, "Upload a song",
                        "<form method=\"post\" action=\"/Member/Upload\"><input type=\"hidden\" name=\"UpWork\" "
                        "value=\"1\"><p>Share the song you are working on with the other members.</p>"
                        "<input type=\"submit\" value=\"Upload the current song\"></form>");
    }
    if (path == "/Forum/Overview")
        return SendPage(socket, "Forums", "<p>No topics yet.</p>");
    if (path == "/Support/Search")
        return SendPage(socket, "Search", "<form><input name=\"q\"> <input type=\"submit\" value=\"Search\"></form>");
    if (path.startsWith("/Community/Publisher/"))
        return SendPage(socket, "Publisher " + QString::number(path.mid(21).toInt()), "<p>Songs of this publisher.</p>");
    if (path.startsWith("/Test/Chunked/") || path.startsWith("/Test/Cut/")) {
        // Split at the slashes, "/Test/Cut/2" has an empty field 0, so field 3 is the "2".
        const int number = path.section('/', 3).toInt();
        if (number < 1 || number > files.size())
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(files[number - 1]),
                        path.startsWith("/Test/Chunked/") ? kChunked : kCut);
    }
    // The connection lasts until the client leaves, the idle timer fires or MakeRoom picks it.
    if (path.startsWith("/Test/Silent"))
        return;  // the connection stays open and nothing is said
    if (path == "/Test/Disposition") {
        // A song under whatever name the test gives, with the type it gives.
        const QString type = value("type").isEmpty() ? QStringLiteral("text/vrs") : value("type");
        // The name goes out without added quotes. The body is one byte if there is any song and
        // empty if there is none.
        return Send(socket, 200, type.toUtf8(), files.isEmpty() ? QByteArray() : QByteArray("x"),
                    {"Content-Disposition: attachment; filename=" + value("name").toUtf8()});
    }
    if (path == "/Test/Redirect")
        return Send(socket, 302, "text/plain", "", {"Location: " + value("to").toUtf8()});
    // 13 is the length of the prefix, so "/Test/Status/418" answers "418 Status" with the given
    // text as its body.
    if (path.startsWith("/Test/Status/"))
        return Send(socket, path.mid(13).toInt(), "text/plain", value("text").toUtf8());
    if (path == "/Test/Reply")
        return Send(socket, 200, "text/plain", value("text").toUtf8());
    Send(socket, 404, "text/plain", "not found");
}
