#pragma once
#include "platform/midi/SoftSynthPulseOutput.h"
#include "platform/midi/SoftSynthQueue.h"

#include <fluidsynth.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The live audio of the software synthesizer. Through the desktop's sound server it keeps a
// player's buffer of rendered sound ahead of what is heard, rendering short periods on a thread
// raised to real-time (or at least above normal) priority where the system allows, so that a
// busy machine does not break the sound; elsewhere it renders a whole period ahead of the
// sound card. Messages are not played the moment they arrive but one period later at the
// sample offset where they arrived, so the period costs no timing. And it holds the sound device only while something sounds: a few
// seconds after the last note has died away it lets go, so that a program sitting stopped
// costs no processor time, and the next message opens it again.
class SoftSynthDriver {
public:
    // Frames rendered at a time: the sound server queues one such period.
    static constexpr int kPeriodFrames = 2048;
    // Silence this long, with no voice sounding, lets the device go.
    static constexpr int kIdleCloseMs = 4000;
    // A song's buffer is kept this long after the song ended: a stream started again at once
    // (the metronome's next bar) plays on, rather than on a stream opened anew, out of step.
    static constexpr int kSongFollowMs = 1000;
    // Plays one message on the synthesizer, on the audio thread.
    using Dispatch = std::function<void(const uint8_t* bytes, size_t count)>;

    SoftSynthDriver(fluid_settings_t* settings, fluid_synth_t* synth, Dispatch dispatch);
    ~SoftSynthDriver();
    SoftSynthDriver(const SoftSynthDriver&) = delete;
    SoftSynthDriver& operator=(const SoftSynthDriver&) = delete;

    // Opens the device through the first of the desktop's sound systems that answers; false
    // when none does.
    bool Open();
    // Takes a message to play at its time of arrival, opening the device again when it was
    // let go; false when there is no device, and the caller plays it at once.
    bool Queue(const uint8_t* bytes, size_t count);
    // Messages not yet played are dropped (everything is being silenced).
    void DropQueued();
    bool IsOpen() const;
    // A song's buffer while a song plays with nothing played live, the live one otherwise (see
    // SoftSynthPulseOutput): at once, or else once nothing sounds, so that no note is cut.
    void SetSongBuffering(bool on, bool now);
    // The sound the server holds for the synthesizer's own stream, in ms; 0 when that stream
    // is not open.
    int GetBufferMs() const;
    // How often the server's buffer was dropped at a stop or pause, on the stream open now.
    int GetDropCount() const;
    // Peaks of every rendered period, as 16-bit magnitudes, from the audio thread; an empty
    // function stops them. While they are asked for, the device is held open even in silence:
    // a listener waits for levels before it makes a sound.
    void SetLevelTap(std::function<void(int peakLeft, int peakRight)> levels);

private:
    static int Render(void* self, int frames, int fxCount, float* fx[], int outCount, float* out[]);
    // One period of sound into the two channel buffers, whichever output asks for it.
    void RenderPeriod(float* left, float* right, int frames);
    bool IsOpenLocked() const { return m_driver != nullptr || m_pulse != nullptr; }
    void RenderSpan(float* left, float* right, int frames);
    void ReportLevels(const float* left, const float* right, int frames);
    bool OpenLocked();
    void CloseLocked();
    void WatchIdle();
    // The sound server's stream opened again with the buffer asked for, when it has another.
    void RebufferLocked(bool evenWhileSounding);

    fluid_settings_t* m_settings;
    fluid_synth_t* m_synth;
    Dispatch m_dispatch;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    fluid_audio_driver_t* m_driver = nullptr;
    // The sound server's stream of our own, buffered as a player's; the synthesizer's own
    // drivers serve where there is no such server.
    std::unique_ptr<SoftSynthPulseOutput> m_pulse;
    // The sound system that worked, so that reopening does not try the others again.
    const char* m_system = nullptr;
    std::atomic<int64_t> m_lastSoundMs{0};
    bool m_stop = false;
    bool m_songBuffering = false;
    // When the song's buffer was last given up (SetSongBuffering off, not at once).
    int64_t m_songEndedMs = 0;
    std::thread m_watcher;

    SoftSynthQueue m_queue;
    std::mutex m_tapLock;
    std::function<void(int, int)> m_levels;
    std::atomic<bool> m_tapping{false};
};
