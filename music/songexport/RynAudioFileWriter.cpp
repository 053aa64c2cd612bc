/*
 * Writes samples or ready-made bytes to a file in portions, so the caller can show progress and
 * stop in between. An Open call selects the source, Step is repeated until it answers true, and
 * then Close commits the output or Abort discards it. Whether m_samples is set decides which kind
 * of source Step writes. The sources are held by pointer, not copied, so they must outlive the
 * writing; only the trailer is owned.
 */
#include "music/songexport/RynAudioFileWriter.h"

#include "platform/audio/AudioFileOutput.h"
#include "platform/audio/WaveFileWriter.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2327;
}  // namespace

CRynAudioFileWriter::CRynAudioFileWriter() = default;

CRynAudioFileWriter::~CRynAudioFileWriter()
{
    CVrxTraceScope trace(kFileId, 1);
    // Output that was not committed by Close is discarded here.
    Abort();
}

bool CRynAudioFileWriter::OpenWave(const std::string& path, const std::vector<int16_t>& samples, int sampleRate,
                                   int channels, int bits)
{
    CVrxTraceScope trace(kFileId, 2);
    // Drops an unfinished file first, so even a false for empty samples leaves the writer closed.
    Abort();
    if (samples.empty())
        return false;
    m_output = std::make_unique<AudioFileOutput>();
    m_wave = std::make_unique<WaveFileWriter>();
    // The order matters: the wave writer works on the output, which must be open before it.
    if (!m_output->Open(path) || !m_wave->Open(*m_output, sampleRate, channels, bits)) {
        Abort();
        return false;
    }
    m_samples = &samples;
    m_channels = channels;
    m_bytesPerSample = bits / 8;
    return true;
}

bool CRynAudioFileWriter::OpenBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                                    std::vector<uint8_t> trailer)
{
    CVrxTraceScope trace(kFileId, 3);
    Abort();
    if (bytes.empty())
        return false;
    m_output = std::make_unique<AudioFileOutput>();
    if (!m_output->Open(path)) {
        Abort();
        return false;
    }
    m_bytes = &bytes;
    m_trailer = std::move(trailer);
    return true;
}

bool CRynAudioFileWriter::IsOpen() const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_output != nullptr && m_output->IsOpen();
}

bool CRynAudioFileWriter::Step(int& percent)
{
    CVrxTraceScope trace(kFileId, 5);
    percent = 0;
    // With nothing open the answer is the same as for a failure: done, with percent 0.
    if (!IsOpen())
        return true;
    size_t total = 0;
    bool ok = true;
    bool exhausted = false;
    if (m_samples != nullptr) {
        // Counts whole frames, one sample per channel; samples left over at the end are not
        // written.
        const size_t frames = m_samples->size() / size_t(m_channels);
        // The portion is measured in the bytes of the target format: 16-bit stereo takes 4 bytes a
        // frame, so 50000 frames are written per step.
        const size_t portion = kPortionBytes / (size_t(m_bytesPerSample) * size_t(m_channels));
        const size_t count = std::min(portion, frames - m_position);
        ok = m_wave->Write(m_samples->data() + m_position * size_t(m_channels), int64_t(count));
        m_position += count;
        exhausted = m_position >= frames;
        // The wave data is finished within the last portion, so a failure here is still reported
        // by Step, before Close can commit the file.
        if (ok && exhausted)
            ok = m_wave->Close();
        total = frames;
    } else {
        const size_t count = std::min(kPortionBytes, m_bytes->size() - m_position);
        ok = m_output->Write(m_bytes->data() + m_position, count);
        m_position += count;
        exhausted = m_position >= m_bytes->size();
        // The trailer follows directly after the last byte in the same step and is not part of the
        // percentage.
        if (ok && exhausted && !m_trailer.empty())
            ok = m_output->Write(m_trailer.data(), m_trailer.size());
        total = m_bytes->size();
    }
    if (!ok)
        return true;
    // At least 1, because 0 means failure: the first of 500 portions would otherwise round down to
    // 0. The 64-bit product keeps large sizes from overflowing.
    percent = std::max(1, int(uint64_t(m_position) * 100 / std::max<size_t>(total, 1)));
    return exhausted;
}

bool CRynAudioFileWriter::Close()
{
    CVrxTraceScope trace(kFileId, 6);
    if (!IsOpen())
        return false;
    // The wave writer was opened on the output, so it is released first, here and in Abort.
    m_wave.reset();
    // The writer is emptied whether or not the commit succeeds, so a failed Close cannot be
    // repeated; the file has to be opened and written again.
    const bool committed = m_output->Commit();
    m_output.reset();
    m_samples = nullptr;
    m_bytes = nullptr;
    m_position = 0;
    return committed;
}

void CRynAudioFileWriter::Abort()
{
    CVrxTraceScope trace(kFileId, 7);
    m_wave.reset();
    // May run with nothing open, which the destructor, both Open calls and their failure paths
    // rely on.
    if (m_output)
        m_output->Abort();
    m_output.reset();
    m_samples = nullptr;
    m_bytes = nullptr;
    m_trailer.clear();
    m_position = 0;
}
