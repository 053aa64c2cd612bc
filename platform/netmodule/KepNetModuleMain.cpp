// The module's one entry: the community client's requests and the maker's https requests.
#include "platform/net/KepNetModule.h"
#include "platform/netmodule/KepQtNetWire.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

QNetworkAccessManager*& TheManager()
{
    static QNetworkAccessManager* manager = nullptr;
    return manager;
}

// Runs first thing as the application object goes, while its event queue still works: the
// replies given up are deleted, then the manager, which ends its HTTP thread and waits for it.
// Left to the application's own children, the manager went only after the application had torn
// down its event handling, and its thread, still closing an aborted request, was left running
// with everything it held.
void ReleaseManager()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete TheManager();
    TheManager() = nullptr;
}

QNetworkAccessManager* Manager()
{
    QNetworkAccessManager*& manager = TheManager();
    if (manager == nullptr && QCoreApplication::instance() != nullptr) {
        manager = new QNetworkAccessManager;
        qAddPostRoutine(&ReleaseManager);
    }
    return manager;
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
