#pragma once
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmWire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VrmDevices;

// The sound service's state shared by all instances: who is registered with which main
// window, the shared activities, the new-song counter, the folder history, the network
// login, and the devices. Answers the requests of connected instances by client number.
class VrmEngine {
public:
    // Sends an event frame to one connected client.
    using Send = std::function<void(int client, const VrmFrame& event)>;

    VrmEngine(const VrmConfig& config, Send send);
    ~VrmEngine();
    VrmEngine(const VrmEngine&) = delete;
    VrmEngine& operator=(const VrmEngine&) = delete;

    VrmDevices& Devices();
    void Connected(int client);
    void Disconnected(int client);
    // Fills the reply for one request of a client.
    void Handle(int client, const VrmFrame& request, VrmFrame& reply);

private:
    struct Instance {
        bool registered = false;
        uint64_t window = 0;
        int64_t networkState = 0;
        uint64_t order = 0;
    };
    void Post(int client, uint64_t window, uint32_t message, uint64_t first, int64_t second, std::vector<uint8_t> data);
    int64_t HandleInstances(int client, const VrmFrame& request, VrmFrame& reply, bool& handled);
    int64_t HandleDevices(int client, const VrmFrame& request, VrmFrame& reply);
    std::vector<int> RegisteredInOrder() const;
    // Called with the lock held when an instance leaves.
    void ForgetSessionWhenNoneLeft();

    VrmConfig m_config;
    Send m_send;
    mutable std::mutex m_lock;
    std::map<int, Instance> m_clients;
    uint64_t m_nextOrder = 1;
    std::map<uint32_t, int> m_activities;
    int32_t m_newDocCount = 0;
    std::map<uint32_t, std::string> m_folders;
    bool m_soundVisible = false, m_helperVisible = false;
    std::unique_ptr<VrmDevices> m_devices;
};
