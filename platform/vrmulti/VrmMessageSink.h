#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// A message the sound service or another instance posted to this instance's main window,
// with the data it carries (already size-checked).
struct VrmMessage {
    uint64_t window = 0;
    uint32_t message = 0;
    uint64_t first = 0;
    int64_t second = 0;
    std::vector<uint8_t> data;
};

// Where posted messages go: the window layer hands them to its event queue. Called on the
// connection's reader thread.
class VrmMessageSink {
public:
    virtual ~VrmMessageSink() = default;
    virtual void Post(VrmMessage message) = 0;
};

// A sink that queues the messages until someone takes them.
class VrmMessageQueue : public VrmMessageSink {
public:
    void Post(VrmMessage message) override;
    // Waits up to the timeout for the next message; false when none came.
    bool Take(VrmMessage& message, int timeoutMs);
    // Waits for a message with this number, dropping the ones before it.
    bool TakeMessage(uint32_t number, VrmMessage& message, int timeoutMs);
    std::vector<VrmMessage> TakeAll();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<VrmMessage> m_queue;
};
