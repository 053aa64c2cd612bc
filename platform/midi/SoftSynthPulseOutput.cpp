#include "platform/midi/SoftSynthPulseOutput.h"

#include "platform/midi/PulseLibrary.h"

namespace {

pa_simple* Stream(void* stream)
{
    return static_cast<pa_simple*>(stream);
}

} // namespace

SoftSynthPulseOutput::SoftSynthPulseOutput(int sampleRate, Buffering buffering, Render render,
                                           std::function<void()> onThreadStart)
    : m_sampleRate(sampleRate), m_buffering(buffering), m_render(std::move(render)), m_onThreadStart(std::move(onThreadStart))
{
}

SoftSynthPulseOutput::~SoftSynthPulseOutput()
{
    m_stop = true;
    // What is still buffered is not waited for: the synthesizer is going away. The rendering
    // thread may be waiting in a write until the server takes more, which can take more than a
    // second; emptied, the server takes the write at once. The library's calls hold its lock,
    // so the drop from here is safe while the thread waits.
    if (m_stream != nullptr)
        PulseLibrary::Get()->pa_simple_flush(Stream(m_stream), nullptr);
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream != nullptr) {
        const PulseLibrary& pulse = *PulseLibrary::Get();
        pulse.pa_simple_flush(Stream(m_stream), nullptr);
        pulse.pa_simple_free(Stream(m_stream));
    }
}

bool SoftSynthPulseOutput::Open()
{
    const PulseLibrary* pulse = PulseLibrary::Get();
    if (pulse == nullptr || m_stream != nullptr)
        return m_stream != nullptr;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.channels = 2;
    spec.rate = uint32_t(m_sampleRate);
    const uint32_t frameBytes = sizeof(float) * 2;
    pa_buffer_attr buffer{};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(int64_t(m_sampleRate) * m_buffering.bufferMs / 1000) * frameBytes;
    // The server asks for more as soon as a period's room is free, so the buffer stays full.
    buffer.minreq = uint32_t(m_buffering.periodFrames) * frameBytes;
    buffer.prebuf = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    int error = 0;
    pa_simple* stream = pulse->pa_simple_new(nullptr, "Kestrova", PA_STREAM_PLAYBACK, nullptr, "Software Synthesizer",
                                             &spec, nullptr, &buffer, &error);
    if (stream == nullptr)
        return false;
    m_stream = stream;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SoftSynthPulseOutput::Run()
{
    if (m_onThreadStart)
        m_onThreadStart();
    const PulseLibrary& pulse = *PulseLibrary::Get();
    const int frames = m_buffering.periodFrames;
    const size_t count = static_cast<size_t>(frames);
    std::vector<float> left(count), right(count), interleaved(count * 2);
    while (!m_stop) {
        m_render(left.data(), right.data(), frames);
        for (size_t i = 0; i < count; ++i) {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        if (m_drop.exchange(false)) {
            pulse.pa_simple_flush(Stream(m_stream), nullptr);
            ++m_drops;
        }
        // Blocks while the server's buffer is full: that is the pace of the rendering.
        if (pulse.pa_simple_write(Stream(m_stream), interleaved.data(), interleaved.size() * sizeof(float), nullptr) < 0)
            break;
    }
}
