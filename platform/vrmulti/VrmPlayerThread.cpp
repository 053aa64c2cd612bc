/*
 * Runs a stream player on a dedicated thread that sleeps until the next event is due. Callers
 * change the player under m_lock; starting, cancelling, pausing and tempo changes then notify
 * m_wake, so that the loop works out its wait anew. Messages the player raises are queued in
 * m_pending, and Run hands them to the outside listener with the lock released.
 */
#include "platform/vrmulti/VrmPlayerThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include "platform/midi/MidiOutput.h"

#include <algorithm>
#include <chrono>

namespace {

// Music must keep time on a busy machine: the player asks for real-time scheduling as sound
// servers do, and wakes without the kernel's default timer slack. Where the system allows
// neither, it plays at normal priority.
void RaisePriority()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    // With the Linux range of 1 to 99 this gives 21; the upper bound keeps the value valid where
    // the range is narrower.
    param.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 20, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

} // namespace

VrmPlayerThread::VrmPlayerThread(VrmPlayerListener& listener) : m_listener(listener), m_player(*this)
{
    // Started in the body, once the lock, the player and the flags that Run uses are constructed.
    m_thread = std::thread([this] { Run(); });
}

// Must not run on the player thread, such as from a listener callback: a thread cannot join
// itself.
VrmPlayerThread::~VrmPlayerThread()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock, or the notification could fall between Run's test of m_stop and its
        // wait and be lost.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

int64_t VrmPlayerThread::NowNs()
{
    // Run turns due times back into steady_clock time points, so both must count from this clock's
    // epoch.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VrmPlayerThread::SetOutput(MidiOutput* output)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept beside the player's own pointer for the readiness checks; the output is not owned here.
    m_output = output;
    m_player.SetOutput(output);
}

bool VrmPlayerThread::Start(VrmStreamJob job)
{
    bool started;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const int64_t now = NowNs();
        started = m_player.Start(std::move(job), now);
        if (started && m_output != nullptr && !m_output->IsReady()) {
            // Paused under the same lock and at the same instant as the start, so Run cannot pump
            // the stream in between.
            m_player.TogglePause(now);
            m_waitingForOutput = true;
            m_pausedWhileWaiting = false;
        }
    }
    m_wake.notify_all();
    return started;
}

void VrmPlayerThread::Cancel()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waitingForOutput = false;
        m_player.Cancel(NowNs());
    }
    m_wake.notify_all();
}

bool VrmPlayerThread::TogglePause()
{
    bool paused;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The player is already paused here, and a real toggle would set it going. Only the user's
        // wish flips: a first call returns true, a second false, and Run resumes the stream only
        // if it ends up false.
        if (m_waitingForOutput)
            return m_pausedWhileWaiting = !m_pausedWhileWaiting;
        paused = m_player.TogglePause(NowNs());
    }
    m_wake.notify_all();
    return paused;
}

void VrmPlayerThread::SetMasterTempo(uint16_t tempo)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_player.SetMasterTempo(tempo, NowNs());
    }
    // A new tempo moves the next due time, so a wait already under way is out of date.
    m_wake.notify_all();
}

void VrmPlayerThread::SetMasterVolume(uint16_t volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_player.SetMasterVolume(volume);
}

bool VrmPlayerThread::IsActive() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_player.IsActive();
}

int64_t VrmPlayerThread::CurrentTick() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_player.TickAt(NowNs());
}

void VrmPlayerThread::OnStreamMessage(uint32_t message, uint32_t first, uint32_t second)
{
    // Called with the lock held; handed on by the thread once it is released.
    m_pending.push_back({message, first, second});
}

void VrmPlayerThread::Run()
{
    RaisePriority();
    std::unique_lock<std::mutex> lock(m_lock);
    std::vector<Note> notes;
    while (!m_stop) {
        if (m_waitingForOutput) {
            if (!m_player.IsActive() || (m_output != nullptr && m_output->IsReady())) {
                m_waitingForOutput = false;
                if (m_player.IsActive() && !m_pausedWhileWaiting)
                    m_player.TogglePause(NowNs());
            } else {
                // Readiness is not announced: looked at while a stream waits for it.
                m_wake.wait_for(lock, std::chrono::milliseconds(10));
                // Skips the pump and the delivery below, but tests m_stop again.
                continue;
            }
        }
        m_player.Pump(NowNs());
        if (!m_pending.empty()) {
            // Takes the whole queue at once; messages raised while the lock is free collect in the
            // emptied m_pending.
            notes.swap(m_pending);
            lock.unlock();
            for (const Note& note : notes)
                m_listener.OnStreamMessage(note.message, note.first, note.second);
            notes.clear();
            lock.lock();
            // Calls made while the lock was free may have changed the schedule or set m_stop, and
            // their notifications found nobody waiting, so everything is looked at again before
            // sleeping.
            continue;
        }
        const int64_t due = m_player.NextDueNs();
        if (due == VrmStreamPlayer::kNever)
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
    }
}
