#pragma once
#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <functional>
#include <string>

// The web requests' side that needs Qt Network. It lives in a module loaded with the first
// request: Qt Network brings some ten libraries (Kerberos, the proxy finder and more), and a
// start of the program that asks nothing of the web should not pay for loading them. Only
// pure virtual functions and plain function pointers cross the module's border.

// What one request of the community client tells its owner, on the UI thread.
class KepNetWireEvents {
public:
    virtual ~KepNetWireEvents() = default;
    virtual void OnRequestSent() = 0;
    virtual void OnHeaders() = 0;
    virtual void OnData() = 0;
    virtual void OnFinished() = 0;
    // No byte came for the time the request was given.
    virtual void OnTimeout() = 0;
};

// The community client's request in flight: one at a time, no redirect followed, no cookie
// jar or cache, HTTP/1.1, bodies as they travel.
class KepNetWire {
public:
    virtual ~KepNetWire() = default;
    // Starts the request, forgetting any earlier one; false when there is no application.
    virtual bool Issue(const QUrl& url, const std::string& cookie, bool head, int timeoutMs) = 0;
    // Forgets the request in flight without any further event.
    virtual void Drop() = 0;
    virtual bool HasReply() const = 0;
    // The answer's status; false when none has come.
    virtual bool Status(int& status) const = 0;
    virtual QByteArray Reason() const = 0;
    // The answer's header lines, each "name: value" and CR LF.
    virtual std::string HeaderLines() const = 0;
    virtual QByteArray ReadAll() = 0;
    // One of the error numbers below (Qt Network's own).
    virtual int Error() const = 0;
    // The address of the request in flight, and where its answer's Location header points.
    virtual QUrl Url() const = 0;
    virtual QUrl Location() const = 0;
};

// Error numbers a request ends with.
enum KepNetError : int {
    kKepNetNoError = 0,
    kKepNetRemoteHostClosed = 2,
    kKepNetContentAccessDenied = 201,
    kKepNetUnknownContentError = 299,
    kKepNetProtocolInvalidOperation = 302,
    kKepNetInternalServerError = 401,
    kKepNetUnknownServerError = 499,
};

// The module's entries. get: a plain GET that follows only redirects that stay https, with a
// transfer time-out, answering done(status, body) once (status 0 when it failed or the body
// grew past maxBytes); false when there is no application.
struct KepNetModuleEntries {
    KepNetWire* (*makeWire)(KepNetWireEvents* events);
    bool (*get)(const QUrl& url, size_t maxBytes, int timeoutMs, std::function<void(int, const std::string&)> done);
};
using KepNetModuleFn = const KepNetModuleEntries* (*)();
inline constexpr char kKepNetModuleSymbol[] = "KepNetModule";
inline constexpr char kKepNetModuleFile[] = "kestrova-net.so";

// The entries, the module loaded beside the program on first use and kept; null when it
// cannot be loaded (every request then fails as an unreachable site does).
const KepNetModuleEntries* KepLoadNetModule();
// Where the module is found instead of beside the program (for test programs, which live
// elsewhere in the build tree). Set before the first request.
void KepSetNetModulePath(const std::string& path);
