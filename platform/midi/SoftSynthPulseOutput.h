#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// The synthesizer's stream to the desktop's sound server, buffered as a player's is: the
// server holds a generous amount of rendered sound, so that a thread kept waiting on a busy
// machine finds it still playing, while the sound is rendered in short periods, so that a
// message waits little for its period. Rendering runs on a thread of its own.
class SoftSynthPulseOutput {
public:
    // Frames rendered at a time.
    static constexpr int kPeriodFrames = 256;
    // Sound the server holds ahead of what is heard.
    static constexpr int kBufferMs = 80;
    // Fills separate left and right buffers of the given number of frames.
    using Render = std::function<void(float* left, float* right, int frames)>;

    SoftSynthPulseOutput(int sampleRate, Render render, std::function<void()> onThreadStart);
    ~SoftSynthPulseOutput();
    SoftSynthPulseOutput(const SoftSynthPulseOutput&) = delete;
    SoftSynthPulseOutput& operator=(const SoftSynthPulseOutput&) = delete;

    // Connects to the sound server and starts rendering; false when there is none.
    bool Open();

private:
    void Run();

    int m_sampleRate;
    Render m_render;
    std::function<void()> m_onThreadStart;
    void* m_stream = nullptr; // the library's connection; its type stays in the source
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
