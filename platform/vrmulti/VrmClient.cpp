/*
 * Sends one request at a time over a Unix stream socket and sorts what comes back on a single
 * reader thread. Call writes a numbered frame, then sleeps until Read has stored the reply with
 * that number or the connection has ended. Events bypass the callers: Read checks them, notes
 * whether a stream is playing and posts them to the sink. m_lock guards what both sides share;
 * m_callLock queues the callers. A lost connection stays lost for this object.
 */
#include "platform/vrmulti/VrmClient.h"

#include "platform/vrmulti/VrmMessageSink.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmRuntime.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

std::unique_ptr<VrmClient> VrmClient::Connect(const std::string& socketPath, VrmMessageSink* sink)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so one exactly as long as sun_path is refused
    // too.
    if (socketPath.size() >= sizeof address.sun_path)
        return nullptr;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // The service must be this user's too: nothing goes to a socket someone else planted.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !VrmRuntime::IsSameUser(fd)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<VrmClient>(new VrmClient(fd, sink));
}

VrmClient::VrmClient(int fd, VrmMessageSink* sink) : m_fd(fd), m_sink(sink)
{
    // Started once every other member has its value, since Read uses them at once.
    m_reader = std::thread([this] { Read(); });
}

VrmClient::~VrmClient()
{
    {
        // Our own leaving is no loss of the service: nothing is reported for it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
    }
    // Wakes the reader out of its blocking read. The descriptor is closed only after the join:
    // closed earlier, its number could be reused while Read still reads from it.
    shutdown(m_fd, SHUT_RDWR);
    m_reader.join();
    close(m_fd);
}

bool VrmClient::IsConnected() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connected;
}

// Does not wait for a Post already under way, so the old sink may still get one message after this
// returns.
void VrmClient::SetSink(VrmMessageSink* sink)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sink = sink;
}

int64_t VrmClient::Call(VrmOp op, std::vector<int64_t> args, std::vector<uint8_t> blob, int64_t failValue,
                        VrmFrame* reply)
{
    // Held for the whole round trip, as there is one reply slot. The sink's Post must not come
    // here: it runs on the reader thread, which alone can deliver the reply.
    std::lock_guard<std::mutex> call(m_callLock);
    VrmFrame request;
    request.kind = VrmFrame::Request;
    request.op = uint32_t(op);
    request.args = std::move(args);
    request.blob = std::move(blob);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_connected)
            return failValue;
        request.seq = ++m_seq;
        // Cleared before the write, because the reply may arrive before the write returns.
        m_hasReply = false;
    }
    if (!VrmWriteFrame(m_fd, request)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connected = false;
        return failValue;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    m_replied.wait(lock, [&] { return (m_hasReply && m_reply.seq == request.seq) || !m_connected; });
    // Tests the reply, not the connection: an answer stored just before the loss still counts.
    if (!m_hasReply || m_reply.args.empty())
        return failValue;
    if (reply)
        *reply = m_reply;
    return m_reply.args[0];
}

bool VrmClient::IsValidEvent(const VrmFrame& event)
{
    if (event.args.size() != 3)
        return false;
    const uint64_t first = uint64_t(event.args[1]);
    const size_t size = event.blob.size();
    switch (event.op) {
    // The bound comes before the multiplication, so first * 4 cannot wrap. 441 frames need exactly
    // 1764 bytes.
    case VRM_AUDIO_DATA:
        // Frames of 16-bit stereo.
        return first > 0 && first <= (VrmFrame::kMaxBlob / 4) && size == first * 4;
    case VRM_MIDI_HOOK:
        return size == VRM_KEY_STATE_BYTES;
    // The top bit marks a cancelled recording and is no part of the count: 0x80000003 is three
    // items.
    case VRM_RECORD_DATA:
        return size == (first & 0x7FFFFFFF) * VRM_RECORD_ITEM_BYTES;
    default:
        return size == 0;
    }
}

void VrmClient::Read()
{
    VrmFrame frame;
    while (VrmReadFrame(m_fd, frame)) {
        if (frame.kind == VrmFrame::Reply) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_reply = std::move(frame);
            m_hasReply = true;
            m_replied.notify_all();
            continue;
        }
        if (frame.kind != VrmFrame::Event || !IsValidEvent(frame))
            continue;
        VrmMessage message;
        message.window = uint64_t(frame.args[0]);
        message.message = frame.op;
        message.first = uint64_t(frame.args[1]);
        message.second = frame.args[2];
        message.data = std::move(frame.blob);
        // Copied under the lock but called outside it, so a slow sink does not hold up callers.
        VrmMessageSink* sink;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            sink = m_sink;
            if (message.message == VRM_STREAM_STARTED) {
                m_streamActive = true;
                m_streamWindow = message.window;
                m_streamValue = message.first;
            } else if (message.message == VRM_STREAM_ENDED && message.window == m_streamWindow) {
                m_streamActive = false;
            }
        }
        if (sink)
            sink->Post(std::move(message));
    }
    VrmMessageSink* sink;
    bool streamActive;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connected = false;
        m_replied.notify_all();
        sink = m_sink;
        streamActive = m_streamActive && !m_closing;
        m_streamActive = false;
    }
    // The service ended (killed, or the instance hosting it closed) while our stream played:
    // it stops as if cancelled, and the next call starts a service again.
    if (streamActive && sink) {
        // The window and value are read without the lock: only this thread writes them.
        for (uint32_t ending : {VRM_STREAM_CANCELLED, VRM_STREAM_ENDED}) {
            VrmMessage message;
            message.window = m_streamWindow;
            message.message = ending;
            message.first = m_streamValue;
            message.second = 0;
            sink->Post(std::move(message));
        }
    }
}
