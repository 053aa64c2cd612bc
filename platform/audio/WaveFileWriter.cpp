/*
 * Writes 16-bit samples through libsndfile into a WAVE file on the descriptor of an already open
 * output. Open must succeed before Write, and Close completes the file and reports errors; the
 * destructor closes too, but its result is lost.
 */
#include "platform/audio/WaveFileWriter.h"

#include "platform/audio/AudioFileOutput.h"

#include "platform/audio/SndfileLibrary.h"

WaveFileWriter::~WaveFileWriter()
{
    if (m_file != nullptr && m_library != nullptr)
        m_library->sf_close(m_file);
}

bool WaveFileWriter::Open(AudioFileOutput& output, int sampleRate, int channels, int bits)
{
    // A writer holds one file at a time: a second Open fails until Close.
    if (m_file != nullptr || !output.IsOpen() || (bits != 8 && bits != 16) || channels < 1 || channels > 2)
        return false;
    const SndfileLibrary* sndfile = SndfileLibrary::Get();
    if (sndfile == nullptr)
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    // The output keeps its descriptor: it closes and renames the file itself.
    m_file = sndfile->sf_open_fd(output.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    m_library = sndfile;
    m_channels = channels;
    return m_file != nullptr;
}

bool WaveFileWriter::Write(const int16_t* samples, int64_t frames)
{
    if (m_file == nullptr || m_library == nullptr)
        return false;
    // A short write counts as a failure.
    return m_library->sf_writef_short(m_file, samples, frames) == frames;
}

bool WaveFileWriter::Close()
{
    const SndfileLibrary* sndfile = m_library;
    if (m_file == nullptr || sndfile == nullptr)
        return false;
    sndfile->sf_write_sync(m_file);
    // The error state is read before sf_close, which frees the handle.
    const bool ok = sndfile->sf_error(m_file) == SF_ERR_NO_ERROR;
    const bool closed = sndfile->sf_close(m_file) == 0;
    // Cleared even after a failed close, so the destructor does not close the handle twice.
    m_file = nullptr;
    return ok && closed;
}
