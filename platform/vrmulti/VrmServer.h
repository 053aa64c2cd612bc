#pragma once
#include "platform/vrmulti/VrmConfig.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VrmEngine;
struct VrmFrame;

// The sound service: listens on the per-user socket, accepts only processes of this user,
// and answers each connection on a thread of its own. Holds the service lock while it lives.
class VrmServer {
public:
    // Null when another service holds the lock or the socket cannot be made.
    static std::unique_ptr<VrmServer> Start(const std::string& folder, const VrmConfig& config);
    ~VrmServer();
    VrmServer(const VrmServer&) = delete;
    VrmServer& operator=(const VrmServer&) = delete;

    VrmEngine& Engine();
    // Connections open now.
    int ConnectionCount() const;
    // Milliseconds on the steady clock when the last connection closed (or the service started).
    int64_t IdleSinceMs() const;

private:
    struct Connection;
    VrmServer(int lockFd, int listenFd, std::string socketPath, const VrmConfig& config);
    void Accept();
    void Serve(int client, std::shared_ptr<Connection> connection);
    void Send(int client, const VrmFrame& frame);

    int m_lockFd;
    int m_listenFd;
    std::string m_socketPath;
    std::unique_ptr<VrmEngine> m_engine;
    mutable std::mutex m_lock;
    std::map<int, std::shared_ptr<Connection>> m_connections;
    std::vector<std::shared_ptr<Connection>> m_finished;
    int m_nextClient = 1;
    int64_t m_idleSinceMs = 0;
    bool m_stopping = false;
    std::thread m_acceptThread;
};
