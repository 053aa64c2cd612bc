#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A small community site of our own, for the tests and for trying the network client. It
// listens on the loopback address only and serves the site's paths from a folder of songs
// and styles: the credential check and join requests with their short replies, the login
// and logout pages with the session cookie, the member and publication pages, downloads by
// file name or by number (with the user token cookie), and the upload of a song as a
// multipart form. Paths under /Test/ misbehave on purpose: a chunked answer, an answer cut
// in the middle, no answer at all, a redirect, a given status.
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
        QByteArray body;
    };
    struct Upload {
        QString fileName;
        QByteArray bytes;
        int memberId = 0;
    };

    explicit KesCommunityServer(QObject* parent = nullptr);
    ~KesCommunityServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one. False when it cannot.
    bool Listen(quint16 port = 0);
    quint16 Port() const;
    QString BaseAddress() const;  // "http://127.0.0.1:<port>"
    void SetSongFolder(const QString& folder) { songFolder_ = folder; }
    // Where uploads are written besides being kept; none keeps them in memory only.
    void SetUploadFolder(const QString& folder) { uploadFolder_ = folder; }
    // Prints each request's method and path (never its query, which may hold a password).
    void SetLogging(bool on) { logging_ = on; }
    Member& AddMember(const QString& email, const QString& password, const QString& name);
    const QList<Member>& Members() const { return members_; }
    const QList<Request>& Requests() const { return requests_; }
    const QList<Upload>& Uploads() const { return uploads_; }
    // The songs and styles served, in the order of their download numbers.
    QStringList SongFiles() const;

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const Request& request);
    void Send(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
              const QList<QByteArray>& extraHeaders = {});
    void SendPage(QTcpSocket* socket, const QString& title, const QString& html, const QList<QByteArray>& extra = {});
    void SendFile(QTcpSocket* socket, const QString& path, int mode);
    Member* FindByEmail(const QString& email);
    Member* FindBySession(const Request& request);
    Member* FindByToken(const Request& request);
    QString SongPage() const;
    void AcceptUpload(QTcpSocket* socket, const Request& request);

    QTcpServer* server_;
    QString songFolder_;
    QString uploadFolder_;
    QList<Member> members_;
    QMap<QByteArray, int> sessions_;  // session cookie value to member id
    QList<Request> requests_;
    QList<Upload> uploads_;
    QMap<QTcpSocket*, QByteArray> pending_;
    int nextId_ = 17;
    bool logging_ = false;
};
