/*
 * Passes recording, hook and audio monitor requests to the sound service and hands the data that
 * comes back to the window that asked. The service is given the main window, while the asking
 * window is remembered here, one per kind of request. The On... methods look up that window, check
 * that the announced amount of data fits the bytes received, and forward it; data that fails the
 * check is dropped. A record window is used up by one delivery, whereas hook and monitor windows
 * stay until they are replaced or cleared.
 */
#include "framework/devices/KepRecordGateway.h"

#include "common/VrxTraceScope.h"
#include "framework/devices/KepMixerControl.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/MulDiv.h"
#include "platform/vrmulti/Vrmulti.h"

namespace {

constexpr uint16_t kFileId = 1065;

int64_t Pointer(const void* data)
{
    CVrxTraceScope trace(kFileId, 16);
    return int64_t(reinterpret_cast<intptr_t>(data));
}

} // namespace

CKepRecordGateway::CKepRecordGateway()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepRecordGateway::~CKepRecordGateway()
{
    CVrxTraceScope trace(kFileId, 2);
}

std::unique_ptr<AudioMixer> CKepRecordGateway::OpenMixer()
{
    CVrxTraceScope trace(kFileId, 3);
    return AudioMixer::Open(0);
}

void CKepRecordGateway::GetMidiInControl(int& bend, int& modulation, bool& sustain) const
{
    CVrxTraceScope trace(kFileId, 4);
    const uint32_t state = Vrm_GetMidiInCtrl();
    // Bend sits in bits 16 to 29, modulation in bits 0 to 13 and sustain in bit 31: 0xA0000040
    // gives bend 8192, modulation 64 and sustain on.
    bend = int(state >> 16 & 0x3FFF);
    modulation = int(state & 0x3FFF);
    sustain = (state & 0x80000000u) != 0;
}

void CKepRecordGateway::SendQwertyEvent(uint32_t message)
{
    CVrxTraceScope trace(kFileId, 5);
    Vrm_SendQwertyEvent(message);
}

bool CKepRecordGateway::StartRecord(KepWindow window)
{
    CVrxTraceScope trace(kFileId, 6);
    if (window == 0) {
        AssertFail(1);
        return false;
    }
    if (Vrm_StartRecord(GetMainWindowHandle()) != 0)
        return false;
    // Stored after the service has accepted, so a refused start leaves an earlier window in place.
    m_recordWindow = window;
    return true;
}

void CKepRecordGateway::OnRecordData(uint64_t first, const void* data, size_t size)
{
    CVrxTraceScope trace(kFileId, 7);
    const KepWindow window = m_recordWindow;
    if (!window || !IsWindowHandle(window))
        return;
    // Items of two words each: what the message says must be what arrived.
    if ((first & 0x7FFFFFFF) * 8 > size || (size > 0 && !data))
        return;
    // Cleared before sending, so that a new recording started while the window handles the message
    // keeps its own window.
    m_recordWindow = 0;
    SendToWindow(window, kKepMsgRecordData, first, Pointer(data));
}

// Builds the mask by walking the list until a byte matches no case, so the list needs such a byte
// at its end: 0x90, 0x80, 0 gives 0xC0000000. Statuses are listed without a channel, since 0x91
// would end the list. A null list gives 0.
uint32_t CKepRecordGateway::HookMask(const uint8_t* statusList)
{
    CVrxTraceScope trace(kFileId, 8);
    uint32_t mask = 0;
    for (const uint8_t* p = statusList; p; ++p) {
        switch (*p) {
        case 0x80:
            mask |= 0x80000000u;
            break;
        case 0x90:
            mask |= 0x40000000u;
            break;
        case 0xA0:
            mask |= 0x20000000u;
            break;
        case 0xB0:
            mask |= 0x10000000u;
            break;
        case 0xC0:
            mask |= 0x08000000u;
            break;
        case 0xD0:
            mask |= 0x04000000u;
            break;
        case 0xE0:
            mask |= 0x02000000u;
            break;
        case 0xFA:
        case 0xFB:
        case 0xFC:
            mask |= 0x00800000u;
            break;
        default:
            return mask;
        }
    }
    return mask;
}

bool CKepRecordGateway::SetMidiHook(KepWindow window, const uint8_t* statusList)
{
    CVrxTraceScope trace(kFileId, 9);
    // Window 0 removes the hook, and this reports success whatever the service answers.
    if (window == 0) {
        Vrm_SetMidiHook(0, 0);
        m_hookWindow = 0;
        return true;
    }
    if (!statusList) {
        AssertFail(2);
        return false;
    }
    if (Vrm_SetMidiHook(GetMainWindowHandle(), HookMask(statusList)) == 0) {
        m_hookWindow = window;
        return true;
    }
    // After a refusal the previous window is forgotten too, so it gets no more hook data.
    m_hookWindow = 0;
    return false;
}

void CKepRecordGateway::OnMidiHookData(uint64_t first, const void* data, size_t size)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!m_hookWindow || IsFaultReported())
        return;
    // 128 key-state words, or none when the data did not come.
    if (data && size < 256)
        return;
    // Null data is forwarded as 0, so the receiving window has to check the pointer before reading
    // key states.
    SendToWindow(m_hookWindow, kKepMsgMidiHook, first, Pointer(data));
}

int CKepRecordGateway::StartAudioMonitor(KepWindow window, int monitorLine, int levelPercent, uint32_t a, uint32_t b,
                                         uint32_t c)
{
    CVrxTraceScope trace(kFileId, 11);
    // Scales percent to the mixer's 16-bit range: 0 gives 0 and 100 gives 65535. The percent has
    // to stay within 0 to 100 to fit.
    const int32_t level = int32_t(uint16_t(MulDiv(65535, levelPercent, 100)));
    if (window == 0) {
        AssertFail(3);
        return 2;
    }
    // The monitor renders the output through the software synthesizer, so a machine without a
    // mixer can still render; a mixer that is there is set up as asked. Without a line (the
    // synthesizer's own levels are read) the recording mixer is left as the user set it.
    if (auto mixer = monitorLine != KEP_NONE ? OpenMixer() : nullptr) {
        CKepMixerControl mute, volume;
        // Unmuting and setting the level of the recording line are optional steps: a mixer without
        // these controls does not stop the monitor.
        if (mute.Open(mixer.get(), kMixerDestWaveIn, CKepMixerControl::kDestinationItself, kMixerCtlMute)) {
            mute.SetValue(0, -1);
            mute.Write();
        }
        if (volume.Open(mixer.get(), kMixerDestWaveIn, CKepMixerControl::kDestinationItself, kMixerCtlVolume)) {
            volume.SetValue(level, -1);
            volume.Write();
        }
        // From here on a failure ends the call with 2, before the monitor window changes or the
        // service is started.
        if (monitorLine >= 0) {
            CKepMixerControl selector, source;
            std::vector<std::string> names;
            if (!selector.Open(mixer.get(), kMixerDestWaveIn, CKepMixerControl::kDestinationItself, kMixerCtlMux))
                return 2;
            selector.GetItemNames(names);
            if (size_t(monitorLine) >= names.size())
                return 2;
            selector.SelectItem(monitorLine);
            // The chosen item's name is also used to find the source line whose volume is set, so
            // the two names must be equal.
            if (!selector.Write() || !source.OpenByName(mixer.get(), kMixerDestWaveIn, names[size_t(monitorLine)],
                                                        kMixerCtlVolume))
                return 2;
            source.SetValue(level, -1);
            if (!source.Write())
                return 2;
        }
    }
    // Set before the service starts, because data arriving while no window is stored is dropped.
    m_monitorWindow = window;
    return Vrm_StartAudioMonitor(GetMainWindowHandle(), a, b, c) != 0 ? 1 : 0;
}

void CKepRecordGateway::StopAudioMonitor(bool forget)
{
    CVrxTraceScope trace(kFileId, 12);
    // Forgetting the window first drops blocks that still arrive during or after the stop; without
    // it they are still delivered.
    if (forget)
        m_monitorWindow = 0;
    Vrm_StopAudioMonitor();
}

void CKepRecordGateway::OnAudioMonitorData(uint64_t first, const void* data, size_t size)
{
    CVrxTraceScope trace(kFileId, 13);
    if (!m_monitorWindow)
        return;
    // Frames of 16-bit stereo.
    if (first * 4 > size || (size > 0 && !data))
        return;
    SendToWindow(m_monitorWindow, kKepMsgAudioData, first, Pointer(data));
}

void CKepRecordGateway::OnAudioLevels(uint64_t first, int64_t second)
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_monitorWindow)
        SendToWindow(m_monitorWindow, kKepMsgAudioLevels, first, second);
}

void CKepRecordGateway::ReplyToWindow(KepWindow window)
{
    CVrxTraceScope trace(kFileId, 15);
    if (window && IsWindowHandle(window))
        SendToWindow(window, kKepMsgWindowRequest, 0, 0);
}
