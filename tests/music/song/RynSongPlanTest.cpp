/*
 * Checks the text forms of song plans and sound elements. The plan tests fill a plan with Add,
 * write it with WriteText, read it back with ReadText, and let Validate compare its entries with a
 * list of section ids. The sound element tests parse tab-separated fields against a definition,
 * whose mask picks the fields that count and whose values are the fallback. Objects are built
 * fresh in each test and the two shared definitions are constants, so the tests do not depend on
 * their order.
 */
#include "music/song/RynSongPlan.h"
#include "music/song/RynSoundElement.h"

#include <gtest/gtest.h>

namespace {

TEST(SongPlan, WritesAndReadsEntries)
{
    CRynSongPlan plan;
    std::string text;
    plan.WriteText(text);
    EXPECT_EQ(text, "");
    plan.Add(1, 1);
    plan.Add(0x1A, 2);
    plan.Add(1, 1);
    plan.WriteText(text);
    // Ids are written in hex, and a repeated entry stays an entry of its own: the second 1,1 is
    // neither merged with the first nor dropped.
    EXPECT_EQ(text, "1,1|1A,2|1,1");

    CRynSongPlan back;
    ASSERT_TRUE(back.ReadText(text));
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetAt(1)->sectionId, 0x1Au);
    EXPECT_EQ(back.GetAt(1)->repeatCount, 2);
}

TEST(SongPlan, ReadStopsAtTheFirstBadItemAndKeepsWhatCameBefore)
{
    struct Case {
        const char* text;
        bool ok;
        int count;
        uint32_t firstId;
        int32_t firstCount;
    };
    // Ids are read as hex and counts as decimal, so "A,3" gives id 10. In the last row 10001 hex
    // is 2^16 + 1 and 4294967297 is 2^32 + 1, which is why cutting them to 16 and 32 bits would
    // leave 1. A trailing bar counts as an empty, bad item after a good one.
    const Case cases[] = {
        {"", false, 0, 0, 0},         {"1,1|2,0", false, 1, 1, 1}, {"1,1|", false, 1, 1, 1},
        {"A,3", true, 1, 10, 3},      {"10,3", true, 1, 16, 3},    {"1", false, 0, 0, 0},
        {"x,1", false, 0, 0, 0},      {"1,-4", false, 0, 0, 0},
        // Numbers longer than their fields are refused, not wrapped to section 1 or count 1.
        {"10001,1", false, 0, 0, 0},  {"1,4294967297", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CRynSongPlan plan;
        // The plan starts with an entry so that a refused read is seen to clear it too: a count of
        // 0 means that 7,7 is gone.
        plan.Add(7, 7);
        EXPECT_EQ(plan.ReadText(c.text), c.ok) << c.text;
        // This has to be an ASSERT, because GetAt(0) is dereferenced below.
        ASSERT_EQ(plan.GetCount(), c.count) << c.text;
        if (c.count > 0) {
            EXPECT_EQ(plan.GetAt(0)->sectionId, c.firstId) << c.text;
            EXPECT_EQ(plan.GetAt(0)->repeatCount, c.firstCount) << c.text;
        }
    }
}

TEST(SongPlan, ValidateNeedsKnownSectionsAndPositiveCounts)
{
    const std::vector<uint32_t> ids {1, 2};
    CRynSongPlan plan;
    // An empty plan is valid, since it names no unknown section.
    EXPECT_TRUE(plan.Validate(ids));
    plan.Add(2, 1);
    EXPECT_TRUE(plan.Validate(ids));
    for (const auto& [id, count] : {std::pair<uint32_t, int32_t>{0, 1}, {1, 0}, {3, 1}}) {
        CRynSongPlan bad;
        // The bad entry goes into a copy of a plan known to be valid, so it alone can cause the
        // refusal: id 0 and id 3 are not in the list, and 1,0 has a known id but no repeats.
        bad.Copy(plan);
        bad.Add(id, count);
        EXPECT_FALSE(bad.Validate(ids)) << id << "," << count;
    }
}

// The numbers after the mask stand in the order of the text fields: level, voice, timing,
// duration, pitch, octave. Timing and pitch are not in this mask.
const RynSoundElementDefinition kChord {101, CRynSoundElement::kLevel | CRynSoundElement::kVoice |
                                                 CRynSoundElement::kDuration | CRynSoundElement::kOctave,
                                        90, 3, 0, 2, 0, 5};
const RynSoundElementDefinition kMetronome {105, CRynSoundElement::kLevel | CRynSoundElement::kVoice |
                                                     CRynSoundElement::kPitch,
                                            100, 0, 0, 0, 76, 0};

TEST(SoundElement, WritesAllSixFieldsAndReadsOnlyTheMaskedOnes)
{
    CRynSoundElement element;
    element.id = 101;
    element.level = 100;
    element.duration = 4;
    element.octave = 4;
    std::string text;
    element.WriteText(text);
    EXPECT_EQ(text, "64\t0\t0\t4\t0\t4");

    CRynSoundElement metronome;
    // The fields are hex: 53 is 83, 73 is 115 and 48 is 72. The three FF fields lie outside the
    // metronome's mask, so they are neither refused nor stored.
    ASSERT_TRUE(metronome.ReadText("53\t73\tFF\tFF\t48\tFF", &kMetronome));
    EXPECT_EQ(metronome.id, 105);
    EXPECT_EQ(metronome.level, 83);
    EXPECT_EQ(metronome.voice, 115);
    EXPECT_EQ(metronome.pitch, 72);
    EXPECT_EQ(metronome.timing, 0);
    EXPECT_EQ(metronome.duration, 0);
    EXPECT_EQ(metronome.octave, 0);
}

TEST(SoundElement, BadTextLeavesTheDefinitionDefaults)
{
    // One thing is wrong in each text: level C8 (200), a missing sixth field, duration 7, a voice
    // that is not hex. The last three begin with a good level of 64 (100), yet 90 is expected, so
    // no field may be kept from a text that fails later.
    for (const char* text : {"C8\t0\t0\t4\t0\t4", "64\t0\t0\t4\t0", "64\t0\t0\t7\t0\t4", "64\tz\t0\t4\t0\t4"}) {
        CRynSoundElement element;
        EXPECT_FALSE(element.ReadText(text, &kChord)) << text;
        EXPECT_EQ(element.id, 101);
        EXPECT_EQ(element.level, 90);
        EXPECT_EQ(element.voice, 3);
        EXPECT_EQ(element.duration, 2);
        EXPECT_EQ(element.octave, 5);
    }
    CRynSoundElement none;
    EXPECT_FALSE(none.ReadText("1\t1\t1\t1\t1\t1", nullptr));
    EXPECT_EQ(none.id, 0);
}

TEST(SoundElement, KeysCarryTheIdInDecimal)
{
    EXPECT_EQ(SoundElementKey(101), "Item101");
    EXPECT_EQ(ParseSoundElementKey("Item101"), 101);
    // 0 is the answer for a key without an id, whether the number is missing or the prefix does
    // not match exactly.
    EXPECT_EQ(ParseSoundElementKey("Item"), 0);
    EXPECT_EQ(ParseSoundElementKey("Items101"), 0);
}

} // namespace
