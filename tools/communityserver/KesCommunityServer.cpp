#include "tools/communityserver/KesCommunityServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int kMaxHeader = 64 * 1024;
constexpr int kMaxBody = 32 * 1024 * 1024;
enum FileMode { kWhole, kChunked, kCut };

QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& c : raw)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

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

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    default: return "Status";
    }
}

} // namespace

KesCommunityServer::KesCommunityServer(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] { OnConnection(); });
}

KesCommunityServer::~KesCommunityServer() = default;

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
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void KesCommunityServer::OnReadable(QTcpSocket* socket)
{
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > kMaxHeader)
            Send(socket, 400, "text/plain", "header too long");
        return;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() != 3) {
        Send(socket, 400, "text/plain", "bad request line");
        return;
    }
    Request request;
    request.method = start[0];
    request.target = start[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    bool ok = true;
    const qlonglong length = request.headers.value("content-length", "0").toLongLong(&ok);
    if (!ok || length < 0 || length > kMaxBody) {
        Send(socket, 413, "text/plain", "body too large");
        return;
    }
    if (buffer.size() < end + 4 + length)
        return;  // the rest of the body is on its way
    request.body = buffer.mid(end + 4, length);
    pending_.remove(socket);
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    requests_.append(request);
    if (logging_)
        qInfo("%s %s", request.method.constData(), request.target.split('?').value(0).constData());
    Answer(socket, request);
}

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
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/" + info.suffix().toLower().toLatin1() + "\r\n";
    head += "Content-Disposition: attachment; filename=\"" + info.fileName().toUtf8() + "\"\r\n";
    if (mode == kChunked) {
        socket->write(head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (qsizetype at = 0; at < bytes.size(); at += 100) {
            const QByteArray piece = bytes.mid(at, 100);
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        socket->write("0\r\n\r\n");
    } else {
        socket->write(head + "Content-Length: " + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(mode == kCut ? bytes.left(bytes.size() / 2) : bytes);
        socket->flush();
    }
    if (mode == kCut)
        socket->abort();
    else
        socket->disconnectFromHost();
}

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

void KesCommunityServer::Answer(QTcpSocket* socket, const Request& request)
{
    const QUrl url(QString::fromUtf8(request.target));
    const QString path = url.path();
    const QUrlQuery query(url);
    const auto value = [&query](const char* key) { return query.queryItemValue(key, QUrl::FullyDecoded); };
    const QStringList files = SongFiles();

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
    if (path == "/Welcome/Login") {
        Member* member = FindByEmail(value("lem"));
        if (member == nullptr || member->password != value("pwd"))
            return SendPage(socket, "Login failed", "<p>The login email or password is not known.</p>");
        const QByteArray session = RandomHex(16);
        sessions_.insert(session, member->id);
        return Send(socket, 302, "text/plain", "",
                    {"Location: /Member/Home", "Set-Cookie: Session=" + session + "; Path=/; HttpOnly"});
    }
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
        if (!files.contains(name))
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(name), kWhole);
    }
    if (path.startsWith("/Member/Download/")) {
        if (FindByToken(request) == nullptr)
            return Send(socket, 403, "text/plain", "members only");
        const int number = path.mid(17).toInt();
        if (number < 1 || number > files.size())
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(files[number - 1]), kWhole);
    }
    if (path == "/Member/Upload") {
        if (request.method == "POST")
            return AcceptUpload(socket, request);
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
        const int number = path.section('/', 3).toInt();
        if (number < 1 || number > files.size())
            return Send(socket, 404, "text/plain", "no such song");
        return SendFile(socket, QDir(songFolder_).filePath(files[number - 1]),
                        path.startsWith("/Test/Chunked/") ? kChunked : kCut);
    }
    if (path.startsWith("/Test/Silent"))
        return;  // the connection stays open and nothing is said
    if (path == "/Test/Disposition") {
        // A song under whatever name the test gives, with the type it gives.
        const QString type = value("type").isEmpty() ? QStringLiteral("text/vrs") : value("type");
        return Send(socket, 200, type.toUtf8(), files.isEmpty() ? QByteArray() : QByteArray("x"),
                    {"Content-Disposition: attachment; filename=" + value("name").toUtf8()});
    }
    if (path == "/Test/Redirect")
        return Send(socket, 302, "text/plain", "", {"Location: " + value("to").toUtf8()});
    if (path.startsWith("/Test/Status/"))
        return Send(socket, path.mid(13).toInt(), "text/plain", value("text").toUtf8());
    if (path == "/Test/Reply")
        return Send(socket, 200, "text/plain", value("text").toUtf8());
    Send(socket, 404, "text/plain", "not found");
}

void KesCommunityServer::AcceptUpload(QTcpSocket* socket, const Request& request)
{
    const Member* member = FindBySession(request);
    if (member == nullptr)
        return Send(socket, 403, "text/plain", "members only");
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return SendPage(socket, "Upload", "<p>Choose the song to upload in the program.</p>");
    const QByteArray delimiter = "--" + type.mid(at + 9).trimmed();
    const QByteArray& body = request.body;
    const qsizetype first = body.indexOf(delimiter);
    const qsizetype headEnd = first < 0 ? -1 : body.indexOf("\r\n\r\n", first);
    const qsizetype close = headEnd < 0 ? -1 : body.indexOf(delimiter + "--", headEnd);
    const QByteArray partHead = headEnd < 0 ? QByteArray() : body.mid(first, headEnd - first);
    if (close < 0 || !partHead.contains("name=\"UploadFile\""))
        return Send(socket, 400, "text/plain", "no UploadFile field");
    const qsizetype nameAt = partHead.indexOf("filename=\"");
    Upload upload;
    upload.fileName = nameAt < 0 ? QString() : QString::fromUtf8(partHead.mid(nameAt + 10).split('"').value(0));
    upload.bytes = body.mid(headEnd + 4, close - headEnd - 4);
    upload.memberId = member->id;
    uploads_.append(upload);
    const QString safe = QFileInfo(upload.fileName).fileName();
    if (!uploadFolder_.isEmpty() && !safe.isEmpty() && !safe.startsWith('.')) {
        QFile file(QDir(uploadFolder_).filePath(safe + ".vrs"));
        if (file.open(QIODevice::WriteOnly))
            file.write(upload.bytes);
    }
    SendPage(socket, "Upload complete",
             "<p>Thank you. " + Escape(upload.fileName) + " (" + QString::number(upload.bytes.size())
                 + " bytes) has been received.</p>");
}
