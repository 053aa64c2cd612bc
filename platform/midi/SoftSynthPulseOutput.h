#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// The synthesizer's stream to the desktop's sound server. The server holds rendered sound
// ahead of what is heard, so that a thread kept waiting on a busy machine finds it still
// playing: while something is played live, a short buffer rendered in short periods, so that
// a key is heard at once; while a song plays, a media player's buffer in longer periods.
// Rendering runs on a thread of its own.
class SoftSynthPulseOutput {
public:
    struct Buffering {
        int bufferMs; // sound the server holds ahead of what is heard
        int periodFrames; // frames rendered at a time
    };
    static constexpr Buffering kLive{80, 256};
    static constexpr Buffering kSong{400, 1024};
    // Fills separate left and right buffers of the given number of frames.
    using Render = std::function<void(float* left, float* right, int frames)>;

    SoftSynthPulseOutput(int sampleRate, Buffering buffering, Render render, std::function<void()> onThreadStart);
    const Buffering& GetBuffering() const { return m_buffering; }
    ~SoftSynthPulseOutput();
    SoftSynthPulseOutput(const SoftSynthPulseOutput&) = delete;
    SoftSynthPulseOutput& operator=(const SoftSynthPulseOutput&) = delete;

    // Connects to the sound server and starts rendering; false when there is none.
    bool Open();
    // Drops what the server still holds, before the next period is written: a stop or a pause
    // is heard at once, not a song's buffer later.
    void DropBuffered() { m_drop = true; }
    int GetDropCount() const { return m_drops; }

private:
    void Run();

    int m_sampleRate;
    Buffering m_buffering;
    Render m_render;
    std::function<void()> m_onThreadStart;
    void* m_stream = nullptr; // the library's connection; its type stays in the source
    std::atomic<bool> m_drop{false};
    std::atomic<int> m_drops{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
