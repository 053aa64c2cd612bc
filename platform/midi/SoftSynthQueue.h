#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Messages for the live synthesizer, kept with the time they arrived and played one period
// later at the same distance from each other: each period of audio plays what arrived during
// the period before it, every message at the sample where it arrived. Messages are pushed
// from any thread; periods are played by the audio thread.
class SoftSynthQueue {
public:
    // Renders frames of audio from the given frame of the period on.
    using Render = std::function<void(int from, int frames)>;
    using Dispatch = std::function<void(const uint8_t* bytes, size_t count)>;

    explicit SoftSynthQueue(double sampleRate) : m_rate(sampleRate) {}

    void Push(int64_t arrivalNs, const uint8_t* bytes, size_t count);
    // Everything not yet played, in order of arrival, and the queue emptied.
    std::vector<std::vector<uint8_t>> TakeAll();
    void Clear();
    // The audio clock starts again (the device was reopened).
    void Restart();
    // Plays the period of the given frames that the audio thread renders at time now.
    void PlayPeriod(int64_t nowNs, int frames, const Render& render, const Dispatch& dispatch);

private:
    struct Message {
        int64_t ns;
        std::vector<uint8_t> bytes;
    };
    double m_rate;
    std::mutex m_lock;
    std::vector<Message> m_waiting;
    // Audio thread only.
    int64_t m_periodStartNs = 0;
    bool m_anchored = false;
    std::vector<Message> m_playing;
};
