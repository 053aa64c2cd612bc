#include "platform/midi/SoftSynthDriver.h"

#include "platform/midi/FluidLibrary.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The audio thread must be scheduled before everything else that runs: real-time where the
// user may have it, as sound servers are; else as far above normal as the system permits.
void RaiseAudioPriority()
{
    sched_param param{};
    param.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 30, sched_get_priority_max(SCHED_FIFO));
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
        return;
    const auto thread = id_t(syscall(SYS_gettid));
    for (int nice = -11; nice < 0; ++nice) {
        if (setpriority(PRIO_PROCESS, thread, nice) == 0)
            return;
    }
}

const char* const kSystems[] = {"pipewire", "pulseaudio", "alsa"};

} // namespace

SoftSynthDriver::SoftSynthDriver(fluid_settings_t* settings, fluid_synth_t* synth)
    : m_settings(settings), m_synth(synth)
{
    const FluidLibrary& fluid = *FluidLibrary::Get();
    fluid.fluid_settings_setint(m_settings, "audio.period-size", kPeriodFrames);
    fluid.fluid_settings_setint(m_settings, "audio.periods", kPeriods);
    m_watcher = std::thread([this] { WatchIdle(); });
}

SoftSynthDriver::~SoftSynthDriver()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        CloseLocked();
    }
    m_wake.notify_all();
    m_watcher.join();
}

bool SoftSynthDriver::Open()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastSoundMs = NowMs();
    return OpenLocked();
}

void SoftSynthDriver::Wake()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastSoundMs = NowMs();
    // Only a device that worked once is opened again: without one the synthesizer is silent.
    if (m_driver == nullptr && m_system != nullptr)
        OpenLocked();
}

bool SoftSynthDriver::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_driver != nullptr;
}

bool SoftSynthDriver::OpenLocked()
{
    if (m_driver != nullptr || m_stop)
        return m_driver != nullptr;
    const FluidLibrary& fluid = *FluidLibrary::Get();
    for (const char* system : kSystems) {
        if (m_system != nullptr && system != m_system)
            continue;
        if (fluid.fluid_settings_setstr(m_settings, "audio.driver", system) != FLUID_OK)
            continue;
        m_driver = fluid.new_fluid_audio_driver2(m_settings, &SoftSynthDriver::Render, this);
        if (m_driver != nullptr) {
            m_system = system;
            break;
        }
    }
    return m_driver != nullptr;
}

void SoftSynthDriver::CloseLocked()
{
    if (m_driver != nullptr)
        FluidLibrary::Get()->delete_fluid_audio_driver(m_driver);
    m_driver = nullptr;
}

int SoftSynthDriver::Render(void* self, int frames, int fxCount, float* fx[], int outCount, float* out[])
{
    auto& driver = *static_cast<SoftSynthDriver*>(self);
    thread_local bool raised = false;
    if (!raised) {
        RaiseAudioPriority();
        raised = true;
    }
    const FluidLibrary& fluid = *FluidLibrary::Get();
    if (fluid.fluid_synth_get_active_voice_count(driver.m_synth) > 0)
        driver.m_lastSoundMs = NowMs();
    if (fxCount == 0 && outCount >= 2) {
        // Reverb and chorus mixed into the dry pair.
        float* mixed[4] = {out[0], out[1], out[0], out[1]};
        return fluid.fluid_synth_process(driver.m_synth, frames, 4, mixed, outCount, out);
    }
    return fluid.fluid_synth_process(driver.m_synth, frames, fxCount, fx, outCount, out);
}

void SoftSynthDriver::WatchIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(500));
        if (m_driver != nullptr && NowMs() - m_lastSoundMs > kIdleCloseMs &&
            FluidLibrary::Get()->fluid_synth_get_active_voice_count(m_synth) == 0)
            CloseLocked();
    }
}
