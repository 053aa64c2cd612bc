/*
 * Checks how a recording is levelled and how the result reaches the disk. Levelling scales the
 * samples in place towards a target peak and returns the percent used, or -1 for silence; it asks
 * back only when the user's gain would go past the target. The writer is opened, stepped portion
 * by portion until Step returns true, and then closed, or aborted midway, and the target name must
 * not show a partial file. The last test joins the two halves by writing an 8-bit capture it has
 * just levelled.
 */
#include "music/songexport/RynAudioFileWriter.h"
#include "music/songexport/RynRecordingGain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(RecordingGain, LevelsTheRecordingAndReportsThePercent)
{
    struct Case {
        const char* what;
        int16_t loudest;
        int32_t target;
        int32_t audioGain;
        bool answerYes;
        int32_t asked;   // -2: no question
        int32_t applied;
        int16_t loudestAfter;
    };
    // The target is in millionths of full scale: 0.95 * 32767 is 31128.65. Over a peak of 16384
    // that is 189.99 %, reported as 189, yet the peak lands on 31129, so the samples are scaled to
    // the target and not by the reported percent. A user gain of 150 on 26000 would give 39000, so
    // 119 is offered; No keeps 150 and clips at 32767.
    const Case cases[] = {
        {"automatic WAV gain", 16384, 950000, 0, false, -2, 189, 31129},
        {"automatic MP3 gain", 16384, 900000, 0, false, -2, 179, 29490},
        {"user gain within reach", 16384, 950000, 150, false, -2, 150, 24576},
        {"user gain too high, No keeps it and clips", 26000, 950000, 150, false, 119, 150, 32767},
        {"user gain too high, Yes takes the maximum", 26000, 950000, 150, true, 119, 119, 31129},
        {"full scale negative sample at 100 %", -32768, 950000, 100, false, 94, 100, -32767},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> samples = {0, 100, c.loudest, -50};
        // Stays -2 unless the callback runs, which shows whether the question was asked.
        int32_t asked = -2;
        const int32_t applied = RynNormalizeRecording(samples, c.target, c.audioGain, [&](int32_t maximum) {
            asked = maximum;
            return c.answerYes;
        });
        EXPECT_EQ(applied, c.applied) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(samples[2], c.loudestAfter) << c.what;
        EXPECT_EQ(samples[0], 0) << c.what;
    }
}

TEST(RecordingGain, SilenceIsLeftAloneAndReported)
{
    std::vector<int16_t> quiet = {0, 32, -32, 0};
    // No callback is needed: with a gain of 0 nothing is asked.
    EXPECT_EQ(RynNormalizeRecording(quiet, 950000, 0, nullptr), -1) << "below a thousandth of full scale";
    EXPECT_EQ(quiet, (std::vector<int16_t>{0, 32, -32, 0}));
    std::vector<int16_t> none;
    EXPECT_EQ(RynNormalizeRecording(none, 950000, 0, nullptr), -1);
    // Halves round away from zero, in both directions.
    EXPECT_EQ(RynScaleRounded(3, 1, 2), 2);
    EXPECT_EQ(RynScaleRounded(-3, 1, 2), -2);
    EXPECT_EQ(RynScaleRounded(7, 1, 3), 2);
}

// An 8-bit capture is levelled as bytes around 128: its loudest byte counts of 127, and no
// byte is scaled out to 0.
TEST(RecordingGain, EightBitCapturesAreLevelledAsBytes)
{
    std::vector<uint8_t> flat(64, 128);
    EXPECT_EQ(RynNormalizeRecording8(flat, 950000, 0, nullptr), -1) << "constant 128 is silence";
    std::vector<uint8_t> bytes = {128, 0, 192, 129};
    int32_t asked = -2;
    // Byte 0 is 128/127 of full scale: at 100 % the largest safe gain is 94 %; No keeps 100 %.
    EXPECT_EQ(RynNormalizeRecording8(bytes, 950000, 100, [&](int32_t maximum) {
        asked = maximum;
        return false;
    }), 100);
    EXPECT_EQ(asked, 94);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 1, 192, 129})) << "clamped to 1, not 0";
    bytes = {128, 64, 160};
    // Byte 64 lies 64 below the middle, so the gain is 0.95 * 127 / 64, or 188 %. It moves to 128
    // - 121 = 7, and 160 moves from 32 to 60 above the middle.
    EXPECT_EQ(RynNormalizeRecording8(bytes, 950000, 0, nullptr), 188);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 7, 188}));
}

class AudioFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        m_folder = fs::temp_directory_path()
            / ("kes-writer-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        m_target = (m_folder / "Song.wav").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Counts whatever is in the folder, so a temporary file left behind shows up as a second
    // entry.
    size_t Entries() const { return size_t(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator())); }
    fs::path m_folder;
    std::string m_target;
};

TEST_F(AudioFileWriterTest, WritesInPortionsAndNamesTheFileAtTheEnd)
{
    // Three seconds of stereo: several portions of 200000 bytes.
    const std::vector<int16_t> samples(size_t(3 * 44100 * 2), 1000);
    CRynAudioFileWriter writer;
    ASSERT_TRUE(writer.OpenWave(m_target, samples, 44100, 2, 16));
    int steps = 0, percent = 0, last = 0;
    // Step returns true on the call that writes the last portion, so 529200 bytes give two false
    // returns and then true.
    while (!writer.Step(percent)) {
        ++steps;
        EXPECT_GT(percent, last);
        last = percent;
        EXPECT_FALSE(fs::exists(m_target)) << "not under its name before it is whole";
    }
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(steps, int(samples.size() * 2 / CRynAudioFileWriter::kPortionBytes));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(fs::file_size(m_target), samples.size() * 2 + 44);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AudioFileWriterTest, AnAbortedWriteLeavesTheOlderFileAndNothingElse)
{
    {
        // The unnamed stream closes at the end of the statement, so the 5 bytes are on disk before
        // the writer opens.
        std::ofstream(m_target) << "older";
    }
    const std::vector<uint8_t> bytes(500000, 0x55);
    CRynAudioFileWriter writer;
    ASSERT_TRUE(writer.OpenBytes(m_target, bytes, std::vector<uint8_t>(128, 'T')));
    int percent = 0;
    // 500000 bytes need three portions, so one step leaves the file unfinished for Abort.
    EXPECT_FALSE(writer.Step(percent));
    writer.Abort();
    EXPECT_EQ(fs::file_size(m_target), 5u);
    EXPECT_EQ(Entries(), 1u);

    // The trailer follows the bytes.
    ASSERT_TRUE(writer.OpenBytes(m_target, bytes, std::vector<uint8_t>(128, 'T')));
    while (!writer.Step(percent)) {
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(fs::file_size(m_target), 500000u + 128u);

    EXPECT_FALSE(writer.OpenBytes((m_folder / "no" / "x.mp3").string(), bytes, {}));
    EXPECT_FALSE(writer.OpenBytes(m_target, {}, {})) << "nothing to write";
}

TEST_F(AudioFileWriterTest, TheFileHoldsTheLevelledBytesInPortionsOf200000)
{
    // Ten seconds of 22.05 kHz mono 8-bit: 220500 bytes, a full-scale negative sample among them.
    std::vector<int16_t> samples(110250 * 2, 8192);
    samples[3] = -32768;
    ASSERT_EQ(RynNormalizeCapture(samples, 8, 950000, 100, [](int32_t) { return false; }), 100);
    CRynAudioFileWriter writer;
    ASSERT_TRUE(writer.OpenWave(m_target, samples, 22050, 1, 8));
    int percent = 0;
    int steps = 0;
    while (!writer.Step(percent))
        ++steps;
    EXPECT_EQ(steps, 1) << "220500 bytes: one portion of 200000 and the rest";
    ASSERT_TRUE(writer.Close());
    std::ifstream file(m_target, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(written.size(), samples.size() + 44);
    // The little-endian size in bytes 4 to 7 leaves out the first 8 bytes of the file: 44 + 220500
    // - 8.
    const uint32_t riffSize = written[4] | written[5] << 8 | written[6] << 16 | uint32_t(written[7]) << 24;
    EXPECT_EQ(riffSize, samples.size() + 36);
    EXPECT_EQ(written[44 + 3], 1) << "the loudest negative byte stays at 1";
    EXPECT_EQ(written[44], 160) << "8192 is byte 160";
}

} // namespace
