/*
 * Runs the sound service as a program: reads the options, claims the per-user folder and stays
 * until no instance has been connected for a while. The server's own threads do the work; this one
 * only watches for idleness.
 */
#include "platform/vrmulti/Vrmulti.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/VrmServer.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Must use the same clock as the server's IdleSinceMs, since the two are subtracted.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long the service stays without instances before it ends.
constexpr int64_t kIdleMs = 3000;

} // namespace

int Vrm_ServiceMain(int argc, char** argv)
{
    // Writing to a client that has gone then fails with an error instead of ending the whole
    // service.
    signal(SIGPIPE, SIG_IGN);
    VrmConfig config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc)
            config.runtimeFolder = argv[++i];
        else if (arg == "--soundfont" && i + 1 < argc)
            config.soundFont = argv[++i];
        else if (arg == "--limit" && i + 1 < argc)
            config.instanceLimit = std::atoi(argv[++i]);
        else if (arg == "--silent")
            config.liveAudio = false;
    }
    const std::string folder = VrmRuntime::Folder(config.runtimeFolder);
    if (folder.empty())
        return 1;
    auto server = VrmServer::Start(folder, config);
    // Another service holds the lock: the instances use that one.
    if (!server)
        return 0;
    // The count is read first, so zero goes with an up-to-date idle time. A service nobody joins
    // ends too, as its idle time runs from its start.
    while (server->ConnectionCount() > 0 || NowMs() - server->IdleSinceMs() < kIdleMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
