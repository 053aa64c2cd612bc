#pragma once
#include "platform/midi/MidiOutput.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The service's one live software synthesizer. Reading its SoundFont takes seconds, so it is
// read once per service, on a thread of its own, the first time a device asks for it, and
// the service answers its instances meanwhile. Until the synthesizer is ready, set-up
// messages (controllers, programs, pitch bend, system exclusive, volume, reverb) wait and
// reach it in order when it is; notes are dropped, as a late note is worse than none.
class VrmSynthHost {
public:
    using Loader = std::function<std::unique_ptr<MidiOutput>()>;
    // Most set-up messages kept while loading.
    static constexpr size_t kMaxWaiting = 4096;

    explicit VrmSynthHost(Loader loader);
    ~VrmSynthHost();
    VrmSynthHost(const VrmSynthHost&) = delete;
    VrmSynthHost& operator=(const VrmSynthHost&) = delete;

    // A device on the synthesizer (the output and the thru may each hold one); starts loading
    // it when that has not begun.
    std::unique_ptr<MidiOutput> Open();
    void StartLoading();
    bool IsReady() const;
    // True when the synthesizer became ready within the time.
    bool WaitReady(int milliseconds) const;

    void Send(const uint8_t* bytes, size_t count);
    void SetMasterVolume(uint16_t volume);
    void SetReverb(uint16_t percent);
    void Silence();
    // The synthesizer's levels (see MidiOutput::SetLevelTap); asked before it is ready, the
    // tap is handed on when it is. False when its sound reaches no device.
    bool SetLevelTap(MidiOutput::Levels levels);
    // See MidiOutput::SetSongBuffering; asked before the synthesizer is ready, it is handed on
    // when it is.
    void SetSongBuffering(bool on, bool now);

private:
    struct Waiting {
        enum Kind { Message, Volume, Reverb } kind;
        std::vector<uint8_t> bytes;
        uint16_t value;
    };
    void Load();
    void Keep(Waiting waiting);

    Loader m_loader;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_readyChanged;
    std::unique_ptr<MidiOutput> m_synth;
    std::vector<Waiting> m_waiting;
    bool m_ready = false;
    bool m_loading = false;
    MidiOutput::Levels m_levels;
    bool m_songBuffering = false;
    std::thread m_thread;
};
