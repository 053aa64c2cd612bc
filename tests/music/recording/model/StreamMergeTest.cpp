#include <gtest/gtest.h>

#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/recording/model/RynStreamMerge.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// A built stream holding short messages at the given ticks (of its own resolution).
void MakeStream(CKepMidiStream& stream, int32_t ticksPerQuarter, const std::vector<std::pair<uint32_t, uint32_t>>& at)
{
    const CKepMidiTrack none;
    const CKepEventArray* tracks[] = {&none};
    stream.Build(1, tracks, 1200, 100, 0, ticksPerQuarter, 0, KEP_NONE, false, 0);
    uint32_t last = 0;
    for (const auto& [tick, message] : at) {
        stream.AppendRecord(tick - last, message, nullptr, 0);
        last = tick;
    }
}

// (absolute tick, event word) of every record; the test streams have no long ones.
std::vector<std::pair<uint32_t, uint32_t>> Records(const CKepMidiStream& stream)
{
    std::vector<std::pair<uint32_t, uint32_t>> records;
    const uint32_t* words = stream.GetBuffer();
    uint32_t tick = 0;
    for (uint32_t pos = 0; pos + 1 < stream.GetBufferSize() / 4; pos += 2) {
        tick += words[pos];
        records.push_back({tick, words[pos + 1]});
    }
    return records;
}

} // namespace

TEST(StreamMerge, RecordsOfBothStreamsComeInTimeOrderAtTheFirstStreamsResolution)
{
    CKepMidiStream loop, overdub, merged;
    MakeStream(loop, 480, {{0, 0x403C90}, {480, 0x003C90}});
    MakeStream(overdub, 240, {{120, 0x404090}, {240, 0x004090}}); // ticks 240 and 480 at 480 a quarter
    ASSERT_TRUE(RynMergeStreams(loop, overdub, merged));
    EXPECT_EQ(merged.GetTicksPerQuarter(), 480);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0, 0x403C90}, {240, 0x404090}, {480, 0x003C90}, {480, 0x004090}}; // the first stream first on a tie
    EXPECT_EQ(Records(merged), expected);
}

TEST(StreamMerge, AStreamThatIsNotReadyGivesNothing)
{
    CKepMidiStream loop, unbuilt, merged;
    MakeStream(loop, 480, {{0, 0x403C90}});
    EXPECT_FALSE(RynMergeStreams(loop, unbuilt, merged));
    EXPECT_FALSE(merged.IsReady());
}
