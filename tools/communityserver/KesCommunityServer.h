#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class KesMultipartReader;
class QSaveFile;
class QTcpServer;
class QTcpSocket;
class QTemporaryDir;
class QTimer;

// A small community site of our own, for the tests and for trying the network client. It
// listens on the loopback address only and serves the site's paths from a folder of songs
// and styles: the credential check and join requests with their short replies, the login
// and logout pages with the session cookie, the member and publication pages, downloads by
// file name or by number (with the user token cookie), and the upload of a song as a
// multipart form. Paths under /Test/ misbehave on purpose: a chunked answer, an answer cut
// in the middle, no answer at all, a redirect, a given status.
//
// It holds only what a request needs while it runs: an upload goes to disk as it arrives, a
// connection that says nothing for the idle time is closed, and at most a set number of
// connections are served at once (the longest idle one makes room for a new one; when every
// connection is receiving a body the new one is told the site is busy). Only the latest
// requests and uploads are remembered, for the tests.
class KesCommunityServer : public QObject {
public:
    struct Member {
        int id = 0;
        QString email;
        QString password;
        QString name;
        QString token;
    };
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };
    struct Upload {
        QString fileName;  // as the form named it
        QString path;      // where its bytes were stored
        qint64 size = 0;
        int memberId = 0;
    };
    static constexpr int kKeptRequests = 256;
    static constexpr int kKeptUploads = 256;
    static constexpr qint64 kMaxUpload = 256LL * 1024 * 1024;

    explicit KesCommunityServer(QObject* parent = nullptr);
    ~KesCommunityServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one. False when it cannot.
    bool Listen(quint16 port = 0);
    quint16 Port() const;
    QString BaseAddress() const;  // "http://127.0.0.1:<port>"
    void SetSongFolder(const QString& folder) { songFolder_ = folder; }
    // Where uploads are written; none writes them into a temporary folder of the server's own.
    void SetUploadFolder(const QString& folder) { uploadFolder_ = folder; }
    // A connection that sends nothing for this long is closed (60 s unless set).
    void SetIdleTimeout(int milliseconds) { idleMs_ = milliseconds; }
    // Connections served at once (64 unless set).
    void SetMaxConnections(int count) { maxConnections_ = count; }
    int ConnectionCount() const { return static_cast<int>(connections_.size()); }
    // Prints each request's method and path (never its query, which may hold a password).
    void SetLogging(bool on) { logging_ = on; }
    Member& AddMember(const QString& email, const QString& password, const QString& name);
    const QList<Member>& Members() const { return members_; }
    // The latest requests (at most kKeptRequests), and how many came in all.
    const QList<Request>& Requests() const { return requests_; }
    qint64 RequestCount() const { return requestCount_; }
    // The latest uploads (at most kKeptUploads), and how many were stored in all.
    const QList<Upload>& Uploads() const { return uploads_; }
    qint64 UploadCount() const { return uploadCount_; }
    // The songs and styles served, in the order of their download numbers.
    QStringList SongFiles() const;

private:
    struct Connection;
    void OnConnection();
    bool MakeRoom();
    void Close(Connection* connection);
    void OnReadable(Connection* connection);
    void ReadHead(Connection* connection);
    void ReadBody(Connection* connection, const char* data, qint64 size);
    void StartUpload(Connection* connection, const Request& request);
    void FinishUpload(Connection* connection);
    void Reply(Connection* connection, int status, const QByteArray& text);
    void Remember(const Request& request);
    QString UploadFolder();
    void Answer(QTcpSocket* socket, const Request& request);
    void Send(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
              const QList<QByteArray>& extraHeaders = {});
    void SendPage(QTcpSocket* socket, const QString& title, const QString& html, const QList<QByteArray>& extra = {});
    void SendFile(QTcpSocket* socket, const QString& path, int mode);
    Member* FindByEmail(const QString& email);
    Member* FindBySession(const Request& request);
    Member* FindByToken(const Request& request);
    QString SongPage() const;

    QTcpServer* server_;
    QString songFolder_;
    QString uploadFolder_;
    std::unique_ptr<QTemporaryDir> ownUploads_;
    QList<Member> members_;
    QMap<QByteArray, int> sessions_;  // session cookie value to member id
    QList<Request> requests_;
    qint64 requestCount_ = 0;
    QList<Upload> uploads_;
    qint64 uploadCount_ = 0;
    QMap<QTcpSocket*, Connection*> connections_;
    QElapsedTimer clock_;
    int idleMs_ = 60000;
    int maxConnections_ = 64;
    int nextId_ = 17;
    bool logging_ = false;
};
