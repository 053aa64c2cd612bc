#pragma once
#include "framework/devices/KepMidiGateway.h"

#include <cstddef>
#include <memory>

class AudioMixer;

inline constexpr uint32_t kKepMsgAudioLevels = 0x140E;
inline constexpr uint32_t kKepMsgAudioData = 0x140F;
inline constexpr uint32_t kKepMsgMidiHook = 0x1410;
inline constexpr uint32_t kKepMsgRecordData = 0x1411;
inline constexpr uint32_t kKepMsgWindowRequest = 0x1412;

// The application object's members for recording, live MIDI input, the computer keyboard and
// the audio monitor that renders the MIDI output's audio. Data that arrives with a message is
// handed to the window as a pointer for the time of the call, after its size was checked.
class CKepRecordGateway : public CKepMidiGateway {
public:
    CKepRecordGateway();
    ~CKepRecordGateway() override;

    // The system mixer the audio monitor sets up; tests hand in their own.
    virtual std::unique_ptr<AudioMixer> OpenMixer();

    void GetMidiInControl(int& bend, int& modulation, bool& sustain) const;
    void SendQwertyEvent(uint32_t message);
    bool StartRecord(KepWindow window);
    void OnRecordData(uint64_t first, const void* data, size_t size);
    // The status list ends at the first byte that is not a status the hook knows.
    bool SetMidiHook(KepWindow window, const uint8_t* statusList);
    void OnMidiHookData(uint64_t first, const void* data, size_t size);
    // 0 started, 1 refused by the sound service, 2 the mixer could not be set up.
    int StartAudioMonitor(KepWindow window, int monitorLine, int levelPercent, uint32_t a, uint32_t b, uint32_t c);
    void StopAudioMonitor(bool forget);
    void OnAudioMonitorData(uint64_t first, const void* data, size_t size);
    void OnAudioLevels(uint64_t first, int64_t second);
    void ReplyToWindow(KepWindow window);

    // The status mask of a hook's status list.
    static uint32_t HookMask(const uint8_t* statusList);

protected:
    KepWindow m_monitorWindow = 0;
    KepWindow m_hookWindow = 0;
    KepWindow m_recordWindow = 0;
};
