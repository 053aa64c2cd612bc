/*
 * Decodes a sound file held in memory and plays it on ALSA's default device from a detached
 * thread. PlayAsync decodes and opens the device on the caller's thread, so those failures can be
 * returned, then hands the PCM handle and the samples to the new thread, which closes the handle
 * on each way out. The stream callbacks let libsndfile read the caller's bytes, which are needed
 * only until Decode returns. A shared counter tells a playing thread that a newer sound has
 * started.
 */
#include "platform/audio/WavePlayer.h"

#include "platform/audio/SndfileLibrary.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Counts the sounds started: a sound still playing stops when a newer one starts.
std::atomic<uint64_t> g_latestSound{0};
// Frames written at a time, so that a newer sound cuts in quickly.
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

// libsndfile reading from memory.
struct MemoryStream {
    // Borrowed from the caller; position stays between 0 and size, so Read never computes a
    // negative remainder.
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t Length(void* user)
{
    return static_cast<MemoryStream*>(user)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->size;
    // A seek beyond either end stops there: 10 past the end of 100 bytes gives 100, and the next
    // Read returns 0.
    s->position = std::clamp<sf_count_t>(base + offset, 0, s->size);
    return s->position;
}

sf_count_t Read(void* out, sf_count_t count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const sf_count_t n = std::min(count, s->size - s->position);
    std::memcpy(out, s->data + s->position, size_t(n));
    s->position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    // The stream is opened for reading, so this just fills its slot in SF_VIRTUAL_IO.
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryStream*>(user)->position;
}

} // namespace

bool WavePlayer::Decode(const void* bytes, size_t size, std::string& samples, int& rate, int& channels)
{
    const SndfileLibrary* sndfile = SndfileLibrary::Get();
    if (bytes == nullptr || size == 0 || sndfile == nullptr)
        return false;
    MemoryStream stream{static_cast<const unsigned char*>(bytes), sf_count_t(size), 0};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* file = sndfile->sf_open_virtual(&io, SFM_READ, &info, &stream);
    if (file == nullptr)
        return false;
    // A hostile header must not ask for more than the bytes could hold.
    const sf_count_t frames = std::min<sf_count_t>(info.frames, sf_count_t(size));
    // sf_readf_short counts frames, not samples, so the buffer needs frames times channels values.
    std::vector<int16_t> pcm(size_t(std::max<sf_count_t>(frames, 0)) * size_t(std::max(info.channels, 1)));
    const sf_count_t read = pcm.empty() ? 0 : sndfile->sf_readf_short(file, pcm.data(), frames);
    sndfile->sf_close(file);
    // Checked after sf_close, so that a refused sound does not leak the handle.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || read <= 0)
        return false;
    // The size follows the frames really read, not those the header announced: 1000 stereo frames
    // make 4000 bytes.
    samples.assign(reinterpret_cast<const char*>(pcm.data()), size_t(read) * size_t(info.channels) * 2);
    rate = info.samplerate;
    channels = info.channels;
    return true;
}

bool WavePlayer::PlayAsync(const void* bytes, size_t size)
{
    std::string samples;
    int rate = 0, channels = 0;
    if (!Decode(bytes, size, samples, rate, channels))
        return false;
    snd_pcm_t* pcm = nullptr;
    // Opened non-blocking so that a busy device fails at once instead of holding up the caller.
    // Blocking mode is restored next, because the thread's writes must wait for room in the
    // buffer.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    if (snd_pcm_nonblock(pcm, 0) < 0
        || snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(channels),
                              unsigned(rate), 1, 100000)
            < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    // Counted only once the device is ready, so a sound that fails to start does not stop the one
    // playing.
    const uint64_t sound = ++g_latestSound;
    std::thread([pcm, samples = std::move(samples), channels, sound]() {
        const auto* at = reinterpret_cast<const int16_t*>(samples.data());
        snd_pcm_uframes_t left = samples.size() / (2 * size_t(channels));
        while (left > 0) {
            if (g_latestSound.load() != sound) {
                // Drop discards the frames already queued, which silences the old sound at once;
                // the drain at the normal end plays them out.
                snd_pcm_drop(pcm);
                snd_pcm_close(pcm);
                return;
            }
            const snd_pcm_sframes_t done = snd_pcm_writei(pcm, at, std::min(left, kChunkFrames));
            if (done < 0) {
                // Recover handles an underrun or a suspend. Neither at nor left has moved, so the
                // same frames are written again.
                if (snd_pcm_recover(pcm, int(done), 1) < 0)
                    break;
                continue;
            }
            // A write may take fewer frames than offered, so both advance by what was accepted.
            at += size_t(done) * size_t(channels);
            left -= snd_pcm_uframes_t(done);
        }
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }).detach();
    return true;
}
