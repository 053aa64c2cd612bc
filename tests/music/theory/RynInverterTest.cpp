#include "music/theory/RynInverter.h"

#include "AssertCapture.h"
#include "StandardTypeSets.h"
#include "framework/foundation/KepEventKernel.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kC7 = 0x89200001, kCMajor = 0x89000001, kFMajor = 0x89000006, kC9 = 0x89220001;

CKepEventKernel Settings(uint32_t voices, uint8_t bassTarget, uint8_t spread, uint32_t continuity)
{
    CKepEventKernel settings;
    settings.SetType(0x31050000);
    settings.SetDword(0, voices);
    settings.SetByte(1, bassTarget);
    settings.SetByte(2, spread);
    settings.SetDword(3, continuity);
    return settings;
}

CKepEventKernel Chord(uint32_t pattern, uint8_t bass = 128, std::vector<uint8_t> voicing = {})
{
    CKepEventKernel chord;
    chord.SetType(0x31830001);
    chord.SetDword(0, pattern);
    chord.SetWord(1, uint16_t(pattern & 0xF));
    chord.SetByte(2, bass);
    if (!voicing.empty())
        chord.SetDataArray(voicing);
    return chord;
}

class RynInverterTest : public ::testing::Test {
protected:
    void SetUp() override { LoadStandardSet(m_chords, true, 3); }

    std::vector<uint8_t> Voice(CRynInverter& inverter, const CKepEventKernel& chord)
    {
        inverter.VoiceChord(&chord);
        return inverter.GetVoicing().GetByteArray();
    }

    CRynInverter Make(uint32_t voices, uint8_t bassTarget, uint8_t spread, uint32_t continuity)
    {
        CRynInverter inverter;
        CKepEventKernel settings = Settings(voices, bassTarget, spread, continuity);
        inverter.Setup(&m_chords, &settings);
        return inverter;
    }

    CRynFormulaSettings m_chords;
};

TEST_F(RynInverterTest, ChordTonesRequiredFirstOptionalFromTheTop)
{
    CRynInverter inverter = Make(3, 48, 5, 0);
    EXPECT_EQ(inverter.GetVoiceCount(), 3);
    // Without a bass the root of C7 is dropped: E, B flat and G.
    EXPECT_EQ(Voice(inverter, Chord(kC7)), (std::vector<uint8_t> { 46, 52, 55 }));
    inverter.ClearVoicing();
    // With C in the bass the fifth goes instead.
    EXPECT_EQ(Voice(inverter, Chord(kC7, 48)), (std::vector<uint8_t> { 48, 52, 58 }));
    // Four voices of C9 keep E, B flat, D and G.
    CRynInverter four = Make(4, 48, 5, 0);
    EXPECT_EQ(four.GetVoicing().GetCount(), 0);
    Voice(four, Chord(kC9));
    EXPECT_EQ(four.GetVoicing().GetPitchClasses(), 0x0800 | 0x0020 | 0x2000 | 0x0100);
    EXPECT_EQ(four.GetVoicing().GetCount(), 4);
}

TEST_F(RynInverterTest, BassPlacement)
{
    CRynInverter inverter = Make(3, 48, 5, 0);
    // A bass pitch in the event stays and starts the voicing; extra tones are dropped from the top.
    EXPECT_EQ(Voice(inverter, Chord(kCMajor, 40)), (std::vector<uint8_t> { 40, 43, 48 }));
    // Bass targets outside 9..87 move to the nearest chord pitch inside.
    CRynInverter low = Make(3, 3, 5, 0);
    EXPECT_EQ(Voice(low, Chord(kCMajor)), (std::vector<uint8_t> { 12, 16, 19 }));
    CRynInverter high = Make(3, 100, 5, 0);
    EXPECT_EQ(Voice(high, Chord(kCMajor)), (std::vector<uint8_t> { 84, 88, 91 }));
    CRynInverter one = Make(1, 48, 5, 0);
    EXPECT_EQ(Voice(one, Chord(kCMajor)), (std::vector<uint8_t> { 52 })); // the third alone, nearest the target
}

TEST_F(RynInverterTest, SpanIsLimitedAndSpacingEven)
{
    CRynInverter wide = Make(3, 48, 30, 0);
    std::vector<uint8_t> voicing = Voice(wide, Chord(kCMajor));
    ASSERT_EQ(voicing.size(), 3u);
    EXPECT_EQ(voicing.front(), 48);
    EXPECT_LE(voicing.back(), 48 + 45);
    EXPECT_TRUE(wide.GetVoicing().IsAscending());
    // Five voices of C9 over a span of 48, held to 45: doubled inner tones are dropped where they
    // leave the smallest gaps, and no single octave move evens the spacing further.
    CRynInverter spread = Make(5, 36, 12, 0);
    EXPECT_EQ(Voice(spread, Chord(kC9)), (std::vector<uint8_t> { 36, 46, 52, 62, 79 }));
}

TEST_F(RynInverterTest, ContinuityFollowsThePreviousChord)
{
    CRynInverter fresh = Make(3, 48, 5, 0);
    Voice(fresh, Chord(kC7));
    EXPECT_EQ(Voice(fresh, Chord(kFMajor)), (std::vector<uint8_t> { 48, 53, 57 }));
    CRynInverter follow = Make(3, 48, 5, 100);
    Voice(follow, Chord(kC7));
    EXPECT_EQ(Voice(follow, Chord(kFMajor)), (std::vector<uint8_t> { 45, 48, 53 }));
    // A copy voices a branch without moving the original.
    CRynInverter branch;
    branch.Copy(follow);
    Voice(branch, Chord(kCMajor));
    EXPECT_EQ(follow.GetVoicing().GetByteArray(), (std::vector<uint8_t> { 45, 48, 53 }));
    follow.VoiceChord(nullptr);
    EXPECT_TRUE(follow.GetVoicing().IsEmpty());
}

TEST_F(RynInverterTest, ExplicitVoicing)
{
    CRynInverter inverter = Make(4, 48, 5, 0);
    EXPECT_EQ(Voice(inverter, Chord(kCMajor, 128, { 60, 64 })), (std::vector<uint8_t> { 60, 64, 128, 128 }));
    EXPECT_EQ(Voice(inverter, Chord(kCMajor, 48, { 60, 64 })), (std::vector<uint8_t> { 60, 64, 67, 72 }));
    EXPECT_EQ(Voice(inverter, Chord(kCMajor, 48, { 60, 64, 67, 72, 76 })), (std::vector<uint8_t> { 60, 64, 67, 72 }));
    EXPECT_EQ(Voice(inverter, Chord(kCMajor, 48, { 60, 128 })), (std::vector<uint8_t> { 60, 128, 128, 128 }));
    AssertCapture capture;
    Voice(inverter, Chord(kCMajor, 48, { 61 }));
    EXPECT_EQ(capture.Faults().at(0).substr(0, 5), "A454@");
}

TEST_F(RynInverterTest, Texts)
{
    CRynInverter inverter = Make(3, 48, 5, 0);
    EXPECT_EQ(inverter.GetVoicingText(kC7, 0x0001, 0, 1, false), "");
    Voice(inverter, Chord(kC7));
    EXPECT_EQ(inverter.GetVoicingText(kC7, 0x0001, 0, 1, false), "Bb3,E,G");
    EXPECT_EQ(inverter.GetVoicingText(kC7, 0, 0, 1, true), "Bb2,E,G");
    EXPECT_EQ(inverter.GetBassText(kC7, 0x0001, 0, 1, false), "Bb3");
    EXPECT_EQ(inverter.GetVoicingText(0x89080001, 0x0001, 0, 1, false), "");
}

TEST_F(RynInverterTest, StoredSettingsAndChordsOutOfRangeStaySafe)
{
    AssertCapture capture;
    // A chord pattern that names no root has no tones: reported, and nothing is voiced.
    CRynInverter inverter = Make(3, 48, 5, 0);
    Voice(inverter, Chord(kCMajor));
    EXPECT_TRUE(Voice(inverter, Chord(kCMajor & 0xFFFFFF00u)).empty());
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A256@");
    // A huge voice count pads an explicit voicing to one voice per MIDI pitch at most.
    CRynInverter huge = Make(0x7FFFFFFF, 48, 255, 0);
    EXPECT_EQ(Voice(huge, Chord(kCMajor, 128, { 60, 64 })).size(), 128u);
    // A continuity far outside 0-100 still places the next chord.
    CRynInverter odd = Make(3, 48, 5, 0x7FFFFFFF);
    Voice(odd, Chord(kCMajor));
    EXPECT_EQ(Voice(odd, Chord(kFMajor)).size(), 3u);
}

TEST_F(RynInverterTest, MisuseIsReported)
{
    AssertCapture capture;
    CRynInverter unset;
    CKepEventKernel chord = Chord(kCMajor);
    unset.VoiceChord(&chord);
    CKepEventKernel other = Settings(3, 48, 5, 0);
    unset.VoiceChord(&other);
    CRynInverter inverter = Make(3, 48, 5, 0);
    inverter.VoiceChord(&other);
    CKepEventKernel empty = Chord(0);
    inverter.VoiceChord(&empty);
    CKepEventKernel unknown = Chord(0x89080001);
    inverter.VoiceChord(&unknown);
    inverter.Setup(&m_chords, &chord);
    const char* expected[] = { "A254@", "A254@", "A255@", "A256@", "A270@", "A94@" };
    ASSERT_EQ(capture.Count(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(capture.Faults()[i].substr(0, std::string(expected[i]).size()), expected[i]);
}

} // namespace
