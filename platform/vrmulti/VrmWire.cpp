#include "platform/vrmulti/VrmWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x4B565231; // "KVR1"

// How much of a frame's blob is read before its buffer grows again.
constexpr size_t kBlobPiece = 64u << 10;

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
    if (header.argCount != 0 && !ReadAll(fd, frame.args.data(), header.argCount * 8u))
        return false;
    // The buffer grows with the bytes that arrive, not with the size the header claims: a peer
    // that names 64 MB and sends a few bytes costs a few bytes.
    frame.blob.clear();
    for (size_t done = 0; done < header.blobSize;) {
        const size_t piece = std::min<size_t>(header.blobSize - done, kBlobPiece);
        frame.blob.resize(done + piece);
        if (!ReadAll(fd, frame.blob.data() + done, piece))
            return false;
        done += piece;
    }
    return true;
}
