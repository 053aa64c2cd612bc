// What another process sends the sound service and what the service sends an instance:
// frames read from a socket, requests answered by the service, events checked by the client.
#include "platform/midi/MidiOutput.h"
#include "platform/vrmulti/VrmClient.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmOps.h"
#include "platform/vrmulti/VrmWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

struct Discard : MidiOutput {
    void Send(const uint8_t*, size_t) override {}
};

VrmEngine& Engine()
{
    static VrmEngine* engine = [] {
        VrmConfig config;
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        auto* e = new VrmEngine(config, [](int, const VrmFrame& event) { VrmClient::IsValidEvent(event); });
        e->Devices().SetOutputOpener([](uint32_t) { return std::unique_ptr<MidiOutput>(new Discard); });
        e->Connected(1);
        e->Connected(2);
        return e;
    }();
    return *engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    std::thread writer([&] {
        for (size_t done = 0; done < size;) {
            const ssize_t n = send(fds[0], data + done, size - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        shutdown(fds[0], SHUT_WR);
    });
    VrmFrame frame, reply;
    while (VrmReadFrame(fds[1], frame)) {
        if (frame.kind == VrmFrame::Event) {
            VrmClient::IsValidEvent(frame);
            continue;
        }
        // The audio monitor would render the fuzzed stream for as long as it lasts.
        if (frame.op == uint32_t(VrmOp::StartAudioMonitor))
            continue;
        Engine().Handle(1 + int(frame.seq & 1), frame, reply);
    }
    shutdown(fds[1], SHUT_RDWR);
    writer.join();
    close(fds[0]);
    close(fds[1]);
    Engine().Handle(1, VrmFrame{VrmFrame::Request, uint32_t(VrmOp::CancelStream), 0, {0}, {}}, reply);
    return 0;
}
