#pragma once
#include "platform/vrmulti/VrmStreamPlayer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The stream player on a thread of its own, timed by the steady clock. Notifications reach
// the listener on that thread, never while the player's lock is held, so a listener may call
// back into the player. A stream started while the output is still being prepared waits,
// paused at its start, and plays from the moment the output is ready.
class VrmPlayerThread : private VrmPlayerListener {
public:
    explicit VrmPlayerThread(VrmPlayerListener& listener);
    ~VrmPlayerThread() override;
    VrmPlayerThread(const VrmPlayerThread&) = delete;
    VrmPlayerThread& operator=(const VrmPlayerThread&) = delete;

    static int64_t NowNs();

    void SetOutput(MidiOutput* output);
    bool Start(VrmStreamJob job);
    void Cancel();
    bool TogglePause();
    void SetMasterTempo(uint16_t tempo);
    void SetMasterVolume(uint16_t volume);
    bool IsActive() const;
    int64_t CurrentTick() const;

private:
    struct Note {
        uint32_t message, first, second;
    };
    void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) override;
    void Run();

    VrmPlayerListener& m_listener;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    VrmStreamPlayer m_player;
    MidiOutput* m_output = nullptr;
    // The stream waits for the output; the user's pause meanwhile.
    bool m_waitingForOutput = false;
    bool m_pausedWhileWaiting = false;
    std::vector<Note> m_pending;
    bool m_stop = false;
    std::thread m_thread;
};
