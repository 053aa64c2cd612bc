// Capturing a chord or scale from held keys: timestamped note messages go in as the sound
// service reports them (one channel mask per key), the capture delay decides when the held
// keys count, and the captured notes become the cell's event.
#include "framework/foundation/KepEventKernel.h"
#include "music/tools/model/RynPatternCapture.h"

#include "tests/music/tools/ToolTypeSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A keyboard as the sound service sees it: each note's word holds the channels that hold it.
class Keyboard {
public:
    explicit Keyboard(CRynPatternCapture& capture, uint16_t channelMask = 0xFFFF)
        : capture_(capture), mask_(channelMask) { }
    // A short message (status, key, velocity) arriving at a time in milliseconds.
    void Message(int64_t time, uint8_t status, uint8_t key, uint8_t velocity = 100)
    {
        const uint16_t channel = uint16_t(1u << (status & 0x0F));
        if ((status & 0xF0) == 0x90 && velocity > 0)
            words_[key] |= channel;
        else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90)
            words_[key] &= uint16_t(~channel);
        capture_.OnKeyStates(words_, mask_, time);
    }
    void Press(int64_t time, std::initializer_list<uint8_t> keys)
    {
        for (uint8_t key : keys)
            Message(time, 0x90, key);
    }
    void Release(int64_t time, std::initializer_list<uint8_t> keys)
    {
        for (uint8_t key : keys)
            Message(time, 0x80, key, 0);
    }

private:
    CRynPatternCapture& capture_;
    uint16_t mask_;
    uint16_t words_[128] = {};
};

using Notes = std::vector<uint8_t>;

struct Event {
    uint32_t pattern;
    uint8_t bass;
    Notes voicing;
};

Event Read(const CRynPatternCapture& capture, uint32_t pattern, int mode)
{
    std::unique_ptr<CKepEventKernel> kernel(capture.MakeEvent(pattern, mode));
    return {uint32_t(kernel->GetLong(0)), kernel->GetByte(2), kernel->GetDataArray()};
}

TEST(RynPatternCaptureTest, HeldChordIsCapturedAfterTheDelayAndBecomesTheCellsChord)
{
    CRynFormulaSettings types;
    LoadToolSet(types, true);
    CRynPatternCapture capture;
    capture.Setup(true, 3, 500);
    Keyboard keys(capture);
    keys.Press(0, {60, 64, 67});
    capture.Advance(499);
    EXPECT_TRUE(capture.GetCaptured().empty());
    capture.Advance(500);
    EXPECT_EQ(capture.GetCaptured(), (Notes {60, 64, 67}));
    EXPECT_FALSE(capture.IsTimerRunning());

    std::vector<RynToolEntry> found;
    ASSERT_GT(capture.Recognize(types, true, 0, 0, found), 0);
    EXPECT_EQ(found[0].pattern, chords::kMaj | 1);
    EXPECT_EQ(found[0].text, " Cmaj");

    const uint32_t c = chords::kMaj | 1;
    struct Case {
        int mode;
        uint8_t bass;
        Notes voicing;
    };
    for (const Case& k : {Case {CRynPatternCapture::kIgnore, 128, {}}, Case {CRynPatternCapture::kBassPitch, 60, {}},
             Case {CRynPatternCapture::kExact, 60, {60, 64, 67}}}) {
        const Event e = Read(capture, c, k.mode);
        EXPECT_EQ(e.pattern, c);
        EXPECT_EQ(e.bass, k.bass) << k.mode;
        EXPECT_EQ(e.voicing, k.voicing) << k.mode;
    }
    // Four voices: Exact pads the voicing and leaves the bass free.
    capture.Setup(true, 4, 500);
    Event padded = Read(capture, c, CRynPatternCapture::kExact);
    EXPECT_EQ(padded.bass, 128);
    EXPECT_EQ(padded.voicing, (Notes {60, 64, 67, 128}));
    // No chord chosen: the notes as they are.
    Event bare = Read(capture, 0, CRynPatternCapture::kIgnore);
    EXPECT_EQ(bare.pattern, 0u);
    EXPECT_EQ(bare.bass, 128);
    EXPECT_EQ(bare.voicing, (Notes {60, 64, 67, 128}));
}

TEST(RynPatternCaptureTest, EveryChangeRestartsTheDelayAndChordsReplaceWhereScalesAdd)
{
    for (bool chords : {true, false}) {
        SCOPED_TRACE(chords ? "chord track" : "scale track");
        CRynPatternCapture capture;
        capture.Setup(chords, chords ? 4 : 12, 500);
        Keyboard keys(capture);
        keys.Press(0, {62, 65});
        keys.Release(600, {62, 65});  // captured at 500, before the release
        EXPECT_EQ(capture.GetCaptured(), (Notes {62, 65}));
        keys.Press(1000, {60, 64, 67});
        keys.Press(1300, {71});  // restarts the delay
        capture.Advance(1700);
        EXPECT_EQ(capture.GetCaptured().size(), 2u);
        capture.Advance(1800);
        EXPECT_EQ(capture.GetCaptured(), chords ? (Notes {60, 64, 67, 71}) : (Notes {62, 65, 60, 64, 67, 71}));
        // Released before the delay: nothing more.
        keys.Release(1900, {60, 64, 67, 71});
        keys.Press(2000, {48});
        keys.Release(2400, {48});
        capture.Advance(5000);
        EXPECT_EQ(capture.GetCaptured().back(), 71);
    }
}

TEST(RynPatternCaptureTest, VoiceCountMouseNotesAndChannelsLimitWhatIsCaptured)
{
    // More notes than voices: the oldest go; the event keeps the lowest voices.
    CRynPatternCapture scale;
    scale.Setup(false, 3, 100);
    for (uint8_t key : {72, 60, 64, 67}) {
        scale.OnMouseKey(key);
        scale.OnMouseKey(128);
    }
    EXPECT_EQ(scale.GetCaptured(), (Notes {60, 64, 67}));
    // A mouse note after a key capture starts again.
    Keyboard keys(scale);
    keys.Press(0, {50});
    scale.Advance(100);
    EXPECT_EQ(scale.GetCaptured(), (Notes {50}));
    scale.OnMouseKey(62);
    EXPECT_EQ(scale.GetCaptured(), (Notes {62}));

    CRynPatternCapture chord;
    chord.Setup(true, 2, 100);
    Keyboard four(chord);
    four.Press(0, {67, 60, 64});
    chord.Advance(100);
    EXPECT_EQ(chord.GetCaptured(), (Notes {64, 67}));
    const Event e = Read(chord, 0, CRynPatternCapture::kExact);
    EXPECT_EQ(e.voicing, (Notes {64, 67}));

    // Keys held on a channel the input does not listen to are not held; capture off keeps all.
    CRynPatternCapture filtered;
    filtered.Setup(true, 4, 100);
    Keyboard channelOne(filtered, 0x0001);
    channelOne.Message(0, 0x91, 60);
    EXPECT_FALSE(filtered.IsTimerRunning());
    channelOne.Message(0, 0x90, 62);
    EXPECT_TRUE(filtered.IsHeld(62));
    EXPECT_FALSE(filtered.IsHeld(60));
    filtered.SetCaptureOn(false);
    filtered.Advance(200);
    EXPECT_TRUE(filtered.GetCaptured().empty());
}

} // namespace
