/*
 * Checks how the import audition picks what to play, where a seek lands, which position it
 * displays and what its stream contains. The selection and stream tests share one small set of
 * sources built in memory: a common part, two rows with notes and one row without. A choice made
 * from these rows supplies both the source indexes and the start tick from which the stream is
 * built. The stream is then decoded from its raw words, so ticks and messages are compared as they
 * would be sent.
 */
#include "music/exchange/ImportAudition.h"

#include "AssertCapture.h"

#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// A source on a channel with notes at the ticks given, or a common part (channel 128).
std::unique_ptr<MidiImportSource> AuditionSource(uint8_t channel, std::vector<int32_t> notes)
{
    auto source = std::make_unique<MidiImportSource>();
    source->channel = channel;
    CKepMidiEvent event;
    // Only the common part gets a tempo, and in this test it has no notes, so it can never make a
    // choice playable by itself.
    if (channel == 128)
        source->events.Insert(0, event.SetTempo(500000), false);
    // Every note has the same key and velocity and lasts 10 ticks, so only channel and tick tell
    // notes apart.
    for (const int32_t tick : notes) {
        source->events.Insert(tick, event.SetNoteOn(channel, 60, 100), false);
        source->events.Insert(tick + 10, event.SetNoteOff(channel, 60, 0), false);
    }
    return source;
}

// The order matters: the flags and expected indexes in the tests refer to these positions. Row 1
// first sounds at tick 480, row 2 at tick 0, and row 3 never.
std::vector<std::unique_ptr<MidiImportSource>> File()
{
    std::vector<std::unique_ptr<MidiImportSource>> sources;
    sources.push_back(AuditionSource(128, {}));
    sources.push_back(AuditionSource(0, {480, 960}));
    sources.push_back(AuditionSource(1, {0, 240}));
    sources.push_back(AuditionSource(2, {}));
    return sources;
}

// The short messages of a stream as (tick from the start, status, data 1, data 2).
std::vector<std::array<int, 4>> ShortMessages(const CKepMidiStream& stream)
{
    std::vector<std::array<int, 4>> messages;
    const uint32_t* words = stream.GetBuffer();
    const size_t count = stream.GetBufferSize() / 4;
    int tick = 0;
    // An event takes at least two words, a delta and an event word, so the loop stops when no full
    // pair is left.
    for (size_t i = 0; i + 1 < count;) {
        // The delta is added for every event, also those not reported, or the ticks of later
        // messages would come out too small.
        tick += int(words[i]);
        const uint32_t event = words[i + 1];
        i += 2;
        const uint32_t type = event >> 24;
        // The top byte gives the kind. A long event holds its byte count in the low 24 bits and
        // its data follows, padded to whole words: 5 bytes skip (5 + 3) / 4 = 2 words. Other kinds
        // add only their delta.
        if (type == 0x00)
            messages.push_back({tick, int(event & 0xFF), int((event >> 8) & 0xFF), int((event >> 16) & 0xFF)});
        else if (type == 0x80)
            i += ((event & 0xFFFFFF) + 3) / 4;
    }
    return messages;
}

} // namespace

TEST(ImportAudition, EachButtonPlaysItsRowsWithTheCommonPartsFromJustBeforeTheirFirstNote)
{
    const auto sources = File();
    struct Case {
        int button;
        std::vector<bool> checked;
        std::vector<bool> highlighted;
        std::vector<size_t> played;
        int32_t start;
    };
    // Source 0 comes along whenever a chosen row has notes, even unchecked. The start is one tick
    // before the earliest chosen note: 480 gives 479, while a first note at 0 stays at 0 and does
    // not become -1. With rows 1 and 2 together, row 2 decides.
    const std::vector<Case> cases = {
        // Play All always starts at the beginning, whatever is checked.
        {kAuditionAll, {false, false, false, false}, {false, false, false, false}, {0, 1, 2, 3}, 0},
        {kAuditionChecked, {false, true, false, false}, {false, false, true, false}, {0, 1}, 479},
        {kAuditionHighlighted, {false, true, false, false}, {false, false, true, false}, {0, 2}, 0},
        {kAuditionChecked, {false, true, true, false}, {}, {0, 1, 2}, 0},
        // Rows without notes, or nothing chosen, play nothing.
        {kAuditionChecked, {false, false, false, true}, {}, {}, 0},
        {kAuditionChecked, {true, false, false, false}, {}, {}, 0},
        {kAuditionHighlighted, {true, true, true, true}, {}, {}, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const AuditionChoice choice = ChooseAuditionSources(sources, c.button, c.checked, c.highlighted);
        EXPECT_EQ(choice.sources, c.played) << "case " << i;
        EXPECT_EQ(choice.startTick, c.start) << "case " << i;
    }
    // The same rule without building a choice: rows 0 and 3 have no notes between them, so
    // checking both is not enough.
    EXPECT_TRUE(AuditionHasNotes(sources, kAuditionAll, {}, {}));
    EXPECT_FALSE(AuditionHasNotes(sources, kAuditionChecked, {true, false, false, true}, {}));
    EXPECT_TRUE(AuditionHasNotes(sources, kAuditionHighlighted, {}, {false, false, true, false}));
}

TEST(ImportAudition, OnlyThePlayButtonsChooseWhatPlays)
{
    const auto sources = File();
    // The capture must exist before the call, so that the assertion raised for the unknown button
    // is recorded in it.
    AssertCapture capture;
    const AuditionChoice choice = ChooseAuditionSources(sources, 11515, {}, {true, true, true, true});
    EXPECT_TRUE(choice.sources.empty());
    // This stops the test when nothing was captured, as the next check reads element 0.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A635@");
}

TEST(ImportAudition, SeekingStepsBySecondsAndStopsFiveSecondsBeforeTheEnd)
{
    const int32_t total = 60000;
    struct Case {
        AuditionScroll action;
        int32_t current;
        int32_t slider;
        int32_t target;
    };
    // Times are in milliseconds. A line moves 1000 and a page 10000, held between 0 and 60000 -
    // 5000 = 55000, so 54500 + 1000 gives 55000. The slider runs to 2000: 1000 is half of the
    // file, 30000, and 2000 would be 60000 but is held at 55000.
    const std::vector<Case> cases = {
        {AuditionScroll::LineLeft, 20000, 0, 19000},
        {AuditionScroll::LineLeft, 500, 0, 0},
        {AuditionScroll::LineRight, 20000, 0, 21000},
        {AuditionScroll::LineRight, 54500, 0, 55000},
        {AuditionScroll::PageLeft, 8000, 0, 0},
        {AuditionScroll::PageRight, 20000, 0, 30000},
        {AuditionScroll::PageRight, 50000, 0, 55000},
        {AuditionScroll::Track, 0, 1000, 30000},
        {AuditionScroll::Track, 0, 2000, 55000},
        {AuditionScroll::Home, 40000, 0, 0},
        // The end key, a final thumb position and the end of a scroll move nothing.
        {AuditionScroll::End, 40000, 0, KEP_NONE},
        {AuditionScroll::ThumbPosition, 40000, 500, KEP_NONE},
        {AuditionScroll::EndScroll, 40000, 0, KEP_NONE},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(AuditionSeekTarget(cases[i].action, cases[i].current, total, cases[i].slider), cases[i].target)
                << "case " << i;
    // A file shorter than five seconds can only seek to its start.
    EXPECT_EQ(AuditionSeekTarget(AuditionScroll::LineRight, 0, 3000, 0), 0);
}

// The display trails the stream by the output's latency but never shows a time before the
// point the playback started from, so a seek to 30 s does not show 29.8 s first.
TEST(ImportAudition, TheHeardPositionTrailsByTheLatencyButNotBeforeTheStart)
{
    struct Case {
        int32_t start, played, latency, heard;
    };
    // The heard time is start + played - latency, but at least the start: 30000 + 50 - 200 = 29850
    // is raised to 30000, and 30000 + 1200 - 200 gives 31000.
    const Case cases[] = {
        {0, 1000, 0, 1000},
        {0, 1000, 200, 800},
        {30000, 50, 200, 30000},
        {30000, 1200, 200, 31000},
        {0, 0, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuditionHeardMs(c.start, c.played, c.latency), c.heard)
                << c.start << "+" << c.played << "-" << c.latency;
}

TEST(ImportAudition, PositionIsShownAsMinutesSecondsAndHundredthsAndOnTheSlider)
{
    const std::string format = "%d|M|%02d|S|%02d";
    EXPECT_EQ(AuditionPositionText(format, 0), "0|M|00|S|00");
    // 125678 ms is 2 minutes, 5 seconds and 678 ms; the hundredths are cut to 67, not rounded to
    // 68.
    EXPECT_EQ(AuditionPositionText(format, 125678), "2|M|05|S|67");
    EXPECT_EQ(AuditionSliderPos(30000, 60000), 1000);
    // A third of 2000 is 666.67, so the slider position is rounded, unlike the text.
    EXPECT_EQ(AuditionSliderPos(1, 3), 667);
    // A total length of zero gives position 0 instead of a division by zero.
    EXPECT_EQ(AuditionSliderPos(500, 0), 0);
}

TEST(ImportAudition, TheStreamSetsTheChannelsUpAndStartsJustBeforeTheFirstNote)
{
    const auto sources = File();
    const AuditionChoice choice = ChooseAuditionSources(sources, kAuditionChecked, {false, true, false, false}, {});
    CKepMidiStream stream;
    BuildAuditionStream(stream, sources, choice, 480, 40);
    ASSERT_TRUE(stream.IsReady());
    EXPECT_EQ(stream.GetTempo(), 1200);
    EXPECT_EQ(stream.GetTicksPerQuarter(), 480);
    const auto messages = ShortMessages(stream);
    std::vector<std::array<int, 4>> notes;
    bool volume = false;
    for (const auto& m : messages) {
        if ((m[1] & 0xF0) == 0x90)
            notes.push_back(m);
        // Controller 7 counts only while no note has been seen. The sources hold no controller
        // events, so this message must come from building the stream.
        volume = volume || (m[1] == 0xB0 && m[2] == 7 && m[3] == 127 && notes.empty());
    }
    EXPECT_TRUE(volume) << "the checked channel's volume is set before its notes";
    // Played from tick 479: the first note one tick in, the second 480 ticks later, and
    // nothing of the unchecked channel.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], (std::array<int, 4>{1, 0x90, 60, 100}));
    EXPECT_EQ(notes[1][0], 481);
}
