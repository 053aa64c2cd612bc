#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QObject;
class VrxHttpSocketWire;

// The program's HTTP client for the community site: one GET or HEAD request at a time, with
// at most one cookie, collecting the answer's header text and body in memory. It tells its
// owner window with message 0x1300: first parameter the request id; second 0 connected
// (posted), 0x10000 + progress (sent: a percentage of the declared length, or the number of
// blocks for an answer without one, at most 100), 0x20000 finished (posted; read
// GetErrorText first).
//
// https and http addresses are taken; whether credentials may go over plain http is the
// caller's to decide (MayCarryCredentials). Redirects are followed only within the same
// host and never from https to http; any other redirect is an ordinary 3xx answer. Answers
// are limited in size and time. With KESTROVA_NO_WEB set only the loopback address is asked.
class CVrxHttpSocket {
public:
    static constexpr uint32_t kMessage = 0x1300;
    static constexpr uintptr_t kConnected = 0;
    static constexpr uintptr_t kProgress = 0x10000;
    static constexpr uintptr_t kFinished = 0x20000;
    enum State : uint16_t { kIdle = 0, kCreated = 1, kConnecting = 2, kTransferring = 3, kDone = 4 };

    // The owner must be a window that answers numbered messages (check 71 otherwise).
    explicit CVrxHttpSocket(QObject* owner);
    ~CVrxHttpSocket();
    CVrxHttpSocket(const CVrxHttpSocket&) = delete;
    CVrxHttpSocket& operator=(const CVrxHttpSocket&) = delete;

    // From state 0 or 4 (check 128 otherwise): ready for a request.
    bool CreateSocket();
    bool IsCreated() const;
    bool RequestGet(int32_t requestId, const std::string& address, const std::string& cookie);
    bool RequestHead(int32_t requestId, const std::string& address, const std::string& cookie);
    // True when the request is under way and the messages will follow; false, with no
    // message, for a wrong state or an address that is not an allowed http(s) address.
    bool SendRequest(int32_t requestId, const std::string& address, const std::string& cookie, bool head);
    // Stops the request; no message follows. What was received stays readable.
    void Cancel();
    void Reset();

    uint16_t GetState() const { return state_; }
    int32_t GetRequestId() const { return requestId_; }
    const std::string& GetRequestText() const { return requestText_; }
    const std::string& GetHeaderText() const { return headerText_; }
    // True when the request failed; the text is two letters naming the step, "-" and a number.
    bool GetErrorText(std::string* text = nullptr) const;
    int GetStatus(std::string* reason = nullptr) const;
    bool IsFailure() const;
    static bool HttpStatusFailed(int status);
    std::string GetHeaderValue(std::string_view name) const;
    // The body (null when none arrived) and its byte count.
    const char* GetBody(int32_t& length) const;

    // Whether the address may carry a login: https, or plain http to the loopback address.
    static bool MayCarryCredentials(const std::string& address);
    // Whether the address is one the client asks at all.
    static bool IsAllowedAddress(const std::string& address);
    // Limits for every request: no byte for this long ends it ("RT"); a longer body ends it ("RS").
    static void SetLimits(int timeoutMs, size_t maxBody);
    static int GetTimeout();
    static size_t GetMaxBody();
    // The reporter of internal consistency checks (the program's fault report).
    static void SetCheckReporter(void (*reporter)(uint16_t check));

private:
    friend class VrxHttpSocketWire;
    void Start(const std::string& address);
    void OnRequestSent();
    void OnHeaders();
    void OnData();
    void OnFinished();
    void Fail(const char* letters, int number);
    void Finish();
    void Post(uintptr_t value);

    QObject* owner_;
    std::unique_ptr<VrxHttpSocketWire> wire_;
    uint16_t state_ = kIdle;
    int32_t requestId_ = 0;
    bool head_ = false;
    bool created_ = false;
    std::string cookie_;
    std::string requestText_;
    std::string headerText_;
    bool headersComplete_ = false;
    int32_t contentLength_ = 0;
    std::string body_;
    int32_t receiveCount_ = 0;
    int redirects_ = 0;
    bool inProgress_ = false;
    std::string errorText_;
};
