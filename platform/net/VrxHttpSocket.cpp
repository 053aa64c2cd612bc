#include "platform/net/VrxHttpSocket.h"

#include "platform/core/MulDiv.h"
#include "platform/net/KepHttpAnswer.h"
#include "platform/net/KepWebClient.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMessageTarget.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <cstdio>

namespace {

constexpr int kMaxRedirects = 5;
int g_timeoutMs = 30000;
size_t g_maxBody = 16 * 1024 * 1024;
void (*g_checkReporter)(uint16_t) = nullptr;

void Check(uint16_t check)
{
    if (g_checkReporter != nullptr)
        g_checkReporter(check);
}

QNetworkAccessManager* Manager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (manager.isNull() && QCoreApplication::instance() != nullptr)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager.data();
}

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl ParseAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return url;
}

// A redirect is followed only where the answer could have come from anyway.
bool MayFollow(const QUrl& from, const QUrl& to)
{
    if (!to.isValid() || to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int defaultFrom = from.scheme() == QLatin1String("https") ? 443 : 80;
    const int defaultTo = to.scheme() == QLatin1String("https") ? 443 : 80;
    if (from.port(defaultFrom) != to.port(defaultTo) && to.scheme() == from.scheme())
        return false;
    if (from.scheme() == QLatin1String("https"))
        return to.scheme() == QLatin1String("https");
    return to.scheme() == QLatin1String("http") || to.scheme() == QLatin1String("https");
}

// Errors of Qt Network that still come with a complete HTTP answer.
bool IsAnswerError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

} // namespace

// The Qt side of one socket: the reply in flight and the time-out.
class VrxHttpSocketWire : public QObject {
public:
    explicit VrxHttpSocketWire(CVrxHttpSocket& socket)
        : socket_(socket)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { OnTimeout(); });
    }
    ~VrxHttpSocketWire() override { Drop(); }

    bool Issue(const QUrl& url, const std::string& cookie, bool head)
    {
        QNetworkAccessManager* manager = Manager();
        if (manager == nullptr)
            return false;
        Drop();
        url_ = url;
        QNetworkRequest request(url);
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
        connect(reply_, &QNetworkReply::requestSent, this, [this] { Touch(); socket_.OnRequestSent(); });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { Touch(); socket_.OnHeaders(); });
        connect(reply_, &QNetworkReply::readyRead, this, [this] { Touch(); socket_.OnData(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { timer_.stop(); socket_.OnFinished(); });
        Touch();
        return true;
    }

    // Forgets the reply without any further signal.
    void Drop()
    {
        timer_.stop();
        if (reply_ == nullptr)
            return;
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

    void Touch() { timer_.start(CVrxHttpSocket::GetTimeout()); }
    void OnTimeout()
    {
        Drop();
        socket_.Fail("RT", CVrxHttpSocket::GetTimeout() / 1000);
    }

    QNetworkReply* reply_ = nullptr;
    QUrl url_;

private:
    CVrxHttpSocket& socket_;
    QTimer timer_;
};

CVrxHttpSocket::CVrxHttpSocket(QObject* owner)
    : owner_(owner)
{
    if (dynamic_cast<KepMessageTarget*>(owner) == nullptr)
        Check(71);
    Reset();
}

CVrxHttpSocket::~CVrxHttpSocket()
{
    Reset();
}

void CVrxHttpSocket::SetLimits(int timeoutMs, size_t maxBody)
{
    g_timeoutMs = timeoutMs > 0 ? timeoutMs : 30000;
    g_maxBody = maxBody;
}

int CVrxHttpSocket::GetTimeout()
{
    return g_timeoutMs;
}

size_t CVrxHttpSocket::GetMaxBody()
{
    return g_maxBody;
}

void CVrxHttpSocket::SetCheckReporter(void (*reporter)(uint16_t))
{
    g_checkReporter = reporter;
}

bool CVrxHttpSocket::IsAllowedAddress(const std::string& address)
{
    const QUrl url = ParseAddress(address);
    if (url.isEmpty())
        return false;
    return KepWebClient::IsWebAccessEnabled() || IsLoopbackHost(url.host());
}

bool CVrxHttpSocket::MayCarryCredentials(const std::string& address)
{
    const QUrl url = ParseAddress(address);
    return !url.isEmpty() && (url.scheme() == QLatin1String("https") || IsLoopbackHost(url.host()));
}

bool CVrxHttpSocket::CreateSocket()
{
    if (state_ != kIdle && state_ != kDone) {
        Check(128);
        return false;
    }
    if (QCoreApplication::instance() == nullptr)
        return false;
    state_ = kCreated;
    Reset();
    created_ = true;
    return true;
}

bool CVrxHttpSocket::IsCreated() const
{
    return created_;
}

bool CVrxHttpSocket::RequestGet(int32_t requestId, const std::string& address, const std::string& cookie)
{
    return SendRequest(requestId, address, cookie, false);
}

bool CVrxHttpSocket::RequestHead(int32_t requestId, const std::string& address, const std::string& cookie)
{
    return SendRequest(requestId, address, cookie, true);
}

bool CVrxHttpSocket::SendRequest(int32_t requestId, const std::string& address, const std::string& cookie, bool head)
{
    if ((state_ != kCreated && state_ != kDone) || !created_)
        return false;
    Reset();
    const QUrl url = ParseAddress(address);
    if (url.isEmpty() || !IsAllowedAddress(address))
        return false;
    // A cookie is one header line: no line break may smuggle in another.
    if (cookie.find_first_of("\r\n") != std::string::npos)
        return false;
    requestId_ = requestId;
    head_ = head;
    cookie_ = cookie;
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    std::string object = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment).toStdString();
    if (object.empty())
        object = "/";
    requestText_ = std::string(head ? "HEAD " : "GET ") + object + " HTTP/1.1\r\nHost: " + url.host().toStdString() + ":"
        + std::to_string(port) + "\r\n" + (cookie.empty() ? std::string() : "Cookie: " + cookie + "\r\n") + "\r\n";
    if (!wire_)
        wire_ = std::make_unique<VrxHttpSocketWire>(*this);
    if (!wire_->Issue(url, cookie, head))
        return false;
    state_ = kConnecting;
    return true;
}

void CVrxHttpSocket::Cancel()
{
    if (wire_)
        wire_->Drop();
    created_ = false;
}

void CVrxHttpSocket::Reset()
{
    if (wire_)
        wire_->Drop();
    requestId_ = 0;
    requestText_.clear();
    headerText_.clear();
    errorText_.clear();
    headersComplete_ = false;
    contentLength_ = 0;
    body_.clear();
    body_.shrink_to_fit();
    receiveCount_ = 0;
    redirects_ = 0;
}

bool CVrxHttpSocket::GetErrorText(std::string* text) const
{
    if (text != nullptr)
        *text = errorText_;
    return !errorText_.empty();
}

int CVrxHttpSocket::GetStatus(std::string* reason) const
{
    return KepHttpStatus(headerText_, reason);
}

bool CVrxHttpSocket::IsFailure() const
{
    return HttpStatusFailed(GetStatus());
}

bool CVrxHttpSocket::HttpStatusFailed(int status)
{
    return KepHttpStatusFailed(status);
}

std::string CVrxHttpSocket::GetHeaderValue(std::string_view name) const
{
    return KepHttpHeaderValue(headerText_, name);
}

const char* CVrxHttpSocket::GetBody(int32_t& length) const
{
    length = static_cast<int32_t>(body_.size());
    return body_.empty() ? nullptr : body_.data();
}

void CVrxHttpSocket::Post(uintptr_t value)
{
    KepPostMessage(owner_, kMessage, static_cast<WPARAM>(requestId_), static_cast<LPARAM>(value));
}

void CVrxHttpSocket::OnRequestSent()
{
    if (state_ != kConnecting)
        return;
    state_ = kTransferring;
    Post(kConnected);
}

void CVrxHttpSocket::OnHeaders()
{
    QNetworkReply* reply = wire_ ? wire_->reply_ : nullptr;
    if (reply == nullptr || headersComplete_)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    if (state_ == kConnecting)
        OnRequestSent();
    headersComplete_ = true;
    headerText_ = "HTTP/1.1 " + std::to_string(status.toInt());
    const QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    if (!reason.isEmpty())
        headerText_ += " " + reason.toStdString();
    headerText_ += "\r\n";
    for (const auto& [name, value] : reply->rawHeaderPairs())
        headerText_ += name.toStdString() + ": " + value.toStdString() + "\r\n";
    const std::string length = GetHeaderValue("content-length");
    int declared = 0;
    if (!length.empty()) {
        if (!KepHttpReadDecimal(length, declared) || declared < 0) {
            Fail("RR", 0);
            return;
        }
        if (static_cast<size_t>(declared) > g_maxBody && !head_) {
            Fail("RS", 0);
            return;
        }
        contentLength_ = declared;
    } else {
        contentLength_ = INT32_MIN;  // chunked, or ended by the close of the connection
    }
}

void CVrxHttpSocket::OnData()
{
    QNetworkReply* reply = wire_ ? wire_->reply_ : nullptr;
    if (reply == nullptr)
        return;
    OnHeaders();
    if (state_ != kTransferring)
        return;
    const QByteArray block = reply->readAll();
    ++receiveCount_;
    if (head_ || block.isEmpty())
        return;
    if (body_.size() + static_cast<size_t>(block.size()) > g_maxBody) {
        Fail("RS", 0);
        return;
    }
    body_.append(block.constData(), static_cast<size_t>(block.size()));
    if (contentLength_ != INT32_MIN && body_.size() >= static_cast<size_t>(contentLength_))
        return;  // complete: the finished message follows
    // The owner's handler runs now; a nested event loop in it must not re-enter here.
    if (inProgress_)
        return;
    const int32_t progress = contentLength_ == INT32_MIN
        ? std::min<int32_t>(receiveCount_, 100)
        : MulDiv(static_cast<int32_t>(body_.size()), 100, contentLength_);
    inProgress_ = true;
    KepSendMessage(owner_, kMessage, static_cast<WPARAM>(requestId_),
                   static_cast<LPARAM>(kProgress + (static_cast<uint32_t>(progress) & 0xFFFF)));
    inProgress_ = false;
}

void CVrxHttpSocket::OnFinished()
{
    QNetworkReply* reply = wire_ ? wire_->reply_ : nullptr;
    if (reply == nullptr)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() / 100 == 3 && !head_ && redirects_ < kMaxRedirects) {
        const QUrl target = wire_->url_.resolved(QUrl(reply->header(QNetworkRequest::LocationHeader).toUrl()));
        if (MayFollow(wire_->url_, target) && IsAllowedAddress(target.toString().toStdString())) {
            ++redirects_;
            headerText_.clear();
            headersComplete_ = false;
            contentLength_ = 0;
            body_.clear();
            receiveCount_ = 0;
            if (wire_->Issue(target, cookie_, head_))
                return;
        }
    }
    if (state_ == kDone)
        return;
    if (error != QNetworkReply::NoError && !(status.isValid() && IsAnswerError(error))) {
        Fail(state_ == kConnecting ? "CI" : "RR", static_cast<int>(error));
        return;
    }
    if (status.isValid() && state_ == kConnecting)
        OnRequestSent();
    OnData();
    if (state_ == kDone)
        return;
    if (!headersComplete_) {
        Fail("RR", 0);
        return;
    }
    if (contentLength_ != INT32_MIN && !head_ && body_.size() < static_cast<size_t>(contentLength_)) {
        Fail("RR", static_cast<int>(QNetworkReply::RemoteHostClosedError));
        return;
    }
    Finish();
}

void CVrxHttpSocket::Fail(const char* letters, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s-%d", letters, number);
    errorText_ = text;
    Finish();
}

void CVrxHttpSocket::Finish()
{
    if (wire_)
        wire_->Drop();
    created_ = false;
    state_ = kDone;
    Post(kFinished);
}
