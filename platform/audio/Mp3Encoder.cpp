/*
 * Lists the constant-bit-rate MP3 formats found in LAME's own tables and drives one LAME encoder
 * from Open through the Encode calls to Finish. Open sets up the handle, Encode appends whatever
 * bytes LAME releases, and Finish flushes the rest and closes, so a further Encode fails until the
 * next Open. The destructor frees a handle that was never finished, without flushing it.
 */
#include "platform/audio/Mp3Encoder.h"

#include "platform/audio/LameLibrary.h"

namespace {

// LAME's bit-rate table row for a sample rate: MPEG-1, MPEG-2 or MPEG-2.5.
int MpegVersionOf(int sampleRate)
{
    // The numbers are LAME's, not the MPEG ones: 44100 gives 1 (MPEG-1), 22050 gives 0 (MPEG-2)
    // and 11025 gives 2 (MPEG-2.5).
    return sampleRate >= 32000 ? 1 : sampleRate >= 16000 ? 0 : 2;
}

} // namespace

Mp3Encoder::~Mp3Encoder()
{
    Close();
}

std::string Mp3Encoder::EncoderName()
{
    const LameLibrary* lame = LameLibrary::Get();
    return std::string("LAME MP3 Encoder") + (lame != nullptr ? std::string(" ") + lame->get_lame_version() : "");
}

std::vector<Mp3Format> Mp3Encoder::Formats()
{
    std::vector<Mp3Format> formats;
    const LameLibrary* lame = LameLibrary::Get();
    if (lame == nullptr)
        return formats;
    for (const int rate : {44100, 22050, 11025}) {
        const int version = MpegVersionOf(rate);
        for (const int channels : {2, 1}) {
            // Index 0 is the free format; the table ends with -1. The best comes first.
            std::vector<int> rates;
            for (int index = 1; index < 16; ++index) {
                const int kbps = lame->lame_get_bitrate(version, index);
                if (kbps <= 0)
                    break;
                rates.push_back(kbps);
            }
            for (auto kbps = rates.rbegin(); kbps != rates.rend(); ++kbps)
                formats.push_back({rate, channels, *kbps});
        }
    }
    return formats;
}

bool Mp3Encoder::Open(const Mp3Format& format, int inputRate, int inputChannels)
{
    // An encoder still open is dropped first, unflushed, even when the arguments are then refused.
    Close();
    if (inputRate <= 0 || inputChannels < 1 || inputChannels > 2)
        return false;
    const LameLibrary* lame = LameLibrary::Get();
    if (lame == nullptr)
        return false;
    m_lame = lame->lame_init();
    if (m_lame == nullptr)
        return false;
    m_library = lame;
    m_inputChannels = inputChannels;
    lame->lame_set_in_samplerate(m_lame, inputRate);
    lame->lame_set_num_channels(m_lame, inputChannels);
    lame->lame_set_out_samplerate(m_lame, format.sampleRate);
    lame->lame_set_mode(m_lame, format.channels == 1 ? MONO : JOINT_STEREO);
    lame->lame_set_brate(m_lame, format.kbps);
    lame->lame_set_VBR(m_lame, vbr_off);
    lame->lame_set_bWriteVbrTag(m_lame, 0);
    lame->lame_set_write_id3tag_automatic(m_lame, 0);
    lame->lame_set_quality(m_lame, 5);
    // LAME may settle on another bit rate or sample rate than it was asked for. The stream would
    // then not match the format the caller chose, so Open compares both and fails.
    if (lame->lame_init_params(m_lame) < 0 || lame->lame_get_brate(m_lame) != format.kbps
        || lame->lame_get_out_samplerate(m_lame) != format.sampleRate) {
        Close();
        return false;
    }
    return true;
}

bool Mp3Encoder::Encode(const int16_t* samples, int frames, std::vector<uint8_t>& out)
{
    const LameLibrary* lame = m_library;
    if (m_lame == nullptr || lame == nullptr || frames < 0)
        return false;
    // The worst case LAME documents: 1.25 x samples + 7200 bytes.
    const size_t room = size_t(frames) * 5 / 4 + 7200;
    // Existing bytes in out are kept: the vector grows by the worst case, LAME writes behind the
    // old end, and the surplus is cut off again. For 1152 frames the room is 1440 + 7200 = 8640
    // bytes.
    const size_t at = out.size();
    out.resize(at + room);
    // A single channel goes in as the left one; LAME reads no right channel then.
    const int written = m_inputChannels == 1
        ? lame->lame_encode_buffer(m_lame, samples, samples, frames, out.data() + at, int(room))
        : lame->lame_encode_buffer_interleaved(m_lame, const_cast<short*>(samples), frames, out.data() + at,
                                               int(room));
    // Zero bytes is a normal result, as LAME holds input back until it can complete a frame. A
    // negative result is an error and leaves out at its old length.
    out.resize(at + size_t(written > 0 ? written : 0));
    return written >= 0;
}

bool Mp3Encoder::Finish(std::vector<uint8_t>& out)
{
    const LameLibrary* lame = m_library;
    if (m_lame == nullptr || lame == nullptr)
        return false;
    const size_t at = out.size();
    out.resize(at + 7200);
    const int written = lame->lame_encode_flush(m_lame, out.data() + at, 7200);
    out.resize(at + size_t(written > 0 ? written : 0));
    // The encoder closes even when the flush failed, so Finish works once per Open.
    Close();
    return written >= 0;
}

void Mp3Encoder::Close()
{
    if (m_lame != nullptr && m_library != nullptr) {
        m_library->lame_close(m_lame);
        // Clearing the handle makes a second Close do nothing, as when the destructor follows
        // Finish.
        m_lame = nullptr;
    }
}
