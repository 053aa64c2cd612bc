#include "platform/net/KepWebClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kTimeoutMs = 30000;

QNetworkAccessManager* Manager()
{
    static QNetworkAccessManager* manager = nullptr;
    if (manager == nullptr && QCoreApplication::instance() != nullptr) {
        // Owned by the application object, so it goes before Qt does.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        QObject::connect(manager, &QObject::destroyed, [] { manager = nullptr; });
    }
    return manager;
}

} // namespace

bool KepWebClient::IsAllowedAddress(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
        && parsed.userInfo().isEmpty();
}

bool KepWebClient::StatusFailed(int status)
{
    return status < 200 || status > 299;
}

bool KepWebClient::IsWebAccessEnabled()
{
    const char* off = std::getenv("KESTROVA_NO_WEB");
    return off == nullptr || *off == '\0';
}

bool KepWebClient::Get(const std::string& url, Callback done, size_t maxBytes)
{
    if (!IsAllowedAddress(url) || !IsWebAccessEnabled())
        return false;
    QNetworkAccessManager* manager = Manager();
    if (manager == nullptr)
        return false;
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    // A redirect may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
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
