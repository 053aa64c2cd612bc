/*
 * Runs one HTTP request at a time and reports its course to an owner object by messages.
 * CreateSocket must come before each request; SendRequest then checks the address and starts the
 * wire, whose events drive the private handlers. These move state_ from connecting to transferring
 * to done while they gather header text and body. Success and failure after the start both end in
 * Finish, which posts the last message. The time and size limits and the check reporter are shared
 * by all sockets of the process.
 */
#include "platform/net/VrxHttpSocket.h"

#include "platform/core/MulDiv.h"
#include "platform/net/KepHttpAnswer.h"
#include "platform/net/KepNetModule.h"
#include "platform/net/KepWebClient.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMessageTarget.h"

#include <QCoreApplication>
#include <QUrl>

#include <arpa/inet.h>

#include <climits>
#include <cstdio>
#include <cstring>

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

// The host as the address parser leaves it: "localhost", an IPv4 address in 127.0.0.0/8, or
// the IPv6 addresses ::1 and ::ffff:127.x.x.x.
bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    unsigned char bytes[16];
    if (::inet_pton(AF_INET, text.constData(), bytes) == 1)
        return bytes[0] == 127;
    if (::inet_pton(AF_INET6, text.constData(), bytes) != 1)
        return false;
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // In the mapped form the IPv4 address fills the last four bytes, so byte 12 is its first
    // number.
    return std::memcmp(bytes, kLoopback, 16) == 0 || (std::memcmp(bytes, kMappedPrefix, 12) == 0 && bytes[12] == 127);
}

QUrl ParseAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // An empty QUrl is the sign of refusal that the callers test with isEmpty.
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
    // Ports must agree only when the scheme stays the same; a step from http on 80 to https on 443
    // changes both and is let through.
    if (from.port(defaultFrom) != to.port(defaultTo) && to.scheme() == from.scheme())
        return false;
    if (from.scheme() == QLatin1String("https"))
        return to.scheme() == QLatin1String("https");
    return to.scheme() == QLatin1String("http") || to.scheme() == QLatin1String("https");
}

// Errors that still come with a complete HTTP answer.
bool IsAnswerError(int error)
{
    // Qt reports statuses such as 404 or 500 as errors although headers and body arrived.
    // OnFinished uses this to deliver them as answers instead of failing the request.
    return (error >= kKepNetContentAccessDenied && error <= kKepNetUnknownContentError)
        || (error >= kKepNetInternalServerError && error <= kKepNetUnknownServerError)
        || error == kKepNetProtocolInvalidOperation;
}

} // namespace

// The socket's request on the network module, which is loaded with the first request.
class VrxHttpSocketWire : public KepNetWireEvents {
public:
    explicit VrxHttpSocketWire(CVrxHttpSocket& socket)
        : socket_(socket)
    {
    }

    bool Issue(const QUrl& url, const std::string& cookie, bool head)
    {
        // The wire is made on the first request and reused for later ones, with this object as the
        // receiver of its events.
        if (!line_) {
            const KepNetModuleEntries* module = KepLoadNetModule();
            if (module == nullptr)
                return false;
            line_.reset(module->makeWire(this));
        }
        return line_->Issue(url, cookie, head, CVrxHttpSocket::GetTimeout());
    }
    // Forgets the request without any further event.
    void Drop()
    {
        if (line_)
            line_->Drop();
    }
    // The request in flight, null when there is none.
    KepNetWire* Reply() const { return line_ && line_->HasReply() ? line_.get() : nullptr; }

    void OnRequestSent() override { socket_.OnRequestSent(); }
    void OnHeaders() override { socket_.OnHeaders(); }
    void OnData() override { socket_.OnData(); }
    void OnFinished() override { socket_.OnFinished(); }
    // The error number is in whole seconds: 30000 ms gives "RT-30".
    void OnTimeout() override { socket_.Fail("RT", CVrxHttpSocket::GetTimeout() / 1000); }

private:
    CVrxHttpSocket& socket_;
    std::unique_ptr<KepNetWire> line_;
};

CVrxHttpSocket::CVrxHttpSocket(QObject* owner)
    : owner_(owner)
{
    // A null owner fails the cast as well. The check only reports; construction goes on.
    if (dynamic_cast<KepMessageTarget*>(owner) == nullptr)
        Check(71);
    Reset();
}

CVrxHttpSocket::~CVrxHttpSocket()
{
    // Drops the request while the members still exist, so no event reaches a half-destroyed
    // socket.
    Reset();
}

void CVrxHttpSocket::SetLimits(int timeoutMs, size_t maxBody)
{
    // Zero or a negative time-out falls back to 30 seconds.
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
    // With web access off, loopback addresses still pass, so a local server can be asked.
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
    // The previous answer is cleared before the address is checked, so it is gone even when this
    // request is refused.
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
    // This text is a record for GetRequestText; the wire gets the address, cookie and method
    // separately.
    requestText_ = std::string(head ? "HEAD " : "GET ") + object + " HTTP/1.1\r\nHost: " + url.host().toStdString() + ":"
        + std::to_string(port) + "\r\n" + (cookie.empty() ? std::string() : "Cookie: " + cookie + "\r\n") + "\r\n";
    if (!wire_)
        wire_ = std::make_unique<VrxHttpSocketWire>(*this);
    // On failure state_ stays as it was, so another request can be tried without a new
    // CreateSocket.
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
    // Dropping comes first so that no late event fills the fields cleared below. state_, created_,
    // head_ and cookie_ are left to the callers.
    if (wire_)
        wire_->Drop();
    requestId_ = 0;
    requestText_.clear();
    headerText_.clear();
    errorText_.clear();
    headersComplete_ = false;
    contentLength_ = 0;
    body_.clear();
    // clear alone keeps the capacity, which could be megabytes after a large answer.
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
    // Before any headers have come the status is 0, so this is true then too.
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
    // Several handlers call this to catch up; the test lets kConnected go out at most once per
    // request.
    if (state_ != kConnecting)
        return;
    state_ = kTransferring;
    Post(kConnected);
}

void CVrxHttpSocket::OnHeaders()
{
    KepNetWire* reply = wire_ ? wire_->Reply() : nullptr;
    int status = 0;
    // OnData calls this for every block, so headersComplete_ limits the work to once per answer.
    if (reply == nullptr || headersComplete_ || !reply->Status(status))
        return;
    // Headers may come before the sent event; the owner still gets kConnected ahead of any
    // progress.
    if (state_ == kConnecting)
        OnRequestSent();
    headersComplete_ = true;
    // The status line is rebuilt in the form KepHttpStatus reads, CR LF included, so GetStatus and
    // GetHeaderValue work on this one text.
    headerText_ = "HTTP/1.1 " + std::to_string(status);
    const QByteArray reason = reply->Reason();
    if (!reason.isEmpty())
        headerText_ += " " + reason.toStdString();
    headerText_ += "\r\n";
    headerText_ += reply->HeaderLines();
    const std::string length = GetHeaderValue("content-length");
    int declared = 0;
    if (!length.empty()) {
        // A length that is no number, is negative or exceeds 32 bits ends the request with "RR-0".
        if (!KepHttpReadDecimal(length, declared) || declared < 0) {
            Fail("RR", 0);
            return;
        }
        // An answer to HEAD may declare a large length but carries no body, so the limit does not
        // apply to it.
        if (static_cast<size_t>(declared) > g_maxBody && !head_) {
            Fail("RS", 0);
            return;
        }
        contentLength_ = declared;
    } else {
        // Negative lengths were refused above, so INT32_MIN cannot be mistaken for a declared
        // length.
        contentLength_ = INT32_MIN;  // chunked, or ended by the close of the connection
    }
}

void CVrxHttpSocket::OnData()
{
    KepNetWire* reply = wire_ ? wire_->Reply() : nullptr;
    if (reply == nullptr)
        return;
    // Makes sure the length is known before the body is counted. It may fail the request and set
    // kDone, hence the state test after it.
    OnHeaders();
    if (state_ != kTransferring)
        return;
    const QByteArray block = reply->ReadAll();
    ++receiveCount_;
    if (head_ || block.isEmpty())
        return;
    // Tested before appending, so body_ does not pass the limit even when no length was declared.
    if (body_.size() + static_cast<size_t>(block.size()) > g_maxBody) {
        Fail("RS", 0);
        return;
    }
    body_.append(block.constData(), static_cast<size_t>(block.size()));
    // This also returns for a declared length of 0, which keeps the division below from having a
    // zero divisor.
    if (contentLength_ != INT32_MIN && body_.size() >= static_cast<size_t>(contentLength_))
        return;  // complete: the finished message follows
    // The owner's handler runs now; a nested event loop in it must not re-enter here.
    if (inProgress_)
        return;
    // 50 bytes of a declared 200 give 25. Without a length the count of blocks stands in, held at
    // 100.
    const int32_t progress = contentLength_ == INT32_MIN
        ? std::min<int32_t>(receiveCount_, 100)
        : MulDiv(static_cast<int32_t>(body_.size()), 100, contentLength_);
    // Blocks arriving while the handler runs are still appended above; only their progress message
    // is left out.
    inProgress_ = true;
    KepSendMessage(owner_, kMessage, static_cast<WPARAM>(requestId_),
                   static_cast<LPARAM>(kProgress + (static_cast<uint32_t>(progress) & 0xFFFF)));
    inProgress_ = false;
}

void CVrxHttpSocket::OnFinished()
{
    KepNetWire* reply = wire_ ? wire_->Reply() : nullptr;
    if (reply == nullptr)
        return;
    const int error = reply->Error();
    int statusCode = 0;
    const bool status = reply->Status(statusCode);
    // Redirects are handled before errors and the final read, so the owner gets no finished
    // message for a step that is followed. After five steps, or for HEAD, the 3xx answer is
    // delivered as it is.
    if (status && statusCode / 100 == 3 && !head_ && redirects_ < kMaxRedirects) {
        const QUrl target = reply->Url().resolved(reply->Location());
        if (MayFollow(reply->Url(), target) && IsAllowedAddress(target.toString().toStdString())) {
            ++redirects_;
            // Header text, length and body of the redirect answer must go, or they would mix with
            // those of the next one.
            headerText_.clear();
            headersComplete_ = false;
            contentLength_ = 0;
            body_.clear();
            receiveCount_ = 0;
            // state_ is not set back, so a connection already reported is not reported again.
            if (wire_->Issue(target, cookie_, head_))
                return;
        }
    }
    if (state_ == kDone)
        return;
    // Without a usable answer the letters tell the step: "CI" while still connecting, "RR"
    // afterwards.
    if (error != kKepNetNoError && !(status && IsAnswerError(error))) {
        Fail(state_ == kConnecting ? "CI" : "RR", error);
        return;
    }
    if (status && state_ == kConnecting)
        OnRequestSent();
    // Takes in headers and bytes not yet read before completeness is judged. It can fail the
    // request itself, so kDone is tested next to avoid a second finished message.
    OnData();
    if (state_ == kDone)
        return;
    if (!headersComplete_) {
        Fail("RR", 0);
        return;
    }
    // A declared 200 bytes with only 150 received means the connection closed early, reported as
    // "RR-2".
    if (contentLength_ != INT32_MIN && !head_ && body_.size() < static_cast<size_t>(contentLength_)) {
        Fail("RR", kKepNetRemoteHostClosed);
        return;
    }
    Finish();
}

void CVrxHttpSocket::Fail(const char* letters, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s-%d", letters, number);
    // Set before Finish, because the owner reads this text when the finished message arrives.
    errorText_ = text;
    Finish();
}

void CVrxHttpSocket::Finish()
{
    // The wire is dropped first so that no event follows the end. Header text and body stay
    // readable until the next Reset, which CreateSocket also calls.
    if (wire_)
        wire_->Drop();
    created_ = false;
    state_ = kDone;
    Post(kFinished);
}
