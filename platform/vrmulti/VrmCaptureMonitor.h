#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Listens to the sound card's recording input and reports the peak of each period, as 16-bit
// magnitudes per channel, from its own thread. The buffer is made once when the device opens:
// reading a period allocates nothing.
class VrmCaptureMonitor {
public:
    using Levels = std::function<void(int peakLeft, int peakRight)>;
    static constexpr unsigned kRate = 44100;
    // About 10 ms a period: how finely a sound's arrival can be timed.
    static constexpr unsigned kLatencyUs = 40000;

    explicit VrmCaptureMonitor(Levels levels);
    ~VrmCaptureMonitor();
    VrmCaptureMonitor(const VrmCaptureMonitor&) = delete;
    VrmCaptureMonitor& operator=(const VrmCaptureMonitor&) = delete;

    // Opens the capture device ("default" when empty) and starts reading; false, with the
    // reason in Error(), when the computer has no such input.
    bool Start(const std::string& device);
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    const std::string& Error() const { return m_error; }
    // Frames read a period, once started.
    unsigned PeriodFrames() const { return m_periodFrames; }

private:
    void Run();

    Levels m_levels;
    void* m_pcm = nullptr; // the library's handle; its types stay in the source
    std::vector<int16_t> m_buffer;
    unsigned m_periodFrames = 0;
    std::string m_error;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
