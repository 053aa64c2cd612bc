#include "platform/vrmulti/VrmSession.h"

#include "platform/vrmulti/VrmClient.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/VrmServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

extern char** environ;

namespace {

std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string text(path, size_t(n));
    return text.substr(0, text.rfind('/'));
}

} // namespace

VrmSession::VrmSession(VrmConfig config, VrmMessageSink* sink) : m_config(std::move(config)), m_sink(sink) {}

VrmSession::~VrmSession()
{
    Close();
}

const VrmConfig& VrmSession::Config() const
{
    return m_config;
}

void VrmSession::SetSink(VrmMessageSink* sink)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_sink = sink;
    if (m_client)
        m_client->SetSink(sink);
}

bool VrmSession::IsHosting() const
{
    return m_hosted != nullptr;
}

VrmServer* VrmSession::HostedServer() const
{
    return m_hosted.get();
}

void VrmSession::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_client.reset();
    m_hosted.reset();
    m_registered = false;
    m_window = 0;
}

bool VrmSession::SpawnService(const std::string& folder)
{
    std::string path = m_config.servicePath;
    if (path == "-")
        return false;
    if (path.empty())
        path = ProgramFolder() + "/kestrova-sound";
    if (access(path.c_str(), X_OK) != 0)
        return false;
    // An argument vector, never a shell: paths with blanks or quotes stay one argument each.
    std::vector<std::string> args{path, "--folder", folder, "--limit", std::to_string(m_config.instanceLimit)};
    if (!m_config.soundFont.empty()) {
        args.push_back("--soundfont");
        args.push_back(m_config.soundFont);
    }
    if (!m_config.liveAudio)
        args.push_back("--silent");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the service outlives the instance that started it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // Nothing of ours stays open in it: a terminal or pipe the instance writes to is not held.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // The service is our child until it ends; collect it then so it leaves no zombie.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_serviceEnded = ended;
    std::thread([pid, ended] {
        waitpid(pid, nullptr, 0);
        *ended = true;
    }).detach();
    return true;
}

bool VrmSession::ServiceEnded() const
{
    return m_serviceEnded && *m_serviceEnded;
}

void VrmSession::StartService()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if ((m_client && m_client->IsConnected()) || m_serviceStarting)
        return;
    const std::string folder = VrmRuntime::Folder(m_config.runtimeFolder);
    if (folder.empty())
        return;
    m_client = VrmClient::Connect(VrmRuntime::SocketPath(folder), m_sink);
    if (!m_client)
        m_serviceStarting = SpawnService(folder);
}

bool VrmSession::Connect()
{
    if (m_client && m_client->IsConnected())
        return true;
    m_client.reset();
    const std::string folder = VrmRuntime::Folder(m_config.runtimeFolder);
    if (folder.empty())
        return false;
    const std::string socket = VrmRuntime::SocketPath(folder);
    m_client = VrmClient::Connect(socket, m_sink);
    if (!m_client) {
        bool spawned = m_serviceStarting || SpawnService(folder);
        m_serviceStarting = false;
        bool restarted = false;
        if (!spawned)
            m_hosted = VrmServer::Start(folder, m_config);
        // Whoever won the race to start the service, it listens within a moment.
        for (int attempt = 0; attempt < 300 && !m_client; ++attempt) {
            m_client = VrmClient::Connect(socket, m_sink);
            if (m_client)
                break;
            // A service started early ends when nobody comes in time (a slow first start):
            // start it once more, and if that one ends too, serve from this process.
            if (spawned && ServiceEnded()) {
                spawned = !restarted && SpawnService(folder);
                restarted = true;
            }
            if (!spawned && !m_hosted)
                m_hosted = VrmServer::Start(folder, m_config);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A service that never listened: this process serves, so the instance still starts.
        if (!m_client && !m_hosted) {
            m_hosted = VrmServer::Start(folder, m_config);
            if (m_hosted)
                m_client = VrmClient::Connect(socket, m_sink);
        }
        if (!m_client)
            return false;
    }
    if (m_registered) {
        m_client->Call(VrmOp::RegisterProcess, {}, {}, 0);
        if (m_window)
            m_client->Call(VrmOp::RegisterMainWnd, {m_window});
        for (const auto& [op, args] : m_deviceChoices)
            m_client->Call(op, args);
    }
    return true;
}

int64_t VrmSession::Call(VrmOp op, std::vector<int64_t> args, std::vector<uint8_t> blob, int64_t failValue,
                         VrmFrame* reply)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (op == VrmOp::UnregisterProcess && !m_client)
        return failValue;
    if (!Connect())
        return failValue;
    if (op == VrmOp::RegisterMainWnd)
        m_window = args.empty() ? 0 : args[0];
    if (op == VrmOp::SetMidiOut || op == VrmOp::SetMidiIn || op == VrmOp::SetMidiThru || op == VrmOp::SetTimerPeriod) {
        std::erase_if(m_deviceChoices, [op](const auto& choice) { return choice.first == op; });
        m_deviceChoices.emplace_back(op, args);
    }
    int64_t result = m_client->Call(op, args, blob, failValue, reply);
    // The service went away under the call: once more, with the service that takes its place.
    if (!m_client->IsConnected() && op != VrmOp::UnregisterProcess && Connect())
        result = m_client->Call(op, std::move(args), std::move(blob), failValue, reply);
    if (op == VrmOp::RegisterProcess)
        m_registered = result == 1;
    else if (op == VrmOp::UnregisterProcess)
        m_registered = false;
    return result;
}
