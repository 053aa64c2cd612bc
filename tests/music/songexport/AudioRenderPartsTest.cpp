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
    EXPECT_EQ(RynNormalizeRecording(quiet, 950000, 0, nullptr), -1) << "below a thousandth of full scale";
    EXPECT_EQ(quiet, (std::vector<int16_t>{0, 32, -32, 0}));
    std::vector<int16_t> none;
    EXPECT_EQ(RynNormalizeRecording(none, 950000, 0, nullptr), -1);
    // Halves round away from zero, in both directions.
    EXPECT_EQ(RynScaleRounded(3, 1, 2), 2);
    EXPECT_EQ(RynScaleRounded(-3, 1, 2), -2);
    EXPECT_EQ(RynScaleRounded(7, 1, 3), 2);
}

class AudioFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path()
            / ("kes-writer-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        m_target = (m_folder / "Song.wav").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }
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
        std::ofstream(m_target) << "older";
    }
    const std::vector<uint8_t> bytes(500000, 0x55);
    CRynAudioFileWriter writer;
    ASSERT_TRUE(writer.OpenBytes(m_target, bytes, std::vector<uint8_t>(128, 'T')));
    int percent = 0;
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

} // namespace
