#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One message between an instance and the sound service over a local socket: a request,
// its reply, or an event the service posts to an instance.
struct VrmFrame {
    enum Kind : uint32_t { Request = 1, Reply = 2, Event = 3 };
    static constexpr uint32_t kMaxArgs = 16;
    // A stream of a very long song fits many times over.
    static constexpr uint32_t kMaxBlob = 64u << 20;

    uint32_t kind = Request;
    uint32_t op = 0;
    uint32_t seq = 0;
    std::vector<int64_t> args;
    std::vector<uint8_t> blob;

    int64_t Arg(size_t index) const { return index < args.size() ? args[index] : 0; }
};

// Blocking whole-frame transfer on a connected socket; false when the peer is gone or sent
// something that is not a frame.
bool VrmWriteFrame(int fd, const VrmFrame& frame);
bool VrmReadFrame(int fd, VrmFrame& frame);
