/*
 * Offers plain functions in front of one shared VrmSession: arguments are packed into 64-bit
 * integers and, where needed, a byte blob, sent with an op, and the answer is narrowed to the
 * caller's type. The session is created on first use from the stored set-up and message sink.
 * g_lock guards these globals but is released before a call goes out, so a slow call does not
 * block the others. Help requests take another path and go straight to the registered viewer.
 */
#include "platform/vrmulti/Vrmulti.h"

#include "platform/vrmulti/VrmOps.h"
#include "platform/vrmulti/VrmSession.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Not recursive: code that holds it must not call Vrm_Session or another function here that takes
// it.
std::mutex g_lock;
VrmConfig g_config;
// Null stands for the default queue. The sink is not owned and must stay alive while it is set.
VrmMessageSink* g_sink = nullptr;
std::unique_ptr<VrmSession> g_session;
VrmHelpViewer* g_helpViewer = nullptr;

// Shortcut for calls that send no blob and need only the number back. Callers name a fail value
// where -1 would be misread, such as 0 for a count or a yes-or-no question.
int64_t Call(VrmOp op, std::vector<int64_t> args = {}, int64_t failValue = -1)
{
    return Vrm_Session().Call(op, std::move(args), {}, failValue);
}

std::vector<uint8_t> Bytes(const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data or a zero size gives an empty blob, so callers can pass optional buffers straight
    // through.
    return data && size ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

// Window handles travel as "own" (non-zero) or "any" (0); the service knows each instance's window.
int64_t Own(VrmWindow window)
{
    return window != 0 ? 1 : 0;
}

} // namespace

void Vrm_Configure(const VrmConfig& config)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The same set-up keeps the session, and with it a service started early.
    if (g_session && config == g_config)
        return;
    g_config = config;
    // The next Vrm_Session call builds a session from the new set-up. References handed out
    // earlier end here, so no other call may be running when the set-up changes.
    g_session.reset();
}

void Vrm_StartServiceEarly()
{
    Vrm_Session().StartService();
}

void Vrm_SetMessageSink(VrmMessageSink* sink)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = sink;
    // A live session switches at once; otherwise the stored sink is picked up when the session is
    // created.
    if (g_session)
        g_session->SetSink(sink ? sink : &Vrm_DefaultMessageQueue());
}

VrmMessageQueue& Vrm_DefaultMessageQueue()
{
    // Built on first use and kept until the program ends. It takes no lock of this file, so it can
    // be called with g_lock held.
    static VrmMessageQueue queue;
    return queue;
}

VrmSession& Vrm_Session()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Checked under the lock, so that two threads making their first call get the same session.
    if (!g_session)
        g_session = std::make_unique<VrmSession>(g_config, g_sink ? g_sink : &Vrm_DefaultMessageQueue());
    return *g_session;
}

int Vrm_RegisterAppProcess()
{
    return int(Call(VrmOp::RegisterProcess, {}, 0));
}

void Vrm_UnregisterAppProcess()
{
    Call(VrmOp::UnregisterProcess);
    // Closing comes last, as the unregister call still needs the session.
    Vrm_Session().Close();
}

void Vrm_RegisterAppMainWnd(VrmWindow window)
{
    Call(VrmOp::RegisterMainWnd, {int64_t(window)});
}

int Vrm_GetProcessCount()
{
    return int(Call(VrmOp::GetProcessCount, {}, 0));
}

int Vrm_GetMainWndList(VrmWindow* windows, int capacity)
{
    if (!windows || capacity <= 0)
        return 0;
    VrmFrame reply;
    const int64_t count = Vrm_Session().Call(VrmOp::GetMainWndList, {capacity}, {}, 0, &reply);
    // The first reply value is not a window, hence the minus one: a count of 20, room for 32 and
    // 16 reply values give 15. The size is made signed first, so an empty reply yields -1 and not
    // a huge number.
    const int n = int(std::min<int64_t>({count, capacity, int64_t(reply.args.size()) - 1}));
    for (int i = 0; i < n; ++i)
        windows[i] = VrmWindow(reply.args[size_t(i) + 1]);
    // Turns the -1 of an empty reply into 0.
    return std::max(n, 0);
}

void Vrm_ArrangeMainWnds(bool tile, bool horizontal)
{
    Call(VrmOp::ArrangeMainWnds, {tile, horizontal});
}

void Vrm_BroadcastMessage(uint32_t message, uint32_t value)
{
    Call(VrmOp::BroadcastMessage, {message, value});
}

int Vrm_SetMutexEngaged(uint32_t activity, bool engaged)
{
    return int(Call(VrmOp::SetMutexEngaged, {activity, engaged}, 0));
}

bool Vrm_IsMutexEngaged(uint32_t activity)
{
    return Call(VrmOp::IsMutexEngaged, {activity}, 0) != 0;
}

int Vrm_HandleOtherNetworkLogin(int value)
{
    return int(Call(VrmOp::HandleOtherNetworkLogin, {value}, 0));
}

void Vrm_SetNetworkState(int state)
{
    Call(VrmOp::ReportNetworkState, {state});
}

int Vrm_GetNewDocCount(int value)
{
    return int(Call(VrmOp::GetNewDocCount, {value}, 0));
}

void Vrm_ClearFolderMRU()
{
    Call(VrmOp::ClearFolderMRU);
}

void Vrm_SetFolderMRU(uint32_t item, const char* path)
{
    // The path travels without its closing zero, and a null path goes out as an empty blob.
    Vrm_Session().Call(VrmOp::SetFolderMRU, {item}, Bytes(path, path ? uint32_t(std::strlen(path)) : 0));
}

int Vrm_GetFolderMRU(uint32_t item, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Emptied before the call, so the caller has a valid empty string even when 0 is returned.
    buffer[0] = 0;
    VrmFrame reply;
    if (Vrm_Session().Call(VrmOp::GetFolderMRU, {item}, {}, 0, &reply) == 0)
        return 0;
    // One byte is held back for the closing zero: a 10-byte path in a buffer of 4 is cut to 3
    // bytes.
    const size_t n = std::min(reply.blob.size(), size_t(size) - 1);
    std::memcpy(buffer, reply.blob.data(), n);
    buffer[n] = 0;
    return 1;
}

void Vrm_SetHelpViewer(VrmHelpViewer* viewer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_helpViewer = viewer;
}

int Vrm_RequestHelpTopic(const char* helpFile, const char* windowName, uint32_t command, uint64_t data,
                         VrmWindow mainWindow, uint32_t item)
{
    VrmHelpViewer* viewer = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The pointer is copied out so that ShowHelp runs without the lock and may itself call
        // functions that take it. The viewer must stay alive until it returns.
        viewer = g_helpViewer;
    }
    if (viewer == nullptr || helpFile == nullptr || *helpFile == 0)
        return 0;
    return viewer->ShowHelp(helpFile, windowName != nullptr ? windowName : "", command, data, mainWindow, item) ? 1 : 0;
}

bool Vrm_SetSoundVisible(bool visible)
{
    return Call(VrmOp::SetSoundVisible, {visible}, 0) != 0;
}

bool Vrm_IsSoundVisible()
{
    return Call(VrmOp::IsSoundVisible, {}, 0) != 0;
}

bool Vrm_SetHelperVisible(bool visible)
{
    return Call(VrmOp::SetHelperVisible, {visible}, 0) != 0;
}

bool Vrm_IsHelperVisible()
{
    return Call(VrmOp::IsHelperVisible, {}, 0) != 0;
}

uint32_t Vrm_GetMidiOut()
{
    return uint32_t(Call(VrmOp::GetMidiOut, {}, 0));
}

uint32_t Vrm_GetMidiIn()
{
    return uint32_t(Call(VrmOp::GetMidiIn, {}, 0));
}

uint32_t Vrm_GetMidiThru()
{
    return uint32_t(Call(VrmOp::GetMidiThru, {}, 0));
}

int Vrm_SetMidiOut(uint32_t device, uint32_t kind, uint32_t value)
{
    // The device setters keep the default fail value of -1, while the getters above fall back to
    // 0.
    return int(Call(VrmOp::SetMidiOut, {device, kind, value}));
}

int Vrm_SetMidiIn(uint32_t device, uint32_t value)
{
    return int(Call(VrmOp::SetMidiIn, {device, value}));
}

int Vrm_SetMidiThru(uint32_t device, uint32_t kind, uint32_t value)
{
    return int(Call(VrmOp::SetMidiThru, {device, kind, value}));
}

void Vrm_SetTimerPeriod(uint32_t period)
{
    Call(VrmOp::SetTimerPeriod, {period});
}

uint32_t Vrm_GetMidiInCtrl()
{
    // No service: bend centred, nothing else.
    return uint32_t(Call(VrmOp::GetMidiInCtrl, {}, 0x20000000));
}

int Vrm_GetMidiCaps(char* buffer, int size, uint32_t device)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    VrmFrame reply;
    if (Vrm_Session().Call(VrmOp::GetMidiCaps, {device}, {}, 0, &reply) == 0)
        return 0;
    // Cut to fit in the same way as in Vrm_GetFolderMRU, with room for the closing zero.
    const size_t n = std::min(reply.blob.size(), size_t(size) - 1);
    std::memcpy(buffer, reply.blob.data(), n);
    buffer[n] = 0;
    return 1;
}

int Vrm_OutputBatch(uint16_t masterVolume, uint16_t reverb, const uint32_t* records, uint32_t bytes)
{
    // The size counts bytes, not records or words.
    return int(Vrm_Session().Call(VrmOp::OutputBatch, {masterVolume, reverb}, Bytes(records, bytes)));
}

void Vrm_SendQwertyEvent(uint32_t message)
{
    Call(VrmOp::SendQwertyEvent, {message});
}

int Vrm_SetThruMode(uint32_t channel, uint32_t flags, uint32_t value)
{
    return int(Call(VrmOp::SetThruMode, {channel, flags, value}));
}

int Vrm_SetThruKeyMap(uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap)
{
    if (keyMap == nullptr)
        return Vrm_SetThruMode(channel, flags, value);
    // Exactly 128 bytes are read, so a shorter map must not be passed; without a map the call
    // becomes a plain mode change.
    return int(Vrm_Session().Call(VrmOp::SetThruKeyMap, {channel, flags, value}, Bytes(keyMap, 128)));
}

bool Vrm_IsThruOwner()
{
    return Call(VrmOp::IsThruOwner, {}, 0) != 0;
}

uint32_t Vrm_GetThruSetupEvent(int index)
{
    // A negative index is answered here with 0 and never reaches the service.
    return index < 0 ? 0 : uint32_t(Call(VrmOp::GetThruSetupEvent, {index}, 0));
}

void Vrm_SetThruSetupEvent(uint32_t event)
{
    Call(VrmOp::SetThruSetupEvent, {event});
}

int Vrm_SetMidiHook(VrmWindow window, uint32_t statusMask)
{
    return int(Call(VrmOp::SetMidiHook, {Own(window), statusMask}));
}

int Vrm_StartStream(VrmWindow window, int32_t ticksPerQuarter, uint16_t tempo, uint16_t masterVolume, uint16_t reverb,
                    const uint32_t* records, uint32_t bytes, const uint32_t* second, uint32_t secondBytes,
                    uint32_t callerValue)
{
    // The sizes are sent beside the blob, so a null list must also count as zero bytes, or the
    // sizes would claim data that is not in it.
    if (!records)
        bytes = 0;
    if (!second)
        secondBytes = 0;
    std::vector<uint8_t> blob = Bytes(records, bytes);
    const std::vector<uint8_t> loop = Bytes(second, secondBytes);
    // Both lists share one blob, first list first, and the two sizes tell where to split it: with
    // 16 and 8 bytes the second begins at offset 16.
    blob.insert(blob.end(), loop.begin(), loop.end());
    (void)window;
    return int(Vrm_Session().Call(
        VrmOp::StartStream, {ticksPerQuarter, tempo, masterVolume, reverb, bytes, secondBytes, callerValue}, std::move(blob)));
}

bool Vrm_IsStreamActive(VrmWindow window)
{
    // Window 0 asks about any stream, another value about this instance's own; the handle itself
    // is not sent.
    return Call(VrmOp::IsStreamActive, {Own(window)}, 0) != 0;
}

void Vrm_CancelStream(VrmWindow window)
{
    Call(VrmOp::CancelStream, {Own(window)});
}

int Vrm_PauseStream()
{
    return int(Call(VrmOp::PauseStream, {}, 0));
}

void Vrm_SetStreamMasterTempo(uint16_t tempo)
{
    Call(VrmOp::SetStreamMasterTempo, {tempo});
}

void Vrm_SetStreamMasterVolume(uint16_t volume)
{
    Call(VrmOp::SetStreamMasterVolume, {volume});
}

int Vrm_StartRecord(VrmWindow)
{
    // The window is not passed on, and a failed call gives -1.
    return int(Call(VrmOp::StartRecord));
}

int Vrm_StartAudioMonitor(VrmWindow, uint32_t a, uint32_t b, uint32_t c)
{
    return int(Call(VrmOp::StartAudioMonitor, {a, b, c}));
}

void Vrm_StopAudioMonitor()
{
    Call(VrmOp::StopAudioMonitor);
}
