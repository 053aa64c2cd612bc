/*
 * Exercises an audio codec through its whole cycle: enumerate encoders by format tag, resolve a
 * wanted choice against what is offered, open it on 16-bit interleaved stereo samples, call
 * Convert until it returns true, then read the output and close. The fixture tests share an
 * enumerated MPEG Layer-3 codec, while the PCM test enumerates its own, because PCM formats are
 * listed and described but refused by Open. Progress and output are checked after each slice,
 * since the output pointer stays null until the conversion has finished.
 */
#include "music/exchange/RynAudioCodec.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMp3[] = {CRynAudioCodec::kTagMpegLayer3};

// GoogleTest builds a new fixture for each test, so an open conversion in one cannot reach the
// next. A failed ASSERT in SetUp skips the test body, which therefore can count on a filled list.
class AudioCodecTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_codec.Enumerate(kMp3, 1)); }
    CRynAudioCodec m_codec;
};

TEST_F(AudioCodecTest, ListsTheEncoderItsTypeAndItsFormatsOnce)
{
    ASSERT_EQ(m_codec.GetEntryCount(), 2);
    EXPECT_EQ(m_codec.GetEntry(0).formatTag, 0u) << "the codec comes before its types";
    EXPECT_EQ(m_codec.GetEntry(1).name, "MPEG Layer-3");
    const std::vector<RynCodecItem> drivers = m_codec.DriverItems();
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].text, " " + m_codec.GetEntry(0).name);
    // The item's data is the driver id, the same key that each format carries as driverId.
    const std::vector<RynCodecItem> formats = m_codec.FormatItems(int(drivers[0].data), CRynAudioCodec::kTagMpegLayer3);
    ASSERT_EQ(int(formats.size()), m_codec.GetFormatCount());
    EXPECT_EQ(formats[0].text, " 320 kBit/s, 44,100 Hz, Stereo");
    // Looking up a format by its five fields must lead back to its own index; two entries with
    // equal fields would share one result, and one of them would fail here.
    for (int i = 0; i < m_codec.GetFormatCount(); ++i) {
        const RynCodecFormat& f = m_codec.GetFormat(i);
        EXPECT_EQ(m_codec.FindFormat(f.driverId, f.formatTag, f.samplesPerSecond, f.averageBytesPerSecond, f.channels),
                  i);
    }
    CRynAudioCodec none;
    const uint32_t adpcm[] = {2};
    EXPECT_FALSE(none.Enumerate(adpcm, 1)) << "no encoder writes that tag";
    RynCodecChoice choice;
    EXPECT_FALSE(none.ResolveChoice(choice));
    EXPECT_EQ(none.Describe(choice), "");
}

TEST_F(AudioCodecTest, ChoicesResolveToWhatIsThere)
{
    const std::string name = m_codec.GetEntry(0).name;
    struct Case {
        const char* what;
        RynCodecChoice in;
        RynCodecChoice out;
    };
    // Values run name, tag, samples per second, bytes per second, channels. Bytes times 8 give the
    // bit rate: 16000 is 128 kBit/s, and the fallback's 40000 is the 320 kBit/s format that heads
    // the list.
    const Case cases[] = {
        {"a listed format stays", {name, 0x55, 22050, 8000, 1}, {name, 0x55, 22050, 8000, 1}},
        {"an unknown codec becomes the first, keeping the format it offers", {"Old Codec", 0x55, 44100, 16000, 2},
         {name, 0x55, 44100, 16000, 2}},
        {"tag 0 takes the first type", {name, 0, 44100, 16000, 2}, {name, 0x55, 44100, 16000, 2}},
        {"a format not offered takes the first", {name, 0x55, 48000, 16000, 2}, {name, 0x55, 44100, 40000, 2}},
    };
    for (const Case& c : cases) {
        // ResolveChoice rewrites its argument, so it gets a copy and the table stays constant.
        RynCodecChoice choice = c.in;
        ASSERT_TRUE(m_codec.ResolveChoice(choice)) << c.what;
        EXPECT_EQ(choice.name, c.out.name) << c.what;
        EXPECT_EQ(choice.formatTag, c.out.formatTag) << c.what;
        EXPECT_EQ(choice.samplesPerSecond, c.out.samplesPerSecond) << c.what;
        EXPECT_EQ(choice.averageBytesPerSecond, c.out.averageBytesPerSecond) << c.what;
        EXPECT_EQ(choice.channels, c.out.channels) << c.what;
    }
    const RynCodecChoice choice{name, 0x55, 44100, 16000, 2};
    EXPECT_EQ(m_codec.Describe(choice), name + "\r\nMPEG Layer-3\r\n128 kBit/s, 44,100 Hz, Stereo");
    EXPECT_EQ(m_codec.EstimateSize(choice, 176400), 16000u) << "one second of source";
    EXPECT_EQ(m_codec.EstimateSize(choice, 6), 1u) << "0.54 bytes round to the nearest byte";
    EXPECT_EQ(m_codec.EstimateSize(choice, 5), 0u) << "0.45 bytes round down";
}

TEST_F(AudioCodecTest, ConvertsInSlicesUntilFinished)
{
    // Three seconds of a tone.
    std::vector<int16_t> source(size_t(3 * 44100 * 2));
    // 0.0627 radians a sample is about 440 Hz at 44100 samples a second (0.0627 * 44100 / 6.283).
    for (size_t i = 0; i < source.size() / 2; ++i)
        source[2 * i] = source[2 * i + 1] = int16_t(8000 * std::sin(double(i) * 0.0627));
    RynCodecChoice choice{m_codec.GetEntry(0).name, 0x55, 44100, 16000, 2};
    EXPECT_EQ(m_codec.GetOutput(), nullptr);
    ASSERT_TRUE(m_codec.Open(source, choice));
    int percent = 0, last = 0, steps = 0;
    // A short budget: one second of audio a call.
    while (!m_codec.Convert(1, percent)) {
        // Strictly greater, starting from 0: each unfinished call has to report progress, or a
        // caller looping on Convert could spin without end.
        EXPECT_GT(percent, last);
        last = percent;
        EXPECT_EQ(m_codec.GetOutput(), nullptr);
        ++steps;
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(percent, 100);
    ASSERT_NE(m_codec.GetOutput(), nullptr);
    // Three seconds at 128 kbit/s, the last frames flushed in.
    EXPECT_NEAR(double(m_codec.GetOutput()->size()), 48000.0, 3000.0);
    EXPECT_TRUE(m_codec.Convert(15, percent)) << "a finished conversion answers at once";
    EXPECT_EQ(percent, 100);
    m_codec.Close();
    EXPECT_EQ(m_codec.GetOutput(), nullptr);

    AssertCapture capture;
    // Without an open conversion Convert reports a fault yet still returns true, so a loop waiting
    // for it ends.
    EXPECT_TRUE(m_codec.Convert(15, percent)) << "not open";
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A434@");
}

// A format at another rate or with one channel first becomes PCM at that rate and channel
// count (0 to 50 percent), then is encoded (50 to 100): a one-stage conversion of four seconds
// can report four values at most.
TEST_F(AudioCodecTest, OtherRatesAndMonoConvertInTwoStagesOfHalfTheProgressEach)
{
    std::vector<int16_t> source(size_t(4 * 44100 * 2));
    for (size_t i = 0; i < source.size() / 2; ++i) {
        source[2 * i] = int16_t(8000 * std::sin(double(i) * 0.0627));
        // The right channel is inverted at half level, so the mono mean keeps a quarter of the
        // left: a peak of 8000 gives (8000 - 4000) / 2 = 2000. Inverted at full level, it would
        // cancel to silence.
        source[2 * i + 1] = int16_t(-source[2 * i] / 2);
    }
    struct Case {
        uint32_t rate;
        uint16_t channels;
        uint8_t mode;  // the channel mode of the stream's frame headers: 3 mono
    };
    // The cases change both rate and channel count, the rate alone, and the channel count alone;
    // each needs the PCM stage.
    for (const Case c : {Case{22050, 1, 3}, Case{11025, 2, 1}, Case{44100, 1, 3}}) {
        RynCodecChoice choice{m_codec.GetEntry(0).name, 0x55, c.rate, 0, c.channels};
        // Runs from the last format to the first and overwrites on each match, so the match
        // nearest the head of the list wins.
        for (int i = m_codec.GetFormatCount(); i-- > 0;)
            if (m_codec.GetFormat(i).samplesPerSecond == c.rate && m_codec.GetFormat(i).channels == c.channels)
                choice.averageBytesPerSecond = m_codec.GetFormat(i).averageBytesPerSecond;  // the highest
        ASSERT_TRUE(m_codec.Open(source, choice)) << c.rate;
        std::vector<int> percents;
        int percent = 0;
        while (!m_codec.Convert(1, percent))
            percents.push_back(percent);
        percents.push_back(percent);
        // Each second of the four adds a quarter of a stage's 50 percent, 12.5, with halves
        // rounded up: 12.5 gives 13, 37.5 gives 38, 62.5 gives 63. A call may pass over a value,
        // but may not report one outside this list.
        const std::vector<int> stages{13, 25, 38, 50, 63, 75, 88, 100};
        for (size_t k = 0; k < percents.size(); ++k) {
            EXPECT_NE(std::find(stages.begin(), stages.end(), percents[k]), stages.end()) << c.rate << " " << k;
            if (k > 0)
                EXPECT_GT(percents[k], percents[k - 1]) << c.rate;
        }
        EXPECT_GE(percents.size(), 5u) << c.rate << ": the PCM stage reports its own half";
        EXPECT_EQ(percents.back(), 100);
        const std::vector<uint8_t>* output = m_codec.GetOutput();
        ASSERT_NE(output, nullptr);
        ASSERT_GT(output->size(), 4u);
        EXPECT_EQ((*output)[0], 0xFF) << "a frame header, no tag or container";
        // The top two bits of the fourth header byte hold the channel mode; the stereo case
        // expects 1, joint stereo.
        EXPECT_EQ((*output)[3] >> 6, c.mode) << c.rate;
        EXPECT_NEAR(double(output->size()), 4.0 * choice.averageBytesPerSecond, 0.1 * 4.0 * choice.averageBytesPerSecond)
            << c.rate;
        m_codec.Close();
    }
}

} // namespace

namespace {

TEST(AudioCodecPcm, WaveFormatsAreListedAsThePcmCodecsQualities)
{
    CRynAudioCodec codec;
    const uint32_t pcm[] = {CRynAudioCodec::kTagPcm};
    ASSERT_TRUE(codec.Enumerate(pcm, 1));
    EXPECT_EQ(codec.GetFormatCount(), 12);
    // Each code is a single bit, from bit 0 (0x001) to bit 11 (0x800), so both ends of the twelve
    // formats are tried. 0x1000 below is the next bit up and yields tag 0.
    for (const uint32_t code : {0x001u, 0x020u, 0x040u, 0x800u}) {
        RynCodecChoice choice = CRynAudioCodec::PcmChoice(code);
        ASSERT_TRUE(codec.ResolveChoice(choice));
        EXPECT_EQ(CRynAudioCodec::PcmWaveFormat(choice), code) << "the same format after resolving";
    }
    EXPECT_EQ(codec.Describe(CRynAudioCodec::PcmChoice(0x040)), "PCM Wave\r\nPCM\r\n22,050 Hz, 16 Bit, Mono");
    EXPECT_EQ(CRynAudioCodec::PcmChoice(0x1000).formatTag, 0u) << "not a wave format";
    // The source holds samples, so the refusal below comes from the format and not from empty
    // input.
    std::vector<int16_t> source(100);
    RynCodecChoice choice = CRynAudioCodec::PcmChoice(0x800);
    EXPECT_FALSE(codec.Open(source, choice)) << "PCM is written as rendered";
}

} // namespace
