#pragma once
#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The live audio of the software synthesizer. It renders ahead of the sound card by a few
// periods on a thread raised to real-time (or at least above normal) priority where the
// system allows, so that a busy machine does not break the sound; and it holds the sound
// device only while something sounds: a few seconds after the last note has died away it
// lets go, so that a program sitting stopped costs no processor time, and the next message
// opens it again.
class SoftSynthDriver {
public:
    // Frames rendered at a time, and how many such periods the sound server keeps queued.
    static constexpr int kPeriodFrames = 256;
    static constexpr int kPeriods = 8;
    // Silence this long, with no voice sounding, lets the device go.
    static constexpr int kIdleCloseMs = 4000;

    SoftSynthDriver(fluid_settings_t* settings, fluid_synth_t* synth);
    ~SoftSynthDriver();
    SoftSynthDriver(const SoftSynthDriver&) = delete;
    SoftSynthDriver& operator=(const SoftSynthDriver&) = delete;

    // Opens the device through the first of the desktop's sound systems that answers; false
    // when none does.
    bool Open();
    // Something is about to sound: the device is opened again when it was let go.
    void Wake();
    bool IsOpen() const;

private:
    static int Render(void* self, int frames, int fxCount, float* fx[], int outCount, float* out[]);
    bool OpenLocked();
    void CloseLocked();
    void WatchIdle();

    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    fluid_audio_driver_t* m_driver = nullptr;
    // The sound system that worked, so that reopening does not try the others again.
    const char* m_system = nullptr;
    std::atomic<int64_t> m_lastSoundMs{0};
    bool m_stop = false;
    std::thread m_watcher;
};
