#pragma once
#include "platform/vrmulti/VrmOps.h"
#include "platform/vrmulti/VrmWire.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VrmMessageSink;

// One instance's connection to the sound service: requests wait for their reply; events
// the service posts are checked and handed to the message sink on the reader thread.
class VrmClient {
public:
    // Null when no service of this user listens at the socket.
    static std::unique_ptr<VrmClient> Connect(const std::string& socketPath, VrmMessageSink* sink);
    ~VrmClient();
    VrmClient(const VrmClient&) = delete;
    VrmClient& operator=(const VrmClient&) = delete;

    bool IsConnected() const;
    void SetSink(VrmMessageSink* sink);
    // The first reply value, or failValue when the service is gone. The whole reply goes to
    // reply when given (its first argument is the result).
    int64_t Call(VrmOp op, std::vector<int64_t> args, std::vector<uint8_t> blob = {}, int64_t failValue = -1,
                 VrmFrame* reply = nullptr);

    // Whether an event's data is what its message carries: checked before anyone reads it.
    static bool IsValidEvent(const VrmFrame& event);

private:
    explicit VrmClient(int fd, VrmMessageSink* sink);
    void Read();

    int m_fd;
    mutable std::mutex m_lock;
    std::condition_variable m_replied;
    std::mutex m_callLock;
    VrmMessageSink* m_sink;
    uint32_t m_seq = 0;
    bool m_hasReply = false;
    bool m_connected = true;
    VrmFrame m_reply;
    // The stream this instance heard start and not yet end: ended as cancelled when the
    // service goes away under it, so the player does not wait for it forever.
    bool m_streamActive = false;
    uint64_t m_streamWindow = 0;
    uint64_t m_streamValue = 0;
    bool m_closing = false;
    std::thread m_reader;
};
