/*
 * Opens the MIDI devices through the Vrm service and plays streams on it, one at a time with at
 * most one more waiting. StartStream starts a stream at once, or puts it in m_queued and cancels
 * what plays. The service reports to OnStreamNotify, which informs the stream's window, drops the
 * stream on its done or cancelled report, and has HandleEnded start the waiting one after the
 * ended report. Between those two reports m_endAwaited is set: m_playing is empty, but the output
 * is still taken. At this level window messages and notices are only recorded.
 */
#include "framework/devices/KepMidiGateway.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "framework/devices/KepDeviceStrings.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepSoundTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/vrmulti/Vrmulti.h"

namespace {

constexpr uint16_t kFileId = 1062;
constexpr unsigned kIconExclamation = 0x30;

uint32_t KindCode(uint16_t kind)
{
    CVrxTraceScope trace(kFileId, 39);
    return kind == 1 ? 2859 : kind == 2 ? 1831 : 0;
}

} // namespace

CKepMidiGateway::CKepMidiGateway()
{
    CVrxTraceScope trace(kFileId, 1);
}

// Deletes only the streams handed over as owned; a caller's own streams are just forgotten.
CKepMidiGateway::~CKepMidiGateway()
{
    CVrxTraceScope trace(kFileId, 2);
    DeleteStreams(m_playing);
    DeleteStreams(m_queued);
}

KepWindow CKepMidiGateway::GetMainWindowHandle() const
{
    CVrxTraceScope trace(kFileId, 3);
    return m_mainWindow;
}

void CKepMidiGateway::SetMainWindowHandle(KepWindow window)
{
    CVrxTraceScope trace(kFileId, 4);
    m_mainWindow = window;
}

bool CKepMidiGateway::IsWindowHandle(KepWindow window) const
{
    CVrxTraceScope trace(kFileId, 5);
    return window != 0;
}

int64_t CKepMidiGateway::SendToWindow(KepWindow window, uint32_t message, uint64_t first, int64_t second)
{
    CVrxTraceScope trace(kFileId, 6);
    m_sent.push_back({window, message, first, second});
    return 0;
}

void CKepMidiGateway::ShowDeviceMessage(int stringId, const std::string& field, unsigned style)
{
    CVrxTraceScope trace(kFileId, 7);
    m_shown.push_back({stringId, field, style});
}

// While this is true, OnStreamNotify ignores what the service reports; at this level it is always
// false.
bool CKepMidiGateway::IsFaultReported() const
{
    CVrxTraceScope trace(kFileId, 8);
    return false;
}

const std::vector<KepGatewayMessage>& CKepMidiGateway::SentMessages() const
{
    CVrxTraceScope trace(kFileId, 40);
    return m_sent;
}

const std::vector<KepGatewayNotice>& CKepMidiGateway::ShownMessages() const
{
    CVrxTraceScope trace(kFileId, 41);
    return m_shown;
}

void CKepMidiGateway::ClearSentMessages()
{
    CVrxTraceScope trace(kFileId, 42);
    m_sent.clear();
    m_shown.clear();
}

uint16_t CKepMidiGateway::GetDefaultMasterVolume() const
{
    CVrxTraceScope trace(kFileId, 9);
    return 0x3000;
}

uint16_t CKepMidiGateway::GetDefaultReverb() const
{
    CVrxTraceScope trace(kFileId, 10);
    return 40;
}

uint8_t CKepMidiGateway::GetPreviewChannel(int which) const
{
    CVrxTraceScope trace(kFileId, 11);
    return which == 0 ? 0 : 1;
}

uint8_t CKepMidiGateway::GetPreviewVolume() const
{
    CVrxTraceScope trace(kFileId, 43);
    return 0;
}

void CKepMidiGateway::OpenMidiDevices(const char* outName, uint16_t outKind, uint32_t outValue, bool sendReset,
                                      const char* inName, uint32_t inValue, const char* thruName, uint16_t thruKind,
                                      uint32_t thruValue, uint32_t timerPeriod)
{
    CVrxTraceScope trace(kFileId, 12);
    const uint32_t product = VrxGetProductCode();
    const bool acceptSynthesizer = VrxGetProductValue(product, 10) != 0;
    const bool acceptKeyboard = VrxGetProductValue(product, 11) != 0;
    ApplyThru(true);

    // A null name and a name that matches no port both become id 0, no device.
    const uint32_t outId = outName ? KepMidiOutId(outName, acceptSynthesizer) : 0;
    // The new output may be the device that thru uses now. Thru lets go of it first, so that one
    // device is not asked for twice.
    if (outId != 0 && outId == Vrm_GetMidiThru())
        Vrm_SetMidiThru(0, 0, 0);
    if (Vrm_SetMidiOut(outId, KindCode(outKind), outValue) != 0) {
        ShowDeviceMessage(kKepStrMidiOutFailed, outName ? outName : "", kIconExclamation);
    } else if (outId != 0 && sendReset) {
        // The reset goes out only once the output is open. It is sent straight to the service,
        // with volume 0x3FFF and reverb 0 in place of a batch's own values.
        CKepMidiEvent event;
        CKepMidiBatch batch;
        batch.Add(event.SetGeneralMidi(true));
        Vrm_OutputBatch(0x3FFF, 0, batch.GetBuffer(), batch.GetBufferSize());
    }

    const uint32_t inId = inName ? KepMidiInId(inName, acceptKeyboard) : 0;
    if (Vrm_SetMidiIn(inId, inValue) != 0)
        ShowDeviceMessage(kKepStrMidiInFailed, inName ? inName : "", kIconExclamation);

    // Thru never uses the same device as the output: an equal id becomes 0. Two missing devices
    // are equal as well, which changes nothing.
    uint32_t thruId = thruName ? KepMidiOutId(thruName, acceptSynthesizer) : 0;
    if (thruId == outId)
        thruId = 0;
    // A failure counts only when a thru device was really wanted; the output and input calls above
    // report one for id 0 too.
    if (Vrm_SetMidiThru(thruId, KindCode(thruKind), thruValue) != 0 && thruId != 0)
        ShowDeviceMessage(kKepStrMidiThruFailed, thruName ? thruName : "", kIconExclamation);
    Vrm_SetTimerPeriod(timerPeriod);
}

bool CKepMidiGateway::HasMidiOut(bool report)
{
    CVrxTraceScope trace(kFileId, 13);
    const bool open = Vrm_GetMidiOut() != 0;
    if (!open && report)
        ShowDeviceMessage(kKepStrNoMidiOut, {}, kIconExclamation);
    return open;
}

std::string CKepMidiGateway::GetMidiOutName() const
{
    CVrxTraceScope trace(kFileId, 14);
    std::string name;
    KepMidiOutName(name, Vrm_GetMidiOut());
    return name;
}

bool CKepMidiGateway::IsMidiInOpen() const
{
    CVrxTraceScope trace(kFileId, 15);
    return Vrm_GetMidiIn() != 0;
}

bool CKepMidiGateway::IsQwertyInput() const
{
    CVrxTraceScope trace(kFileId, 16);
    return Vrm_GetMidiIn() == kKepQwertyInputId;
}

// The text is empty, and the result false, both when the service fails and when it has nothing to
// say. The buffer starts zeroed, so unwritten space reads as the end of the text.
bool CKepMidiGateway::GetMidiCaps(std::string& text, uint32_t device) const
{
    CVrxTraceScope trace(kFileId, 17);
    text.clear();
    std::vector<char> buffer(2048, 0);
    if (Vrm_GetMidiCaps(buffer.data(), 2048, device) != 0)
        text = buffer.data();
    return !text.empty();
}

bool CKepMidiGateway::OutputBatch(const CKepMidiBatch& batch)
{
    CVrxTraceScope trace(kFileId, 18);
    return Vrm_OutputBatch(batch.GetMasterVolume(), batch.GetReverb(), batch.GetBuffer(), batch.GetBufferSize()) == 0;
}

int CKepMidiGateway::SetThruMode(uint32_t channel, uint32_t flags, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 19);
    return Vrm_SetThruMode(channel, flags, value);
}

int CKepMidiGateway::SetThruMode(uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap)
{
    CVrxTraceScope trace(kFileId, 37);
    return Vrm_SetThruKeyMap(channel, flags, value, keyMap);
}

bool CKepMidiGateway::IsThruOwner() const
{
    CVrxTraceScope trace(kFileId, 20);
    return Vrm_IsThruOwner();
}

// The two bits are independent: both true gives 0x8800, both false gives 0.
uint32_t CKepMidiGateway::MakeThruFlags(bool first, bool second)
{
    CVrxTraceScope trace(kFileId, 21);
    return (first ? 0x8000u : 0) | (second ? 0x0800u : 0);
}

void CKepMidiGateway::GetThruSetupEvents(std::vector<uint32_t>* events) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (!events) {
        AssertFail(1);
        return;
    }
    events->clear();
    // The service marks the end of its list with 0, so 0 can't be a setup event itself.
    for (int n = 0;; ++n) {
        const uint32_t event = Vrm_GetThruSetupEvent(n);
        if (event == 0)
            break;
        events->push_back(event);
    }
}

void CKepMidiGateway::SetThruSetupEvents(const std::vector<uint32_t>* events)
{
    CVrxTraceScope trace(kFileId, 23);
    // The 0 goes first, ahead of the new events; a null or empty list sends nothing else.
    Vrm_SetThruSetupEvent(0);
    if (events)
        for (uint32_t event : *events)
            Vrm_SetThruSetupEvent(event);
}

// Channel 128 lies outside 0 to 15 and is also what KepNthChannel returns when it finds no
// channel. The result equals MakeThruFlags(true, false).
uint32_t CKepMidiGateway::GetThruSetting(uint32_t& channel, bool) const
{
    CVrxTraceScope trace(kFileId, 24);
    channel = 128;
    return 0x8000;
}

void CKepMidiGateway::ApplyThru(bool)
{
    CVrxTraceScope trace(kFileId, 25);
    Vrm_SetThruMode(128, 0, 0);
}

void CKepMidiGateway::SelectDefaultMidiOutput()
{
}

// Needs a slot with a stream; the second stream is optional and is passed as null with size 0 when
// absent. Returns the service's result, where 0 means started.
int CKepMidiGateway::StartSlot(const StreamSlot& slot)
{
    CVrxTraceScope trace(kFileId, 26);
    const CKepMidiStream& stream = *slot.stream;
    return Vrm_StartStream(GetMainWindowHandle(), stream.GetTicksPerQuarter(), stream.GetTempo(),
                           stream.GetMasterVolume(), stream.GetReverb(), stream.GetBuffer(), stream.GetBufferSize(),
                           slot.second ? slot.second->GetBuffer() : nullptr,
                           slot.second ? slot.second->GetBufferSize() : 0, slot.callerValue);
}

// Both pointers may name the same stream, which must be deleted only once. The slot is emptied in
// either case, so a second call does nothing.
void CKepMidiGateway::DeleteStreams(StreamSlot& slot)
{
    CVrxTraceScope trace(kFileId, 27);
    if (slot.owned) {
        delete slot.stream;
        if (slot.second != slot.stream)
            delete slot.second;
    }
    slot = {};
}

// True means the stream plays or waits, and an owned one now belongs to the gateway. False leaves
// ownership with the caller, even when owned was set, so the caller must still delete it.
bool CKepMidiGateway::StartStream(CKepMidiStream* stream, CKepMidiStream* second, KepWindow window, bool owned,
                                  uint32_t callerValue)
{
    CVrxTraceScope trace(kFileId, 28);
    if (!stream || stream->GetTicksPerQuarter() == 0 || stream->GetTempo() == 0) {
        AssertFail(2);
        return false;
    }
    if (!HasMidiOut(false))
        return false;
    // The stream's user value is copied into the slot, because the stopped message needs it after
    // the stream itself may be gone.
    const StreamSlot slot{stream, second, window, owned, callerValue, stream->GetUserValue()};
    // A stream whose end the service has not reported yet still holds the service: the next
    // one waits for that report, as behind a playing stream (a loop restarts from the stopped
    // report, which comes just before it).
    if (!Vrm_IsStreamActive(0) && !m_playing.stream && !m_endAwaited) {
        // The slot is filled before the service is called, so a report that arrives during the
        // start already finds its stream and window. A failed start empties it without deleting,
        // as the caller keeps the stream.
        m_playing = slot;
        if (StartSlot(m_playing) != 0) {
            m_playing = {};
            return false;
        }
        return true;
    }
    // Only one stream can wait. If A plays and B waits, a call for C returns false and leaves both
    // as they are.
    if (m_queued.stream)
        return false;
    // Queued before the cancel, so that HandleEnded finds it however soon the end is reported.
    m_queued = slot;
    // Another window of the program plays: its stream is stopped for this one, and the service
    // then tells this window, which stopped it, that the output is free.
    const bool own = m_playing.stream || m_endAwaited;
    Vrm_CancelStream(own ? GetMainWindowHandle() : 0);
    return true;
}

bool CKepMidiGateway::IsStreamActive(bool own) const
{
    CVrxTraceScope trace(kFileId, 29);
    // Window 0 is what the query for other windows' streams passes. Without this test, asking for
    // our own stream before the main window is set would give that wider answer.
    if (own && GetMainWindowHandle() == 0)
        return false;
    return Vrm_IsStreamActive(own ? GetMainWindowHandle() : 0);
}

void CKepMidiGateway::CancelStream()
{
    CVrxTraceScope trace(kFileId, 30);
    if (Vrm_IsStreamActive(0))
        Vrm_CancelStream(0);
    // A stream still waiting for the end of the one before it has not started: Stop stops it
    // too, also while the one before is still stopping, and its window hears so as from a
    // cancelled stream.
    if (m_queued.stream) {
        // Works on a copy with the queue already emptied, so a receiver that calls StartStream
        // from the message finds room. The user value and window are read before DeleteStreams
        // clears the copy.
        StreamSlot slot = m_queued;
        m_queued = {};
        const uint32_t userValue = slot.userValue;
        const KepWindow target = slot.window && IsWindowHandle(slot.window) ? slot.window : 0;
        DeleteStreams(slot);
        if (target)
            SendToWindow(target, kKepMsgStreamStopped, userValue, 1);
    }
}

// Unlike CancelStream, this leaves m_queued alone, so a waiting stream still starts when the end
// is reported.
void CKepMidiGateway::CancelPlayingStream()
{
    CVrxTraceScope trace(kFileId, 46);
    if (Vrm_IsStreamActive(0))
        Vrm_CancelStream(0);
}

// Lets a caller take back a waiting stream it owns, before deleting it for instance. Either stream
// of the pair drops the whole slot; a playing stream is not touched.
void CKepMidiGateway::ReleaseStream(const CKepMidiStream* stream)
{
    CVrxTraceScope trace(kFileId, 38);
    // A null argument would match the empty second pointer of a waiting single stream and drop it,
    // so it is turned away first.
    if (!stream || m_queued.owned)
        return;
    if (m_queued.stream == stream || m_queued.second == stream)
        m_queued = {};
}

int CKepMidiGateway::PauseStream()
{
    CVrxTraceScope trace(kFileId, 31);
    // Acts only on a stream of our main window; otherwise nothing is paused and the result is 0.
    return Vrm_IsStreamActive(GetMainWindowHandle()) ? Vrm_PauseStream() : 0;
}

void CKepMidiGateway::SetStreamTempo(uint16_t tempo)
{
    CVrxTraceScope trace(kFileId, 32);
    if (Vrm_IsStreamActive(GetMainWindowHandle()))
        Vrm_SetStreamMasterTempo(tempo);
}

void CKepMidiGateway::SetStreamVolume(uint16_t volume)
{
    CVrxTraceScope trace(kFileId, 33);
    if (Vrm_IsStreamActive(GetMainWindowHandle()))
        Vrm_SetStreamMasterVolume(volume);
}

void CKepMidiGateway::OnStreamNotify(uint32_t message, uint64_t first, int64_t second)
{
    CVrxTraceScope trace(kFileId, 34);
    if (IsFaultReported())
        return;
    // The ended report comes after done or cancelled has emptied m_playing, so it alone must get
    // through without a playing stream.
    if (!m_playing.stream && message != VRM_STREAM_ENDED)
        return;
    const KepWindow target = m_playing.window && IsWindowHandle(m_playing.window) ? m_playing.window : 0;
    switch (message) {
    case VRM_STREAM_STARTED:
        if (target)
            SendToWindow(target, kKepMsgStreamStarted, m_playing.userValue, 0);
        break;
    case VRM_STREAM_POSITION:
        if (target)
            SendToWindow(target, kKepMsgStreamPosition, first, second);
        break;
    case VRM_STREAM_EVENT:
        if (target)
            SendToWindow(target, kKepMsgStreamEvent, first, second);
        break;
    case VRM_STREAM_DONE:
    case VRM_STREAM_CANCELLED: {
        // While the window handles the stopped message, m_stopInProgress holds back HandleEnded,
        // and m_endAwaited makes a StartStream call from there queue its stream until the end is
        // reported.
        m_stopInProgress = true;
        m_endAwaited = true;
        // DeleteStreams clears the slot, so the value is saved first. The stream goes before the
        // message is sent, so the receiver sees m_playing empty. The message ends in 0 for a
        // stream that played out and 1 for a cancelled one.
        const uint32_t userValue = m_playing.userValue;
        DeleteStreams(m_playing);
        if (target)
            SendToWindow(target, kKepMsgStreamStopped, userValue, message == VRM_STREAM_DONE ? 0 : 1);
        m_stopInProgress = false;
        // An end that came in while the receiver ran its own message loop waited until now.
        if (m_endDeferred) {
            m_endDeferred = false;
            HandleEnded();
        }
        break;
    }
    case VRM_STREAM_ENDED:
        // Cleared even when the rest is deferred, so the receiver may now start a stream directly.
        // HandleEnded then finds m_playing in use and leaves it alone.
        m_endAwaited = false;
        if (m_stopInProgress)
            m_endDeferred = true;
        else
            HandleEnded();
        break;
    default:
        break;
    }
}

void CKepMidiGateway::HandleEnded()
{
    CVrxTraceScope trace(kFileId, 35);
    // The end of a stream that already gave way to the one playing now: nothing to start.
    if (m_playing.stream || !m_queued.stream)
        return;
    // The waiting stream moves over before it starts, so its reports find it in m_playing and the
    // queue is free for the next one.
    m_playing = m_queued;
    m_queued = {};
    // A caller that emptied its own stream while it waited (a dialog told the stream before
    // had stopped) has taken it back: there is nothing to start.
    if (!m_playing.stream->IsReady() || StartSlot(m_playing) != 0)
        DeleteStreams(m_playing);
}

bool CKepMidiGateway::PlayTestSound(uint16_t volume, uint16_t reverbPercent, uint8_t chordProgram, uint8_t scaleProgram)
{
    CVrxTraceScope trace(kFileId, 36);
    // Turns percent into the MIDI controller range: 0 gives 0 and 100 gives 127.
    const uint8_t reverb = uint8_t(MulDiv(127, reverbPercent, 100));
    if (!HasMidiOut(false))
        return false;
    const uint8_t chordChannel = GetPreviewChannel(0);
    const uint8_t scaleChannel = GetPreviewChannel(1);
    CKepSoundTrack track;
    track.AddChord(0, 48, 0x89089000, 2000, 25, chordChannel, 86, 1, chordProgram);
    track.AddScale(0, 60, 0xAD500000, 600, 200, scaleChannel, 108, 72, scaleProgram);
    // With the default preview channels 0 and 1 the mask is 0x0003. A volume of 0x4000 is one
    // above the largest 14-bit MIDI value, so it is lowered to 0x3FFF.
    track.InsertSetup(0x4000, uint16_t(MidiChannelBit(chordChannel) | MidiChannelBit(scaleChannel)),
                      volume == 0x4000 ? 0x3FFF : volume, 0x3FFF, reverb, true);
    auto* stream = new CKepMidiStream;
    stream->BuildFromTracks(1, &track, 600, 0x3FFF, reverbPercent, 1000, 0, KEP_NONE, true, 0);
    // Window 0 means that no window is told about this stream. The gateway deletes it after
    // playing; only when StartStream refuses it is it still ours to delete.
    if (!StartStream(stream, nullptr, 0, true, 0)) {
        delete stream;
        return false;
    }
    return true;
}

// Turns false at the done or cancelled report, before the output is free, so a StartStream call
// right after may still have to queue.
bool CKepMidiGateway::HasPlayingStream() const
{
    CVrxTraceScope trace(kFileId, 44);
    return m_playing.stream != nullptr;
}

bool CKepMidiGateway::HasQueuedStream() const
{
    CVrxTraceScope trace(kFileId, 45);
    return m_queued.stream != nullptr;
}
