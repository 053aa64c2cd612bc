#pragma once
#include "platform/midi/MidiThruRouter.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/VrmLockedOutput.h"
#include "platform/vrmulti/VrmStreamPlayer.h"
#include "platform/vrmulti/VrmSynthHost.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MidiInput;
class MidiOutput;
class SoftSynth;
class VrmPlayerThread;
class VrmCaptureMonitor;

// The devices the sound service owns for all instances: the MIDI output, input and thru
// device, the one playing stream, recording, the live-input hook and the audio monitor.
// Instances are named by a client number; what they are told goes through the post function.
class VrmDevices : private VrmPlayerListener {
public:
    using Post = std::function<void(int client, uint64_t window, uint32_t message, uint64_t first, int64_t second,
                                    std::vector<uint8_t> data)>;
    // Opens an output device by identifier; the default opens system ports and the synthesizer.
    using OutputOpener = std::function<std::unique_ptr<MidiOutput>(uint32_t id)>;

    VrmDevices(const VrmConfig& config, Post post);
    ~VrmDevices() override;
    VrmDevices(const VrmDevices&) = delete;
    VrmDevices& operator=(const VrmDevices&) = delete;

    // Replaces how outputs are opened (tests hand in recording devices).
    void SetOutputOpener(OutputOpener opener);
    // The live software synthesizer, shared by the output and the thru.
    VrmSynthHost& SynthHost();

    uint32_t GetMidiOut() const;
    uint32_t GetMidiIn() const;
    uint32_t GetMidiThru() const;
    int SetMidiOut(uint32_t id, uint32_t kind, uint32_t value);
    int SetMidiIn(uint32_t id, uint32_t value);
    int SetMidiThru(uint32_t id, uint32_t kind, uint32_t value);
    void SetTimerPeriod(uint32_t period);
    uint32_t GetMidiInCtrl() const;
    std::string GetMidiCaps(uint32_t id) const;
    int OutputBatch(uint16_t volume, uint16_t reverb, const std::vector<uint32_t>& words);
    void Input(const uint8_t* bytes, size_t count);
    // A note of the computer keyboard or an on-screen instrument: live input that also sounds.
    void Qwerty(uint32_t shortMessage);

    static constexpr size_t kKeyMapSize = 128;
    // Each played key sounds as the key map's entry (128: not played); without a map keys pass as
    // they are.
    int SetThruMode(int client, uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap = nullptr);
    bool IsThruOwner(int client) const;
    uint32_t GetThruSetupEvent(uint32_t index) const;
    void SetThruSetupEvent(uint32_t event);
    int SetMidiHook(int client, uint64_t window, uint32_t mask);

    int StartStream(int client, uint64_t window, VrmStreamJob job);
    // Window 0: any instance's stream.
    bool IsStreamActive(uint64_t window) const;
    void CancelStream(int client, uint64_t window);
    int PauseStream();
    void SetStreamMasterTempo(uint16_t tempo);
    void SetStreamMasterVolume(uint16_t volume);
    int StartRecord(int client, uint64_t window);
    // Live audio: reports the levels of the software synthesizer when it is the output, else
    // listens to the recording device; 1 when there is no such input. A silent service renders
    // the next stream offline and reports its audio instead, for callers that time the sound
    // (a level period below kLevelsOnlyPeriodMs); meters alone get 1.
    int StartAudioMonitor(int client, uint64_t window, uint32_t a, uint32_t b, uint32_t c);
    void StopAudioMonitor();
    // A monitor asking for levels this far apart (milliseconds, its first value) only shows them.
    static constexpr uint32_t kLevelsOnlyPeriodMs = 50;

    // An instance went away: what it asked for ends with it.
    void ClientGone(int client);

private:
    struct Target {
        int client = -1;
        uint64_t window = 0;
        bool Is(int c) const { return client == c; }
    };
    void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) override;
    std::unique_ptr<MidiOutput> OpenOutput(uint32_t id) const;
    void DeliverRecording(bool cancelled);
    void SendThru(const uint8_t* bytes, size_t count);
    void RenderWorker(VrmStreamJob job, Target monitor);
    void JoinRender();
    bool StreamActive() const;
    // Something played now must be heard now: a recording, or notes played through the thru
    // lately. A thru that is merely on (as on every default set-up) leaves a song buffered.
    bool PlayedLive() const;
    bool RendersForMonitor() const;
    void StopLevelTap();

    VrmConfig m_config;
    Post m_post;
    OutputOpener m_opener;
    // When a note last went out through the thru; none yet while it is the epoch.
    std::chrono::steady_clock::time_point m_lastThruNote {};
    mutable std::recursive_mutex m_lock;
    // Before the outputs: their devices may be on it.
    mutable VrmSynthHost m_synthHost;
    VrmLockedOutput m_output;
    VrmLockedOutput m_thruOutput;
    std::unique_ptr<MidiInput> m_input;
    uint32_t m_outId = 0, m_inId = 0, m_thruId = 0, m_timerPeriod = 0;

    // Live input state.
    uint32_t m_bend = 8192, m_modulation = 0;
    bool m_sustain = false;
    std::array<uint16_t, 128> m_keys{};
    Target m_hook;
    uint32_t m_hookMask = 0;
    Target m_thruOwner;
    uint32_t m_thruChannel = 128, m_thruFlags = 0, m_thruValue = 0;
    std::vector<uint32_t> m_thruSetup;
    MidiThruRouter m_thruRouter;

    // The stream and what rides on it.
    std::unique_ptr<VrmPlayerThread> m_player;
    Target m_streamOwner;
    int m_canceller = -1;
    Target m_record;
    std::vector<uint32_t> m_recorded;
    Target m_monitor;
    uint32_t m_monitorValues[3] = {0, 0, 0};
    std::unique_ptr<VrmCaptureMonitor> m_capture;
    bool m_tapping = false; // the monitor reads the synthesizer's own levels
    std::thread m_render;
    // The offline synthesizer, kept from one render to the next: its SoundFont is read once.
    std::unique_ptr<SoftSynth> m_offlineSynth;
    std::atomic<bool> m_rendering{false};
    std::atomic<bool> m_stopRender{false};
};
