// The module's one entry: the community client's requests and the maker's https requests.
#include "platform/net/KepNetModule.h"
#include "platform/netmodule/KepQtNetWire.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace {

QNetworkAccessManager* Manager()
{
    static QPointer<QNetworkAccessManager> manager;
    // Owned by the application object, so it goes before Qt does.
    if (manager.isNull() && QCoreApplication::instance() != nullptr)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager.data();
}

KepNetWire* MakeWire(KepNetWireEvents* events)
{
    return new KepQtNetWire(&Manager, *events);
}

bool Get(const QUrl& url, size_t maxBytes, int timeoutMs, std::function<void(int, const std::string&)> done)
{
    QNetworkAccessManager* manager = Manager();
    if (manager == nullptr)
        return false;
    QNetworkRequest request{url};
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, tooLarge] {
        if (static_cast<size_t>(reply->bytesAvailable()) > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done), maxBytes, tooLarge] {
        reply->deleteLater();
        const bool secure = reply->url().scheme() == QLatin1String("https");
        if (*tooLarge || !secure || reply->error() != QNetworkReply::NoError) {
            done(0, {});
            return;
        }
        const QByteArray body = reply->read(static_cast<qint64>(maxBytes) + 1);
        if (static_cast<size_t>(body.size()) > maxBytes) {
            done(0, {});
            return;
        }
        done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body.toStdString());
    });
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const KepNetModuleEntries* KepNetModule()
{
    static const KepNetModuleEntries entries{&MakeWire, &Get};
    return &entries;
}
