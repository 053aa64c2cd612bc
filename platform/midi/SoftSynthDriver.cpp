/*
 * Connects a FluidSynth synthesizer to one audio output at a time, either the driver's own
 * PulseAudio stream or one of FluidSynth's drivers. Callers push timestamped messages through
 * Queue, and the output's audio thread pulls periods through RenderPeriod, which lets the queue
 * interleave rendering with dispatch. A watcher thread closes an idle device and carries out
 * buffer changes that had to wait. Methods ending in Locked expect m_lock to be held. Closing
 * waits for the audio thread under that lock, so nothing on the rendering path may take m_lock.
 */
#include "platform/midi/SoftSynthDriver.h"

#include "platform/midi/FluidLibrary.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <cstring>

namespace {

int64_t NowNs()
{
    // Arrival times and period times are compared with each other, so both need this one monotonic
    // clock; a wall clock could jump between them.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t NowMs()
{
    return NowNs() / 1000000;
}

// The audio threads must be scheduled before everything else that runs: real-time where the
// user may have it, as sound servers are; else as far above normal as the system permits.
void RaiseThreadPriority(pid_t thread)
{
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 30, sched_get_priority_max(SCHED_FIFO));
    if (sched_setscheduler(thread, SCHED_FIFO, &param) == 0)
        return;
    // Starts at the strongest nice value and settles for the first one permitted; if all are
    // refused, the thread keeps its priority. On Linux PRIO_PROCESS with a thread id affects that
    // thread alone.
    for (int nice = -11; nice < 0; ++nice) {
        if (setpriority(PRIO_PROCESS, id_t(thread), nice) == 0)
            return;
    }
}

void RaiseAudioPriority()
{
    RaiseThreadPriority(pid_t(syscall(SYS_gettid)));
}

// The sound system's client library carries the rendered periods to the sound server on a
// thread of its own: it is raised with ours, or the music waits for it on a busy machine.
void RaiseSoundClientThreads()
{
    // With an error code given, an unreadable directory yields an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "threaded-ml" || name.rfind("pw-", 0) == 0 || name == "data-loop")
            RaiseThreadPriority(pid_t(std::stol(task.path().filename().string())));
    }
}

// The sound server through our own stream first, then the synthesizer's drivers.
const char* const kOwnStream = "own stream";
// Tried in this order. OpenLocked compares these entries with m_system by pointer, so m_system
// must point at an entry here or at kOwnStream, never at a copy of the text.
const char* const kSystems[] = {"pipewire", "pulseaudio", "alsa"};

} // namespace

namespace {

double SampleRate(fluid_settings_t* settings)
{
    double rate = 44100;
    FluidLibrary::Get()->fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    return rate;
}

} // namespace

SoftSynthDriver::SoftSynthDriver(fluid_settings_t* settings, fluid_synth_t* synth, Dispatch dispatch)
    : m_settings(settings), m_synth(synth), m_dispatch(std::move(dispatch)), m_queue(SampleRate(settings))
{
    const FluidLibrary& fluid = *FluidLibrary::Get();
    // These two settings shape FluidSynth's own drivers only; the PulseAudio stream takes its
    // sizes from its Buffering. At 44100 Hz a period of 2048 frames lasts about 46 ms.
    fluid.fluid_settings_setint(m_settings, "audio.period-size", kPeriodFrames);
    fluid.fluid_settings_setint(m_settings, "audio.periods", 2);
    // Started in the body, not the initializer list, because members declared after m_watcher must
    // exist before the thread runs.
    m_watcher = std::thread([this] { WatchIdle(); });
}

SoftSynthDriver::~SoftSynthDriver()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        CloseLocked();
    }
    // Notified and joined after m_lock is released: the watcher must get the lock back to leave
    // its wait and see m_stop.
    m_wake.notify_all();
    m_watcher.join();
}

bool SoftSynthDriver::Open()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Starts the idle time at the opening; from its initial 0 the watcher could close the device
    // at its first check.
    m_lastSoundMs = NowMs();
    return OpenLocked();
}

bool SoftSynthDriver::Queue(const uint8_t* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastSoundMs = NowMs();
        // Only a device that worked once is opened again: without one the synthesizer is silent.
        if (!IsOpenLocked() && m_system != nullptr)
            OpenLocked();
        // Back to the live buffer as soon as the song has died away: this may be a key played.
        if (!m_songBuffering)
            RebufferLocked(false);
        // Checked last because both reopening and rebuffering above can fail and leave no device.
        if (!IsOpenLocked())
            return false;
    }
    m_queue.Push(NowNs(), bytes, count);
    return true;
}

void SoftSynthDriver::DropQueued()
{
    // Two stages are emptied: messages not yet dispatched, then sound already rendered. The second
    // is only a request, which the stream's thread carries out before its next write.
    m_queue.Clear();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pulse != nullptr)
        m_pulse->DropBuffered();
}

int SoftSynthDriver::GetDropCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pulse != nullptr ? m_pulse->GetDropCount() : 0;
}

void SoftSynthDriver::SetSongBuffering(bool on, bool now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the change from on to off is stamped, so repeated calls with off do not prolong the
    // wait.
    if (m_songBuffering && !on && !now)
        m_songEndedMs = NowMs();
    m_songBuffering = on;
    RebufferLocked(now);
}

// Closes and reopens the stream if its buffer length differs from the wanted one. When a condition
// forbids that now, it just returns, and WatchIdle or the next Queue call tries again.
void SoftSynthDriver::RebufferLocked(bool evenWhileSounding)
{
    if (m_pulse == nullptr)
        return;
    const SoftSynthPulseOutput::Buffering wanted = m_songBuffering ? SoftSynthPulseOutput::kSong : SoftSynthPulseOutput::kLive;
    if (m_pulse->GetBuffering().bufferMs == wanted.bufferMs)
        return;
    if (!evenWhileSounding && FluidLibrary::Get()->fluid_synth_get_active_voice_count(m_synth) > 0)
        return;
    // For a song ended at 10000 ms, calls before 11000 ms keep the song's buffer.
    if (!evenWhileSounding && !m_songBuffering && NowMs() - m_songEndedMs < kSongFollowMs)
        return;
    // Closing must come first, since OpenLocked does nothing while an output is open.
    CloseLocked();
    OpenLocked();
}

int SoftSynthDriver::GetBufferMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pulse != nullptr ? m_pulse->GetBuffering().bufferMs : 0;
}

bool SoftSynthDriver::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return IsOpenLocked();
}

bool SoftSynthDriver::OpenLocked()
{
    // Once m_stop is set nothing may open again, or an output would outlive the destructor's
    // close.
    if (IsOpenLocked() || m_stop)
        return IsOpenLocked();
    // The first opening tries everything; later ones try only the system remembered in m_system,
    // which survives closing.
    if (m_system == nullptr || m_system == kOwnStream) {
        m_pulse = std::make_unique<SoftSynthPulseOutput>(
            int(SampleRate(m_settings)), m_songBuffering ? SoftSynthPulseOutput::kSong : SoftSynthPulseOutput::kLive,
            [this](float* left, float* right, int frames) { RenderPeriod(left, right, frames); },
            [] { RaiseAudioPriority(); });
        if (m_pulse->Open()) {
            m_system = kOwnStream;
            RaiseSoundClientThreads();
            return true;
        }
        // A failed stream must not stay in m_pulse, because IsOpenLocked takes a non-null pointer
        // for an open device.
        m_pulse.reset();
        if (m_system == kOwnStream)
            return false;
    }
    const FluidLibrary& fluid = *FluidLibrary::Get();
    for (const char* system : kSystems) {
        if (m_system != nullptr && system != m_system)
            continue;
        if (fluid.fluid_settings_setstr(m_settings, "audio.driver", system) != FLUID_OK)
            continue;
        m_driver = fluid.new_fluid_audio_driver2(m_settings, &SoftSynthDriver::Render, this);
        if (m_driver != nullptr) {
            m_system = system;
            RaiseSoundClientThreads();
            break;
        }
    }
    return m_driver != nullptr;
}

// Both outputs go first, which ends their audio threads; only then may Restart touch the queue's
// audio-thread fields and the leftovers be dispatched from this thread. The dispatch runs under
// m_lock, so it must not call back into a method that takes it.
void SoftSynthDriver::CloseLocked()
{
    if (m_driver != nullptr)
        FluidLibrary::Get()->delete_fluid_audio_driver(m_driver);
    m_driver = nullptr;
    m_pulse.reset();
    m_queue.Restart();
    // Whatever was still on its way reaches the synthesizer now.
    for (const std::vector<uint8_t>& message : m_queue.TakeAll())
        m_dispatch(message.data(), message.size());
}

int SoftSynthDriver::Render(void* self, int frames, int, float*[], int outCount, float* out[])
{
    auto& driver = *static_cast<SoftSynthDriver*>(self);
    // Kept per thread, so the priority is raised once for each audio thread, including the new one
    // after a reopening.
    thread_local bool raised = false;
    if (!raised) {
        RaiseAudioPriority();
        raised = true;
    }
    if (outCount < 2)
        return FLUID_FAILED;
    driver.RenderPeriod(out[0], out[1], frames);
    return FLUID_OK;
}

void SoftSynthDriver::RenderPeriod(float* left, float* right, int frames)
{
    // fluid_synth_process adds to what the buffers hold, so they must start at zero.
    std::memset(left, 0, sizeof(float) * size_t(frames));
    std::memset(right, 0, sizeof(float) * size_t(frames));
    RenderSpan(left, right, frames);
    ReportLevels(left, right, frames);
    // Sounding voices keep pushing the idle time forward. m_lastSoundMs is atomic because this
    // thread writes it without m_lock.
    if (FluidLibrary::Get()->fluid_synth_get_active_voice_count(m_synth) > 0)
        m_lastSoundMs = NowMs();
}

void SoftSynthDriver::SetLevelTap(std::function<void(int peakLeft, int peakRight)> levels)
{
    // Read before the move, which leaves the function's state unspecified.
    const bool tapping = static_cast<bool>(levels);
    {
        // Released before m_lock is taken below: a thread holding m_lock in CloseLocked may be
        // waiting for the audio thread, which needs m_tapLock to finish its period.
        std::lock_guard<std::mutex> guard(m_tapLock);
        m_levels = std::move(levels);
    }
    m_tapping = tapping;
    if (!tapping)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastSoundMs = NowMs();
    // Only a device that worked once is opened again.
    if (!IsOpenLocked() && m_system != nullptr)
        OpenLocked();
}

void SoftSynthDriver::ReportLevels(const float* left, const float* right, int frames)
{
    // Held during the callback too, so a replaced function is no longer running once SetLevelTap
    // has swapped it. The callback must therefore not call SetLevelTap itself.
    std::lock_guard<std::mutex> guard(m_tapLock);
    if (!m_levels)
        return;
    float peaks[2] = {0, 0};
    for (int i = 0; i < frames; ++i) {
        peaks[0] = std::max(peaks[0], std::fabs(left[i]));
        peaks[1] = std::max(peaks[1], std::fabs(right[i]));
    }
    // A peak of 0.25 gives 8192; anything above 1.0 is capped at 32767.
    const auto magnitude = [](float peak) { return int(std::lrint(std::min(peak, 1.0f) * 32767.0f)); };
    m_levels(magnitude(peaks[0]), magnitude(peaks[1]));
}

void SoftSynthDriver::RenderSpan(float* left, float* right, int frames)
{
    const FluidLibrary& fluid = *FluidLibrary::Get();
    // The queue splits the period at each message. With 256 frames and one message at frame 100,
    // it renders 100 frames, dispatches, then renders the other 156 from offset 100.
    m_queue.PlayPeriod(
        NowNs(), frames,
        [&](int from, int count) {
            float* dry[2] = {left + from, right + from};
            // Reverb and chorus mixed into the dry pair.
            float* mixed[4] = {dry[0], dry[1], dry[0], dry[1]};
            fluid.fluid_synth_process(m_synth, count, 4, mixed, 2, dry);
        },
        m_dispatch);
}

void SoftSynthDriver::WatchIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // Waiting releases m_lock, so callers can work between checks. At one check every 500 ms,
        // the device closes roughly 4 to 4.5 seconds after the last sound.
        m_wake.wait_for(lock, std::chrono::milliseconds(500));
        if (IsOpenLocked() && !m_tapping && NowMs() - m_lastSoundMs > kIdleCloseMs &&
            FluidLibrary::Get()->fluid_synth_get_active_voice_count(m_synth) == 0)
            CloseLocked();
        else
            RebufferLocked(false);
    }
}
