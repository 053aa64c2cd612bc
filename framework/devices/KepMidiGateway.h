#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CKepMidiBatch;
class CKepMidiStream;

// A window of the program as the device gateway sees it: its handle, 0 for none.
using KepWindow = uint64_t;

// Messages the gateway forwards to the windows that asked for a service.
inline constexpr uint32_t kKepMsgStreamStarted = 0x140A;
inline constexpr uint32_t kKepMsgStreamPosition = 0x140B;
inline constexpr uint32_t kKepMsgStreamEvent = 0x140C;
inline constexpr uint32_t kKepMsgStreamStopped = 0x140D;

// One message the gateway sent to a window, or one it showed to the user, as the default
// window services keep them (the window layer replaces those services).
struct KepGatewayMessage {
    KepWindow window = 0;
    uint32_t message = 0;
    uint64_t first = 0;
    int64_t second = 0;
};
struct KepGatewayNotice {
    int stringId = 0;
    std::string field;
    unsigned style = 0;
};

// The application object's MIDI members: devices opened by name, thru, the immediate batch,
// and streams with one playing and one queued per instance, whose notifications are handed
// on to the window that started them. Everything goes through the sound service (Vrm_*).
class CKepMidiGateway {
public:
    CKepMidiGateway();
    virtual ~CKepMidiGateway();
    CKepMidiGateway(const CKepMidiGateway&) = delete;
    CKepMidiGateway& operator=(const CKepMidiGateway&) = delete;

    // Window services. The defaults keep what was sent and shown for whoever reads it.
    virtual KepWindow GetMainWindowHandle() const;
    void SetMainWindowHandle(KepWindow window);
    virtual bool IsWindowHandle(KepWindow window) const;
    virtual int64_t SendToWindow(KepWindow window, uint32_t message, uint64_t first, int64_t second);
    virtual void ShowDeviceMessage(int stringId, const std::string& field, unsigned style);
    virtual bool IsFaultReported() const;
    const std::vector<KepGatewayMessage>& SentMessages() const;
    const std::vector<KepGatewayNotice>& ShownMessages() const;
    void ClearSentMessages();

    // Base values the music level replaces.
    virtual uint16_t GetDefaultMasterVolume() const;
    virtual uint16_t GetDefaultReverb() const;
    virtual uint8_t GetPreviewChannel(int which) const;
    // The loudness (a MIDI velocity) of the tutorials' sounds; 0 at this level.
    virtual uint8_t GetPreviewVolume() const;

    void OpenMidiDevices(const char* outName, uint16_t outKind, uint32_t outValue, bool sendReset, const char* inName,
                         uint32_t inValue, const char* thruName, uint16_t thruKind, uint32_t thruValue,
                         uint32_t timerPeriod);
    bool HasMidiOut(bool report);
    std::string GetMidiOutName() const;
    bool IsMidiInOpen() const;
    bool IsQwertyInput() const;
    bool GetMidiCaps(std::string& text, uint32_t device) const;
    bool OutputBatch(const CKepMidiBatch& batch);

    int SetThruMode(uint32_t channel, uint32_t flags, uint32_t value);
    // Thru that plays each key as keyMap[key] (128 entries, 128: not played); none passes keys as
    // they are.
    int SetThruMode(uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap);
    bool IsThruOwner() const;
    static uint32_t MakeThruFlags(bool first, bool second);
    void GetThruSetupEvents(std::vector<uint32_t>* events) const;
    void SetThruSetupEvents(const std::vector<uint32_t>* events);
    // The thru channel (128 none) and flags of the settings; the music level reads its own.
    virtual uint32_t GetThruSetting(uint32_t& channel, bool forRecording) const;
    // Suspends thru, or applies the settings' thru; at this level it only turns thru off.
    virtual void ApplyThru(bool suspend);
    // Picks and stores the default output device; the music level knows the settings.
    virtual void SelectDefaultMidiOutput();

    // True when the stream started or was queued; on false the caller still owns it.
    bool StartStream(CKepMidiStream* stream, CKepMidiStream* second, KepWindow window, bool owned, uint32_t callerValue);
    bool IsStreamActive(bool own) const;
    void CancelStream();
    // Stops only the stream the service plays: one waiting behind it (another window's play
    // asked for meanwhile) still starts once that one has ended.
    void CancelPlayingStream();
    // A caller that lent a stream (owned false) takes it back before it goes away: a lent
    // stream still waiting never starts; one playing plays on in the service alone.
    void ReleaseStream(const CKepMidiStream* stream);
    int PauseStream();
    void SetStreamTempo(uint16_t tempo);
    void SetStreamVolume(uint16_t volume);
    // The sound service's stream messages 0x14E0-0x14E5.
    void OnStreamNotify(uint32_t message, uint64_t first, int64_t second);
    bool PlayTestSound(uint16_t volume, uint16_t reverbPercent, uint8_t chordProgram, uint8_t scaleProgram);

    bool HasPlayingStream() const;
    bool HasQueuedStream() const;

protected:
    struct StreamSlot {
        CKepMidiStream* stream = nullptr;
        CKepMidiStream* second = nullptr;
        KepWindow window = 0;
        bool owned = false;
        uint32_t callerValue = 0;
        // Read when the stream is handed over: a caller's own stream may be gone before its
        // stopped report arrives (a dialog closed after Stop).
        uint32_t userValue = 0;
    };
    // Hands a slot's stream to the sound service; its answer (0 started).
    int StartSlot(const StreamSlot& slot);
    static void DeleteStreams(StreamSlot& slot);
    void HandleEnded();

    KepWindow m_mainWindow = 0;
    StreamSlot m_playing;
    StreamSlot m_queued;
    bool m_stopInProgress = false;
    bool m_endDeferred = false;
    // A stream of this instance stopped and its end report (0x14E5) has not come yet.
    bool m_endAwaited = false;
    std::vector<KepGatewayMessage> m_sent;
    std::vector<KepGatewayNotice> m_shown;
};
