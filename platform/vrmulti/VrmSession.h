#pragma once
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmOps.h"
#include "platform/vrmulti/VrmWire.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class VrmClient;
class VrmMessageSink;
class VrmServer;

// One instance's link to the sound service. Finds the service in the per-user folder, or
// starts it: the service program when it is installed, else inside this process. When the
// service went away (the instance hosting it ended), the next call finds or starts another
// one, registers this instance with it again and opens the devices this instance chose.
class VrmSession {
public:
    explicit VrmSession(VrmConfig config = {}, VrmMessageSink* sink = nullptr);
    ~VrmSession();
    VrmSession(const VrmSession&) = delete;
    VrmSession& operator=(const VrmSession&) = delete;

    const VrmConfig& Config() const;
    void SetSink(VrmMessageSink* sink);
    // Whether this process hosts the service, and the service it hosts (null otherwise).
    bool IsHosting() const;
    VrmServer* HostedServer() const;
    // Drops the connection (and a hosted service).
    void Close();

    // Connects, or starts the service program without waiting for it to listen.
    void StartService();

    int64_t Call(VrmOp op, std::vector<int64_t> args = {}, std::vector<uint8_t> blob = {}, int64_t failValue = -1,
                 VrmFrame* reply = nullptr);

private:
    bool Connect();
    bool SpawnService(const std::string& folder);
    bool ServiceEnded() const;

    VrmConfig m_config;
    VrmMessageSink* m_sink;
    std::recursive_mutex m_lock;
    std::unique_ptr<VrmServer> m_hosted;
    std::unique_ptr<VrmClient> m_client;
    // Replayed to a new service: registration and main window.
    bool m_registered = false;
    // A service program started by StartService that may not listen yet.
    bool m_serviceStarting = false;
    // Set when the last service program started here has ended (it ends when no instance comes).
    std::shared_ptr<std::atomic<bool>> m_serviceEnded;
    int64_t m_window = 0;
    // The devices and timer this instance chose, in the order chosen: a service that takes
    // the place of one that ended opens them again, so sound comes back where it was.
    std::vector<std::pair<VrmOp, std::vector<int64_t>>> m_deviceChoices;
};
