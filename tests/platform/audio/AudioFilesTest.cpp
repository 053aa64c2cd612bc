/*
 * Drives the audio writers and decoders with generated samples and judges the results from
 * outside. WAV data passes through WaveFileWriter into an open AudioFileOutput, and the writer is
 * closed before the output is committed; libsndfile or WavePlayer then reads the bytes back. The
 * MP3 test stays in memory and inspects the first frame header with mp3probe. Tests that touch the
 * disk work in a folder of their own, made before and removed after each test.
 */
#include "platform/audio/AudioFileOutput.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/WaveFileWriter.h"
#include "platform/audio/WavePlayer.h"
#include "tests/platform/audio/Mp3Probe.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class AudioFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test programs running at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path()
            / ("kes-audio-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // The directory order is unspecified, so comparing the result with a whole list is dependable
    // only while one name is expected.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Gives interleaved stereo with the same 440 Hz tone on both sides, so the vector holds twice
    // as many samples as frames. The pitch assumes 44100 frames a second, and the amplitude must
    // fit in 16 bits.
    static std::vector<int16_t> Sine(int frames, int amplitude)
    {
        std::vector<int16_t> samples(size_t(frames) * 2);
        for (int i = 0; i < frames; ++i)
            samples[2 * i] = samples[2 * i + 1] = int16_t(amplitude * std::sin(i * 2 * M_PI * 440 / 44100));
        return samples;
    }
    fs::path m_folder;
};

TEST_F(AudioFilesTest, OutputAppearsUnderItsNameOnlyWhenCommitted)
{
    const std::string target = (m_folder / "song.mp3").string();
    {
        // These ten bytes are what the size check after Abort looks for; the new content has
        // three, so the two cannot be confused.
        std::ofstream(target) << "older take";
    }
    {
        AudioFileOutput output;
        ASSERT_TRUE(output.Open(target));
        ASSERT_TRUE(output.Write("new", 3));
        EXPECT_EQ(Names().size(), 2u) << "the work goes to a file beside the target";
        output.Abort();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(fs::file_size(target), 10u) << "an aborted write keeps the older file";
    {
        // The inner scope makes the destructor run before the folder is listed again.
        AudioFileOutput output;
        ASSERT_TRUE(output.Open(target));
        ASSERT_TRUE(output.Write("new", 3));
        // Destroyed without a commit, as when the program gives up half way.
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"song.mp3"});
    AudioFileOutput output;
    ASSERT_TRUE(output.Open(target));
    ASSERT_TRUE(output.Write("new", 3));
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(Names(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(fs::file_size(target), 3u);
    // The committed file must be readable by its owner and not writable by everyone, whatever
    // permissions the working file had.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_write, fs::perms::none);
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_read, fs::perms::none);

    // Open must fail when the folder is missing rather than create it.
    AudioFileOutput nowhere;
    EXPECT_FALSE(nowhere.Open((m_folder / "missing" / "song.mp3").string()));
}

TEST_F(AudioFilesTest, WaveFilesReadBackWithTheirFormatAndSamples)
{
    struct Case {
        int rate, channels, bits;
    };
    for (const Case c : {Case{44100, 2, 16}, Case{22050, 1, 16}, Case{11025, 2, 8}}) {
        const std::string target = (m_folder / "take.wav").string();
        // A tenth of a second, rounded down to whole frames: 11025 / 10 gives 1102 frames, or 2204
        // samples in stereo.
        std::vector<int16_t> samples(size_t(c.rate / 10) * size_t(c.channels));
        // A ramp from -25600 to 25344 in steps of 256, which covers both signs without overflowing
        // 16 bits.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t((i % 200) * 256 - 25600);
        AudioFileOutput output;
        ASSERT_TRUE(output.Open(target));
        WaveFileWriter writer;
        ASSERT_TRUE(writer.Open(output, c.rate, c.channels, c.bits));
        const int64_t frames = int64_t(samples.size()) / c.channels;
        // Two writes show that the second continues where the first ended. Lengths count frames
        // but the pointer moves by samples, hence the factor of channels; 2205 frames split into
        // 1102 and 1103.
        ASSERT_TRUE(writer.Write(samples.data(), frames / 2));
        ASSERT_TRUE(writer.Write(samples.data() + frames / 2 * c.channels, frames - frames / 2));
        ASSERT_TRUE(writer.Close());
        ASSERT_TRUE(output.Commit());

        // For 4410 stereo frames of 16 bits this is 17640, so the file has 17684 bytes. The data
        // size is even in all three cases, so no RIFF padding byte enters the sum.
        const uint64_t dataBytes = uint64_t(frames) * c.channels * c.bits / 8;
        EXPECT_EQ(fs::file_size(target), dataBytes + 44) << "the plain 44-byte header, " << c.bits << " bits";
        SF_INFO info{};
        SNDFILE* file = sf_open(target.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, frames);
        // WAV stores 8-bit samples unsigned and 16-bit samples signed, so the expected subtype
        // depends on the width.
        EXPECT_EQ(info.format, SF_FORMAT_WAV | (c.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
        std::vector<int16_t> back(samples.size());
        EXPECT_EQ(sf_readf_short(file, back.data(), frames), frames);
        sf_close(file);
        // The odd stride lands on both channels in turn. Sixteen bits must return exactly; eight
        // bits may be off by one 8-bit step, which is 256 on the 16-bit scale.
        for (size_t i = 0; i < samples.size(); i += 97)
            EXPECT_NEAR(back[i], samples[i], c.bits == 8 ? 256 : 0) << i;
    }
}

TEST_F(AudioFilesTest, Mp3FramesCarryTheChosenRateAndBitRate)
{
    const std::vector<Mp3Format> formats = Mp3Encoder::Formats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front(), (Mp3Format{44100, 2, 320})) << "the best first";
    EXPECT_EQ(formats[1], (Mp3Format{44100, 2, 256}));
    EXPECT_NE(std::find(formats.begin(), formats.end(), Mp3Format{44100, 2, 32}), formats.end());
    EXPECT_NE(std::find(formats.begin(), formats.end(), Mp3Format{22050, 1, 64}), formats.end());
    EXPECT_EQ(std::find(formats.begin(), formats.end(), Mp3Format{11025, 2, 320}), formats.end())
        << "MPEG-2.5 has no such bit rate";

    const std::vector<int16_t> second = Sine(44100, 12000);
    // Both formats get the same 44100 Hz stereo input, so the second also requires the encoder to
    // halve the rate and mix down to mono while still lasting one second. At 192 kbps that second
    // is 192 * 125 = 24000 bytes, with 3600 allowed either way.
    for (const Mp3Format format : {Mp3Format{44100, 2, 192}, Mp3Format{22050, 1, 48}}) {
        Mp3Encoder encoder;
        ASSERT_TRUE(encoder.Open(format));
        std::vector<uint8_t> out;
        ASSERT_TRUE(encoder.Encode(second.data(), 44100, out));
        // The size check below counts the whole stream, so it has to come after Finish has
        // delivered what the encoder still held.
        ASSERT_TRUE(encoder.Finish(out));
        const mp3probe::Frame frame = mp3probe::FirstFrame(out);
        ASSERT_TRUE(frame.valid);
        EXPECT_EQ(frame.kbps, format.kbps);
        EXPECT_EQ(frame.sampleRate, format.sampleRate);
        EXPECT_EQ(frame.channels, format.channels);
        // A constant bit rate stream of one second (plus the encoder's padding).
        EXPECT_NEAR(double(out.size()), format.kbps * 125.0, format.kbps * 125.0 * 0.15);
        EXPECT_FALSE(mp3probe::HasTag(out)) << "the tag is the caller's";
    }
    Mp3Encoder refused;
    // 100 kbps is not among the MPEG-1 Layer III bit rates, so Open must refuse it rather than
    // pick a neighbour.
    EXPECT_FALSE(refused.Open({44100, 2, 100}));
}

} // namespace

namespace {

TEST_F(AudioFilesTest, WaveBytesDecodeForPlaybackAndNonsenseIsRefused)
{
    const std::string target = (m_folder / "ding.wav").string();
    std::vector<int16_t> samples = Sine(4410, 8000);
    {
        // The scope ends the writer and the output before the file is read back.
        AudioFileOutput output;
        ASSERT_TRUE(output.Open(target));
        WaveFileWriter writer;
        ASSERT_TRUE(writer.Open(output, 44100, 2, 16));
        ASSERT_TRUE(writer.Write(samples.data(), 4410));
        ASSERT_TRUE(writer.Close());
        ASSERT_TRUE(output.Commit());
    }
    const std::vector<uint8_t> bytes = mp3probe::ReadAll(target);
    std::string pcm;
    int rate = 0, channels = 0;
    ASSERT_TRUE(WavePlayer::Decode(bytes.data(), bytes.size(), pcm, rate, channels));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    // The decoded text holds raw bytes, two for each sample: 8820 samples give 17640. A mismatch
    // has to stop the test here, because memcmp below takes its length from pcm and could run past
    // samples.
    ASSERT_EQ(pcm.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(pcm.data(), samples.data(), pcm.size()), 0);

    // The signatures are right and the little-endian size field claims 0x7FFFFFFF bytes, but no
    // valid chunk follows.
    const std::string garbage = "RIFF\xff\xff\xff\x7fWAVEnot really a sound";
    EXPECT_FALSE(WavePlayer::Decode(garbage.data(), garbage.size(), pcm, rate, channels));
    EXPECT_FALSE(WavePlayer::Decode(nullptr, 0, pcm, rate, channels));
    EXPECT_FALSE(WavePlayer::PlayAsync(garbage.data(), garbage.size()));
    // A header that claims far more samples than the bytes hold decodes what is there.
    std::vector<uint8_t> lying = bytes;
    // Bytes 40 to 43 of the 44-byte header hold the data chunk's length, low byte first, so it now
    // reads 0x7FFFFFFF.
    lying[40] = lying[41] = lying[42] = 0xFF;
    lying[43] = 0x7F;
    // Refusing the header is accepted too; if it decodes, the result may not be larger than the
    // input.
    if (WavePlayer::Decode(lying.data(), lying.size(), pcm, rate, channels)) {
        EXPECT_LE(pcm.size(), lying.size());
    }
}

} // namespace
