#include "platform/vrmulti/VrmCaptureMonitor.h"

#include "platform/vrmulti/VrmAudioLevels.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace {

// The library prints to stderr when a machine has no sound card; that is an expected state.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_t* Pcm(void* handle)
{
    return static_cast<snd_pcm_t*>(handle);
}

} // namespace

VrmCaptureMonitor::VrmCaptureMonitor(Levels levels) : m_levels(std::move(levels)) {}

VrmCaptureMonitor::~VrmCaptureMonitor()
{
    Stop();
}

bool VrmCaptureMonitor::Start(const std::string& device)
{
    Stop();
    m_error.clear();
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_pcm_t* pcm = nullptr;
    const std::string name = device.empty() ? "default" : device;
    int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        m_error = "cannot open the recording device " + name + ": " + snd_strerror(err);
        return false;
    }
    // Stereo 16-bit at one rate whatever the card has: the library converts.
    err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2, kRate, 1, kLatencyUs);
    snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
    if (err >= 0)
        err = snd_pcm_get_params(pcm, &bufferFrames, &periodFrames);
    if (err >= 0 && periodFrames == 0)
        err = -EINVAL;
    if (err >= 0)
        err = snd_pcm_start(pcm);
    if (err < 0) {
        m_error = "cannot record from " + name + ": " + snd_strerror(err);
        snd_pcm_close(pcm);
        return false;
    }
    m_pcm = pcm;
    m_periodFrames = unsigned(periodFrames);
    m_buffer.assign(size_t(periodFrames) * 2, 0);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void VrmCaptureMonitor::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_pcm != nullptr) {
        snd_pcm_close(Pcm(m_pcm));
        m_pcm = nullptr;
    }
}

void VrmCaptureMonitor::Run()
{
    snd_pcm_t* pcm = Pcm(m_pcm);
    while (!m_stop) {
        // A bounded wait, so that Stop is heard even when the card delivers nothing.
        const int ready = snd_pcm_wait(pcm, 100);
        if (ready < 0) {
            if (snd_pcm_recover(pcm, ready, 1) < 0 || snd_pcm_start(pcm) < 0)
                break;
            continue;
        }
        if (ready == 0)
            continue;
        const snd_pcm_sframes_t frames = snd_pcm_readi(pcm, m_buffer.data(), m_periodFrames);
        if (frames == -EAGAIN)
            continue;
        if (frames < 0) {
            // An overrun: start again; anything else ends the monitor.
            if (snd_pcm_recover(pcm, int(frames), 1) < 0 || snd_pcm_start(pcm) < 0)
                break;
            continue;
        }
        int left = 0, right = 0;
        VrmStereoPeaks(m_buffer.data(), int(frames), left, right);
        m_levels(left, right);
    }
}
