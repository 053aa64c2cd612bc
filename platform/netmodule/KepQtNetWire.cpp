/*
 * Carries one HTTP request at a time over Qt Network and reports its progress to the events
 * object. Issue drops the earlier reply, sends the new request and ties the reply's signals to the
 * events. Signals of progress restart a single-shot timer, so the time-out measures silence, not
 * the whole duration. The reading methods answer from the current reply and give an empty or
 * neutral result when there is none.
 */
#include "platform/netmodule/KepQtNetWire.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// The error numbers the client reads are Qt Network's own.
static_assert(static_cast<int>(kKepNetNoError) == static_cast<int>(QNetworkReply::NoError));
static_assert(static_cast<int>(kKepNetRemoteHostClosed) == static_cast<int>(QNetworkReply::RemoteHostClosedError));
static_assert(static_cast<int>(kKepNetContentAccessDenied) == static_cast<int>(QNetworkReply::ContentAccessDenied));
static_assert(static_cast<int>(kKepNetUnknownContentError) == static_cast<int>(QNetworkReply::UnknownContentError));
static_assert(static_cast<int>(kKepNetProtocolInvalidOperation) == static_cast<int>(QNetworkReply::ProtocolInvalidOperationError));
static_assert(static_cast<int>(kKepNetInternalServerError) == static_cast<int>(QNetworkReply::InternalServerError));
static_assert(static_cast<int>(kKepNetUnknownServerError) == static_cast<int>(QNetworkReply::UnknownServerError));

KepQtNetWire::KepQtNetWire(QNetworkAccessManager* (*manager)(), KepNetWireEvents& events)
    : manager_(manager)
    , events_(events)
{
    timer_.setSingleShot(true);
    // Dropping first means the abort raises no OnFinished, and OnTimeout already finds the wire
    // without a reply.
    connect(&timer_, &QTimer::timeout, this, [this] {
        Drop();
        events_.OnTimeout();
    });
}

KepQtNetWire::~KepQtNetWire()
{
    Drop();
}

bool KepQtNetWire::Issue(const QUrl& url, const std::string& cookie, bool head, int timeoutMs)
{
    QNetworkAccessManager* manager = manager_();
    // Checked before Drop, so an Issue that fails here leaves the earlier request running.
    if (manager == nullptr)
        return false;
    Drop();
    url_ = url;
    timeoutMs_ = timeoutMs;
    QNetworkRequest request(url);
    // Redirects are left to the caller, who reads Location. With cookies on manual, the manager's
    // jar neither adds nor stores any, and just the cookie passed in is sent.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Bodies as they travel, so that the declared length measures the progress.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!cookie.empty())
        request.setRawHeader("Cookie", QByteArray::fromStdString(cookie));
    reply_ = head ? manager->head(request) : manager->get(request);
    // Touch comes before the event because a handler may call Drop; restarting the timer
    // afterwards would leave it running with no request.
    connect(reply_, &QNetworkReply::requestSent, this, [this] { Touch(); events_.OnRequestSent(); });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { Touch(); events_.OnHeaders(); });
    connect(reply_, &QNetworkReply::readyRead, this, [this] { Touch(); events_.OnData(); });
    // The reply is kept after it finishes, so status, body and error stay readable until the next
    // Issue or Drop.
    connect(reply_, &QNetworkReply::finished, this, [this] { timer_.stop(); events_.OnFinished(); });
    Touch();
    return true;
}

void KepQtNetWire::Drop()
{
    timer_.stop();
    QNetworkReply* reply = reply_.data();
    reply_.clear();
    if (reply == nullptr)
        return;
    // Disconnecting must precede abort, which emits finished at once. Deletion is deferred because
    // Drop can run inside one of this reply's own signals.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

bool KepQtNetWire::Status(int& status) const
{
    if (reply_ == nullptr)
        return false;
    // The attribute is invalid until a response status has arrived; the caller's variable is then
    // left alone.
    const QVariant value = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!value.isValid())
        return false;
    status = value.toInt();
    return true;
}

QByteArray KepQtNetWire::Reason() const
{
    return reply_ == nullptr ? QByteArray() : reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
}

std::string KepQtNetWire::HeaderLines() const
{
    std::string lines;
    if (reply_ == nullptr)
        return lines;
    for (const auto& [name, value] : reply_->rawHeaderPairs())
        lines += name.toStdString() + ": " + value.toStdString() + "\r\n";
    return lines;
}

QByteArray KepQtNetWire::ReadAll()
{
    return reply_ == nullptr ? QByteArray() : reply_->readAll();
}

int KepQtNetWire::Error() const
{
    // No reply also reads as no error; HasReply tells the two apart.
    return reply_ == nullptr ? kKepNetNoError : static_cast<int>(reply_->error());
}

QUrl KepQtNetWire::Location() const
{
    return reply_ == nullptr ? QUrl() : reply_->header(QNetworkRequest::LocationHeader).toUrl();
}
