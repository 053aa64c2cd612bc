#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Messages for the live synthesizer, kept with the time they arrived and played one period
// later at the same distance from each other: each period of audio plays what arrived during
// the period before it, every message at the sample where it arrived. Messages are pushed
// from any thread; periods are played by the audio thread.
// A device just opened asks for its first periods at once, to fill the sound server's buffer,
// before it asks at the pace of the sound: those periods stay silent and the messages wait for
// the first paced one, so the first note is heard as late as the ones after it, not early by
// what the buffer holds.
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
    // Silence rendered ahead of the sound at most while a device fills its buffer.
    static constexpr int64_t kMaxFillNs = 2000000000;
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
    // While not anchored: when the period before was asked for (0: none yet since the start),
    // and how much sound was rendered ahead since.
    int64_t m_lastCallNs = 0;
    int64_t m_filledNs = 0;
    std::vector<Message> m_playing;
};
