/*
 * Serves local clients over a Unix socket, with one thread accepting and one thread per
 * connection. Serve reads a request, lets the engine handle it and writes the reply; the engine
 * sends its own frames through Send. m_lock guards the connection map, the finished list and the
 * stopping flag, while each connection's writeLock keeps whole frames apart on its socket. A
 * closing connection moves to m_finished, since its thread cannot join itself, and the accept
 * thread or the destructor joins it.
 */
#include "platform/vrmulti/VrmServer.h"

#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/VrmWire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

struct VrmServer::Connection {
    // Set to -1 under writeLock when Serve closes it; Send tests it under the same lock.
    int fd = -1;
    std::mutex writeLock;
    std::thread thread;
};

std::unique_ptr<VrmServer> VrmServer::Start(const std::string& folder, const VrmConfig& config)
{
    const int lockFd = VrmRuntime::TryLock(folder);
    if (lockFd < 0)
        return nullptr;
    const std::string path = VrmRuntime::SocketPath(folder);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminator must fit too: with the 108 bytes Linux gives sun_path, a path of 107
    // characters passes and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path) {
        close(lockFd);
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left by a service that ended is stale: we hold the lock now.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        if (fd >= 0)
            close(fd);
        close(lockFd);
        return nullptr;
    }
    // From here the server owns both descriptors and closes them in its destructor.
    return std::unique_ptr<VrmServer>(new VrmServer(lockFd, fd, path, config));
}

VrmServer::VrmServer(int lockFd, int listenFd, std::string socketPath, const VrmConfig& config)
    : m_lockFd(lockFd), m_listenFd(listenFd), m_socketPath(std::move(socketPath)), m_idleSinceMs(NowMs())
{
    // Created before the accept thread, which calls it for the first client.
    m_engine = std::make_unique<VrmEngine>(config, [this](int client, const VrmFrame& frame) { Send(client, frame); });
    m_acceptThread = std::thread([this] { Accept(); });
}

VrmServer::~VrmServer()
{
    std::map<int, std::shared_ptr<Connection>> connections;
    std::vector<std::shared_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // From now on Accept adds no connection and Serve leaves the map and its descriptor alone,
        // so the copy stays complete and its descriptors stay open until closed below.
        m_stopping = true;
        connections = m_connections;
    }
    // Removed while the service lock is still held, so it cannot be the socket of a successor.
    unlink(m_socketPath.c_str());
    // Wakes the blocked accept; closing waits until the thread is joined, so that it never uses a
    // reused descriptor number.
    shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    close(m_listenFd);
    // Ends the blocking reads in the Serve threads, which could not be joined otherwise.
    for (auto& [client, connection] : connections)
        shutdown(connection->fd, SHUT_RDWR);
    for (auto& [client, connection] : connections)
        if (connection->thread.joinable())
            connection->thread.join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        finished.swap(m_finished);
    }
    for (auto& connection : finished)
        connection->thread.join();
    // The engine can call Send, so it goes before the client descriptors are closed.
    m_engine.reset();
    for (auto& [client, connection] : connections)
        if (connection->fd >= 0)
            close(connection->fd);
    // Released last: another service may start as soon as the lock is free.
    close(m_lockFd);
}

VrmEngine& VrmServer::Engine()
{
    return *m_engine;
}

int VrmServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_connections.size());
}

int64_t VrmServer::IdleSinceMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_idleSinceMs;
}

void VrmServer::Accept()
{
    for (;;) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping)
                return;
            continue;
        }
        // Only processes of this user may talk to the service.
        if (!VrmRuntime::IsSameUser(fd)) {
            close(fd);
            continue;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping) {
            close(fd);
            return;
        }
        // A closed connection's thread left the lock for good before it could be taken here.
        for (auto& old : m_finished)
            old->thread.join();
        m_finished.clear();
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // Numbers count up rather than following the descriptor, so a late frame for a closed
        // client does not reach a newer one that got the same descriptor.
        const int client = m_nextClient++;
        // m_lock is held until the thread is stored, so a client that leaves at once cannot reach
        // m_finished before its thread is there to join.
        m_connections[client] = connection;
        m_engine->Connected(client);
        connection->thread = std::thread([this, client, connection] { Serve(client, connection); });
    }
}

void VrmServer::Serve(int client, std::shared_ptr<Connection> connection)
{
    VrmFrame request, reply;
    while (VrmReadFrame(connection->fd, request)) {
        // Clients may only send requests; another kind of frame ends the connection.
        if (request.kind != VrmFrame::Request)
            break;
        m_engine->Handle(client, request, reply);
        std::lock_guard<std::mutex> guard(connection->writeLock);
        if (!VrmWriteFrame(connection->fd, reply))
            break;
    }
    m_engine->Disconnected(client);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping)
        return;
    m_connections.erase(client);
    m_finished.push_back(connection);
    {
        std::lock_guard<std::mutex> writeGuard(connection->writeLock);
        // Send may already hold this connection from the map. Closing and marking it under
        // writeLock keeps that frame off a descriptor number reused elsewhere.
        close(connection->fd);
        connection->fd = -1;
    }
    // Set in the same locked section as the removal, so whoever sees a count of zero then reads
    // the new idle time.
    m_idleSinceMs = NowMs();
}

void VrmServer::Send(int client, const VrmFrame& frame)
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_connections.find(client);
        if (it == m_connections.end())
            return;
        connection = it->second;
    }
    // m_lock is released by now, so a slow write to one client does not block the map for the
    // others.
    std::lock_guard<std::mutex> guard(connection->writeLock);
    if (connection->fd >= 0)
        VrmWriteFrame(connection->fd, frame);
}
