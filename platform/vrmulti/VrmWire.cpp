#include "platform/vrmulti/VrmWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x4B565231; // "KVR1"

struct Header {
    uint32_t magic, kind, op, seq, argCount, blobSize;
};

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool VrmWriteFrame(int fd, const VrmFrame& frame)
{
    if (frame.args.size() > VrmFrame::kMaxArgs || frame.blob.size() > VrmFrame::kMaxBlob)
        return false;
    const Header header{kMagic, frame.kind, frame.op, frame.seq, uint32_t(frame.args.size()), uint32_t(frame.blob.size())};
    std::vector<uint8_t> bytes(sizeof header + frame.args.size() * 8 + frame.blob.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!frame.args.empty())
        std::memcpy(bytes.data() + sizeof header, frame.args.data(), frame.args.size() * 8);
    if (!frame.blob.empty())
        std::memcpy(bytes.data() + sizeof header + frame.args.size() * 8, frame.blob.data(), frame.blob.size());
    return WriteAll(fd, bytes.data(), bytes.size());
}

bool VrmReadFrame(int fd, VrmFrame& frame)
{
    Header header;
    if (!ReadAll(fd, &header, sizeof header))
        return false;
    // The sizes come from another process: check them before anything is allocated or read.
    if (header.magic != kMagic || header.kind < VrmFrame::Request || header.kind > VrmFrame::Event ||
        header.argCount > VrmFrame::kMaxArgs || header.blobSize > VrmFrame::kMaxBlob)
        return false;
    frame.kind = header.kind;
    frame.op = header.op;
    frame.seq = header.seq;
    frame.args.resize(header.argCount);
    frame.blob.resize(header.blobSize);
    return (header.argCount == 0 || ReadAll(fd, frame.args.data(), header.argCount * 8u)) &&
           (header.blobSize == 0 || ReadAll(fd, frame.blob.data(), header.blobSize));
}
