/*
 * Answers each client's request by first trying the operations on state the instances share and
 * then passing the rest to the devices. The shared tables are read and changed under m_lock, while
 * calls into the devices and the send callback run without it. This order matters because the
 * devices report back through Post, which takes the same non-recursive lock. Events go out as
 * separate frames, so one request can produce a reply for its sender and messages for other
 * clients.
 */
#include "platform/vrmulti/VrmEngine.h"

#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmOps.h"

#include <algorithm>
#include <cstring>

namespace {

// Exclusive limit in bytes: a folder of 259 bytes is stored, one of 260 is not.
constexpr size_t kFolderChars = 260;

// Copies a byte range into 32-bit words in the machine's own byte order. The caller must make sure
// that offset plus bytes lies within the blob and that bytes is a multiple of 4: with 6 bytes the
// vector would hold one word while the copy wrote six bytes.
std::vector<uint32_t> Words(const std::vector<uint8_t>& blob, size_t offset, size_t bytes)
{
    std::vector<uint32_t> words(bytes / 4);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!words.empty())
        std::memcpy(words.data(), blob.data() + offset, bytes);
    return words;
}

} // namespace

// The device callback captures this and ends in Post. m_devices is the last member declared, so
// the lock, the client table and m_send already exist when the devices are built and may first
// call back.
VrmEngine::VrmEngine(const VrmConfig& config, Send send)
    : m_config(config), m_send(std::move(send)),
      m_devices(std::make_unique<VrmDevices>(
          config, [this](int client, uint64_t window, uint32_t message, uint64_t first, int64_t second,
                         std::vector<uint8_t> data) { Post(client, window, message, first, second, std::move(data)); }))
{
}

VrmEngine::~VrmEngine()
{
    // The devices go first, while the lock, the client table and m_send that their callback uses
    // are still alive.
    m_devices.reset();
}

VrmDevices& VrmEngine::Devices()
{
    return *m_devices;
}

void VrmEngine::Connected(int client)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The lookup itself creates a default entry. From here on Post can reach the client, although
    // it counts as an instance only after RegisterProcess.
    m_clients[client];
}

void VrmEngine::Disconnected(int client)
{
    // Done before taking the lock, because a message the devices post while dropping the client
    // would wait in Post for a lock this thread already holds.
    m_devices->ClientGone(client);
    std::lock_guard<std::mutex> guard(m_lock);
    // The entry must be gone before the session check below, or the leaving instance would still
    // count as registered. Its activities are released as well, so that others can engage them
    // again.
    m_clients.erase(client);
    for (auto it = m_activities.begin(); it != m_activities.end();)
        it = it->second == client ? m_activities.erase(it) : std::next(it);
    ForgetSessionWhenNoneLeft();
}

// Only the song counter starts over; the folder history and the visibility flags stay.
void VrmEngine::ForgetSessionWhenNoneLeft()
{
    // The new-song number counts the songs of the instances running together: once the last
    // has ended, the next program to start begins again at "Untitled", even while this
    // service still waits to see whether another comes.
    if (RegisteredInOrder().empty())
        m_newDocCount = 0;
}

// Sends one event to one client, with the window and two values as arguments and the data as the
// blob. A client no longer in the table is skipped silently. The caller must not hold m_lock.
void VrmEngine::Post(int client, uint64_t window, uint32_t message, uint64_t first, int64_t second,
                     std::vector<uint8_t> data)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_clients.find(client);
        if (it == m_clients.end())
            return;
        // Zero stands for the client's registered main window, which is itself still 0 before
        // RegisterMainWnd.
        if (window == 0)
            window = it->second.window;
    }
    VrmFrame event;
    event.kind = VrmFrame::Event;
    event.op = message;
    event.args = {int64_t(window), int64_t(first), second};
    event.blob = std::move(data);
    // The lock is already released here, so a slow send does not hold up other requests.
    m_send(client, event);
}

// Lists the registered clients by the order number they got on registering, not by client number:
// client 7 with order 1 comes before client 3 with order 2. The caller holds m_lock.
std::vector<int> VrmEngine::RegisteredInOrder() const
{
    std::vector<std::pair<uint64_t, int>> order;
    for (const auto& [client, instance] : m_clients)
        if (instance.registered)
            order.emplace_back(instance.order, client);
    std::sort(order.begin(), order.end());
    std::vector<int> clients;
    for (const auto& entry : order)
        clients.push_back(entry.second);
    return clients;
}

void VrmEngine::Handle(int client, const VrmFrame& request, VrmFrame& reply)
{
    reply = {};
    reply.kind = VrmFrame::Reply;
    reply.op = request.op;
    reply.seq = request.seq;
    // The result goes first; a handler may append values after it.
    reply.args.assign(1, 0);
    bool handled = false;
    int64_t result = HandleInstances(client, request, reply, handled);
    if (!handled)
        result = HandleDevices(client, request, reply);
    // Written by index at the end, because the handlers may have appended values behind slot 0 in
    // the meantime.
    reply.args[0] = result;
}

// Handles the operations that need no device, all under one lock, so that each request sees and
// changes the shared state as a whole. Clearing handled tells Handle to try the devices instead.
int64_t VrmEngine::HandleInstances(int client, const VrmFrame& request, VrmFrame& reply, bool& handled)
{
    struct Broadcast {
        int client;
        uint64_t window;
        uint32_t message;
        uint64_t value;
    };
    // Messages are collected here and posted after the lock is released, since Post locks m_lock
    // again.
    std::vector<Broadcast> posts;
    int64_t result = 0;
    handled = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // References into a std::map survive insertions, so self stays valid through the whole
        // switch.
        Instance& self = m_clients[client];
        switch (VrmOp(request.op)) {
        case VrmOp::RegisterProcess:
            // Registering again succeeds without using a second place or changing the order. The
            // limit is at least 1 even if configured lower. With a limit of 2 and two others
            // registered, a third client gets 0 and stays connected but unregistered.
            if (!self.registered) {
                if (int(RegisteredInOrder().size()) >= std::max(1, m_config.instanceLimit))
                    break;
                self.registered = true;
                self.order = m_nextOrder++;
            }
            result = 1;
            break;
        case VrmOp::UnregisterProcess:
            // The client stays connected and keeps its window and engaged activities; those
            // activities end with a release or the disconnection. Registering again later puts it
            // last in the order.
            self.registered = false;
            ForgetSessionWhenNoneLeft();
            break;
        case VrmOp::RegisterMainWnd:
            self.window = uint64_t(request.Arg(0));
            break;
        case VrmOp::GetProcessCount:
            result = int64_t(RegisteredInOrder().size());
            break;
        case VrmOp::GetMainWndList: {
            const size_t capacity = size_t(std::clamp<int64_t>(request.Arg(0), 0, 64));
            // The asking instance's own window first, then the others in the order they came.
            std::vector<int> order = RegisteredInOrder();
            // The partition is stable so the others keep their order. With clients 3, 5 and 8
            // registered, client 5 asking for two windows gets its own and that of 3. An asker
            // that is not registered does not appear in the list.
            std::stable_partition(order.begin(), order.end(), [client](int other) { return other == client; });
            for (int other : order) {
                // Slot 0 is reserved for the result, so the number of windows is one less than the
                // size.
                if (reply.args.size() - 1 >= capacity)
                    break;
                reply.args.push_back(int64_t(m_clients[other].window));
            }
            result = int64_t(reply.args.size() - 1);
            break;
        }
        case VrmOp::ArrangeMainWnds: {
            // Each instance places its own window: it hears its place in the arrangement.
            const auto order = RegisteredInOrder();
            // The value packs the zero-based place in bits 0 to 15, the number of instances in
            // bits 16 to 31, and the two request flags in bits 32 and 33. The second of three
            // instances, with only the first flag set, receives 0x100030001.
            for (size_t i = 0; i < order.size(); ++i)
                posts.push_back({order[i], m_clients[order[i]].window, 0x14FE,
                                 uint64_t(i) | uint64_t(order.size()) << 16 | uint64_t(request.Arg(0) ? 1 : 0) << 32 |
                                     uint64_t(request.Arg(1) ? 1 : 0) << 33});
            break;
        }
        case VrmOp::BroadcastMessage:
            for (int other : RegisteredInOrder())
                if (other != client)
                    posts.push_back({other, m_clients[other].window, uint32_t(request.Arg(0)), uint64_t(request.Arg(1))});
            break;
        case VrmOp::SetMutexEngaged: {
            const uint32_t id = uint32_t(request.Arg(0));
            auto it = m_activities.find(id);
            // Engaging fails with 0 only while another client holds the activity; the holder may
            // engage it again. Releasing reports 1 in every case but leaves another client's hold
            // untouched.
            if (request.Arg(1)) {
                if (it != m_activities.end() && it->second != client)
                    break;
                m_activities[id] = client;
                result = 1;
            } else {
                if (it != m_activities.end() && it->second == client)
                    m_activities.erase(it);
                result = 1;
            }
            break;
        }
        case VrmOp::IsMutexEngaged:
            result = m_activities.count(uint32_t(request.Arg(0))) ? 1 : 0;
            break;
        case VrmOp::ReportNetworkState:
            self.networkState = request.Arg(0);
            break;
        case VrmOp::HandleOtherNetworkLogin:
            // Looks for the first other registered instance, in order of registration, whose
            // network state is not zero. The result is 1 if there is one, whether or not it is
            // also told to show itself.
            for (int other : RegisteredInOrder()) {
                if (other == client || m_clients[other].networkState == 0)
                    continue;
                result = 1;
                // Switching: the logged-in instance brings its network view forward.
                if (request.Arg(0) == 1)
                    posts.push_back({other, m_clients[other].window, VRM_SHOW_NETWORK, 0});
                break;
            }
            break;
        case VrmOp::GetNewDocCount:
            // A 32-bit running number: whatever a peer adds, it wraps and never overflows.
            m_newDocCount = int32_t(uint32_t(m_newDocCount) + uint32_t(request.Arg(0)));
            result = m_newDocCount;
            break;
        case VrmOp::ClearFolderMRU:
            m_folders.clear();
            break;
        case VrmOp::SetFolderMRU:
            // A folder that is too long or contains a zero byte is ignored and the earlier entry
            // stays. The reply is 0 either way. An empty folder is stored, but GetFolderMRU then
            // answers as if there were none.
            if (request.blob.size() < kFolderChars && std::find(request.blob.begin(), request.blob.end(), 0) == request.blob.end())
                m_folders[uint32_t(request.Arg(0))] = std::string(request.blob.begin(), request.blob.end());
            break;
        case VrmOp::GetFolderMRU: {
            auto it = m_folders.find(uint32_t(request.Arg(0)));
            if (it != m_folders.end() && !it->second.empty()) {
                reply.blob.assign(it->second.begin(), it->second.end());
                result = 1;
            }
            break;
        }
        case VrmOp::SetSoundVisible:
            m_soundVisible = request.Arg(0) != 0;
            result = m_soundVisible;
            break;
        case VrmOp::IsSoundVisible:
            result = m_soundVisible;
            break;
        case VrmOp::SetHelperVisible:
            m_helperVisible = request.Arg(0) != 0;
            result = m_helperVisible;
            break;
        case VrmOp::IsHelperVisible:
            result = m_helperVisible;
            break;
        case VrmOp::RequestHelpTopic:
            // Help opens in the program's own help window; the service has none.
            break;
        default:
            handled = false;
            break;
        }
    }
    for (const Broadcast& post : posts)
        Post(post.client, post.window, post.message, post.value, 0, {});
    return result;
}

// Turns the request's arguments into device calls. An operation unknown here as well gives -1.
int64_t VrmEngine::HandleDevices(int client, const VrmFrame& request, VrmFrame& reply)
{
    VrmDevices& devices = *m_devices;
    uint64_t window = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The window is copied so that the lock can be released before any device call, which may
        // lead back into Post.
        window = m_clients[client].window;
    }
    const auto arg = [&](size_t i) { return request.Arg(i); };
    switch (VrmOp(request.op)) {
    case VrmOp::GetMidiOut:
        return devices.GetMidiOut();
    case VrmOp::GetMidiIn:
        return devices.GetMidiIn();
    case VrmOp::GetMidiThru:
        return devices.GetMidiThru();
    case VrmOp::SetMidiOut:
        return devices.SetMidiOut(uint32_t(arg(0)), uint32_t(arg(1)), uint32_t(arg(2)));
    case VrmOp::SetMidiIn:
        return devices.SetMidiIn(uint32_t(arg(0)), uint32_t(arg(1)));
    case VrmOp::SetMidiThru:
        return devices.SetMidiThru(uint32_t(arg(0)), uint32_t(arg(1)), uint32_t(arg(2)));
    case VrmOp::SetTimerPeriod:
        devices.SetTimerPeriod(uint32_t(arg(0)));
        return 0;
    case VrmOp::GetMidiInCtrl:
        return devices.GetMidiInCtrl();
    case VrmOp::GetMidiCaps: {
        const std::string text = devices.GetMidiCaps(uint32_t(arg(0)));
        reply.blob.assign(text.begin(), text.end());
        return text.empty() ? 0 : 1;
    }
    case VrmOp::OutputBatch:
        // Words needs whole 32-bit records, so a blob with a partial one is refused with 1 before
        // the devices see it.
        if (request.blob.size() % 4 != 0)
            return 1;
        return devices.OutputBatch(uint16_t(arg(0)), uint16_t(arg(1)), Words(request.blob, 0, request.blob.size()));
    case VrmOp::SendQwertyEvent:
        devices.Qwerty(uint32_t(arg(0)));
        return 0;
    case VrmOp::SetThruMode:
        return devices.SetThruMode(client, uint32_t(arg(0)), uint32_t(arg(1)), uint32_t(arg(2)));
    case VrmOp::SetThruKeyMap:
        // Only a pointer goes to the devices, without a length, so the exact size has to be
        // checked here.
        if (request.blob.size() != VrmDevices::kKeyMapSize)
            return 1;
        return devices.SetThruMode(client, uint32_t(arg(0)), uint32_t(arg(1)), uint32_t(arg(2)), request.blob.data());
    case VrmOp::IsThruOwner:
        return devices.IsThruOwner(client) ? 1 : 0;
    case VrmOp::GetThruSetupEvent:
        return devices.GetThruSetupEvent(uint32_t(arg(0)));
    case VrmOp::SetThruSetupEvent:
        devices.SetThruSetupEvent(uint32_t(arg(0)));
        return 0;
    case VrmOp::SetMidiHook:
        // The argument serves only as a switch: the window passed on is the registered one, not a
        // value the client chose. The stream queries and cancellation below do the same.
        return devices.SetMidiHook(client, uint64_t(arg(0)) ? window : 0, uint32_t(arg(1)));
    case VrmOp::StartStream: {
        // Arguments: ticks per quarter, tempo, volume, reverb, first size, second size, caller value;
        // the blob holds both record blocks, which must fill it exactly.
        const int64_t firstSize = arg(4), secondSize = arg(5);
        // Both sizes are known to be non-negative when they are added, and two such 64-bit values
        // cannot wrap as unsigned. Sizes 8 and 4 need a blob of exactly 12 bytes: the first block
        // becomes two words and the second one word, read from offset 8.
        if (request.args.size() < 7 || firstSize < 0 || secondSize < 0 || firstSize % 4 || secondSize % 4 ||
            uint64_t(firstSize) + uint64_t(secondSize) != request.blob.size())
            return 1;
        VrmStreamJob job;
        job.ticksPerQuarter = int32_t(arg(0));
        job.tempo = uint16_t(arg(1));
        job.masterVolume = uint16_t(arg(2));
        job.reverb = uint16_t(arg(3));
        job.first = Words(request.blob, 0, size_t(firstSize));
        job.second = Words(request.blob, size_t(firstSize), size_t(secondSize));
        job.callerValue = uint32_t(arg(6));
        return devices.StartStream(client, window, std::move(job));
    }
    case VrmOp::IsStreamActive:
        return devices.IsStreamActive(arg(0) ? window : 0) ? 1 : 0;
    case VrmOp::CancelStream:
        devices.CancelStream(client, arg(0) ? window : 0);
        return 0;
    case VrmOp::PauseStream:
        return devices.PauseStream();
    case VrmOp::SetStreamMasterTempo:
        devices.SetStreamMasterTempo(uint16_t(arg(0)));
        return 0;
    case VrmOp::SetStreamMasterVolume:
        devices.SetStreamMasterVolume(uint16_t(arg(0)));
        return 0;
    case VrmOp::StartRecord:
        return devices.StartRecord(client, window);
    case VrmOp::StartAudioMonitor:
        return devices.StartAudioMonitor(client, window, uint32_t(arg(0)), uint32_t(arg(1)), uint32_t(arg(2)));
    case VrmOp::StopAudioMonitor:
        devices.StopAudioMonitor();
        return 0;
    default:
        return -1;
    }
}
