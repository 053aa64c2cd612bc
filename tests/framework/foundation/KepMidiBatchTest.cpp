/*
 * Records MIDI events into a buffer of 32-bit words with no time between them, next to a small
 * header of master volume and reverb. Each event is built in a reused facade, added to the batch,
 * and the resulting words are compared with exact values. Resetting drops the words but not the
 * header.
 */
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Words = std::vector<uint32_t>;

Words BatchWords(const CKepMidiBatch& batch)
{
    const uint32_t* words = batch.GetBuffer();
    // The buffer size is in bytes, so a quarter of it is the number of words.
    return words == nullptr ? Words() : Words(words, words + batch.GetBufferSize() / 4);
}

TEST(KepMidiBatchTest, NewBatchLeavesVolumeAndReverbUnchanged)
{
    CKepMidiBatch batch;
    EXPECT_EQ(batch.GetMasterVolume(), 0x4000);
    EXPECT_EQ(batch.GetReverb(), 0xFFFF);
    EXPECT_EQ(batch.GetBuffer(), nullptr);
    EXPECT_EQ(batch.GetBufferSize(), 0u);
}

TEST(KepMidiBatchTest, RecordsWithoutDeltas)
{
    CKepMidiEvent e;
    CKepMidiBatch batch;
    EXPECT_TRUE(batch.Add(e.SetNoteOn(0, 60, 100)));
    EXPECT_TRUE(batch.Add(e.SetNoteOn(0, 64, 100)));
    EXPECT_EQ(batch.GetBufferSize(), 8u);
    // The status is in the lowest byte: 0x90, then 0x3C = 60 and 0x64 = 100.
    EXPECT_EQ(BatchWords(batch), (Words{0x00643C90, 0x00644090}));

    EXPECT_TRUE(batch.Add(e.SetGeneralMidi(true)));
    EXPECT_TRUE(batch.Add(e.SetTempo(600)));
    EXPECT_TRUE(batch.Add(e.SetNull()));
    // A system exclusive record is a word with the top bit set and the length 6, then its bytes
    // padded with zeros to whole words. Tempo 600 is 1,000,000 microseconds, 0x0F4240, below a top
    // byte of 1.
    EXPECT_EQ(BatchWords(batch), (Words{0x00643C90, 0x00644090, 0x80000006, 0x097F7EF0, 0x0000F701, 0x010F4240,
                                     0x02000000}));

    batch.SetMasterVolume(0x3FFF);
    batch.SetReverb(0);
    batch.Reset();
    EXPECT_EQ(batch.GetBuffer(), nullptr);
    EXPECT_EQ(batch.GetBufferSize(), 0u);
    EXPECT_EQ(batch.GetMasterVolume(), 0x3FFF);  // the header stays
    EXPECT_EQ(batch.GetReverb(), 0);
}

TEST(KepMidiBatchTest, EventsThatCannotBeSentAreFaults)
{
    AssertCapture capture;
    CKepMidiEvent e;
    CKepMidiBatch batch;
    EXPECT_FALSE(batch.Add(e.SetText("text")));
    EXPECT_FALSE(batch.Add(e.SetEndOfTrack()));
    EXPECT_EQ(batch.GetBufferSize(), 0u);
    EXPECT_EQ(capture.Count(), 2u);
}

} // namespace
