/*
 * Plays word-coded MIDI streams through a VrmStreamPlayer on a clock the tests move by hand, then
 * checks the bytes, send times and notifications that come out. A stream is a flat list of words,
 * a delta in ticks since the record before followed by a record; Append and Private build it and
 * Job adds tempo and volume. Harness is both clock and listener: RunUntil sets `now` to the
 * player's next due time before it calls Pump, so that sends and notifications are stamped with
 * the moment they were due.
 */
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmStreamPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

constexpr int64_t kMs = 1000000;

struct Noted {
    uint32_t message, first, second;
    int64_t timeNs;
    bool operator==(const Noted&) const = default;
};

// Drives a player on a manual clock, stepping it to each due time exactly.
struct Harness : VrmPlayerListener {
    int64_t now = 0;
    RecordingMidiOutput output{[this] { return now; }};
    VrmStreamPlayer player{*this};
    std::vector<Noted> notes;

    Harness() { player.SetOutput(&output); }
    void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) override
    {
        notes.push_back({message, first, second, now});
    }
    void RunUntil(int64_t limit)
    {
        // Several records may fall due at one time; the loop keeps pumping until the next due time
        // lies past the limit, so events due exactly at the limit are played too.
        while (player.NextDueNs() <= limit) {
            now = player.NextDueNs();
            player.Pump(now);
        }
        now = std::max(now, limit);
    }
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> Sent() const
    {
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> sent;
        for (const auto& message : output.Messages())
            sent.emplace_back(message.timeNs, message.bytes);
        return sent;
    }
};

// A stream at 120.0 beats per minute and 480 ticks per quarter: one tick is 1/960 s.
VrmStreamJob Job(std::vector<uint32_t> words, uint32_t caller = 7)
{
    VrmStreamJob job;
    job.ticksPerQuarter = 480;
    // Tempo counts tenths of a beat per minute: 1200 is 120.0, a quarter of 500 ms, so 480 ticks
    // last 500 ms and 240 last 250 ms.
    job.tempo = 1200;
    job.masterVolume = 0x3000;
    job.reverb = 40;
    job.first = std::move(words);
    job.callerValue = caller;
    return job;
}

// Builds a long-message record around F0 7D sub ... F7. Below sub 2 the two values travel as eight
// nibbles each, high first, giving 20 bytes; otherwise as two 7-bit halves, giving 8 bytes and
// holding values up to 16383. For example 2400 becomes 0x12 0x60, as 18 * 128 + 96.
std::vector<uint32_t> Private(uint8_t sub, uint32_t a, uint32_t b)
{
    std::vector<uint8_t> bytes{0xF0, 0x7D, sub};
    if (sub < 2) {
        for (uint32_t v : {a, b})
            for (int shift = 28; shift >= 0; shift -= 4)
                bytes.push_back(uint8_t(v >> shift & 0xF));
    } else {
        for (uint32_t v : {a, b}) {
            bytes.push_back(uint8_t(v >> 7 & 0x7F));
            bytes.push_back(uint8_t(v & 0x7F));
        }
    }
    bytes.push_back(0xF7);
    std::vector<uint32_t> words{0x80000000u | uint32_t(bytes.size())};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Bytes fill a word from the low end, so F0 7D 00 01 is stored as 0x01007DF0.
        uint32_t word = 0;
        for (size_t j = 0; j < 4 && i + j < bytes.size(); ++j)
            word |= uint32_t(bytes[i + j]) << (8 * j);
        words.push_back(word);
    }
    return words;
}

void Append(std::vector<uint32_t>& words, uint32_t delta, const std::vector<uint32_t>& record)
{
    words.push_back(delta);
    words.insert(words.end(), record.begin(), record.end());
}

} // namespace

TEST(VrmStreamPlayer, PlaysExactBytesAtExactTimesAndReportsInOrder)
{
    Harness h;
    // A short record holds its status in the low byte: 0x00643C90 goes out as 90 3C 64, and
    // 0x000005C0 as the two bytes C0 05, since a program change has one data byte.
    std::vector<uint32_t> words{0, 0x00643C90, 0, 0x000005C0};
    Append(words, 480, Private(0, 0x12345678, 0x00010002));
    Append(words, 0, {0x00003C80});
    Append(words, 240, Private(1, 1, 0));
    // A long message of the stream goes out whole: the General MIDI reset.
    Append(words, 0, {0x80000006, 0x097F7EF0, 0x0000F701});
    ASSERT_TRUE(h.player.Start(Job(words), 0));
    h.RunUntil(10000 * kMs);

    using Bytes = std::vector<uint8_t>;
    // The two private messages are missing here because the player turns them into notifications
    // instead of sending them.
    const std::vector<std::pair<int64_t, Bytes>> expected{
        {0, Bytes{0x90, 0x3C, 0x64}},
        {0, Bytes{0xC0, 0x05}},
        {500 * kMs, Bytes{0x80, 0x3C, 0x00}},
        {750 * kMs, Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
    };
    auto sent = h.Sent();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_NEAR(double(sent[i].first), double(expected[i].first), 2) << i;
        EXPECT_EQ(sent[i].second, expected[i].second) << i;
    }
    ASSERT_EQ(h.notes.size(), 5u);
    EXPECT_EQ(h.notes[0], (Noted{VRM_STREAM_STARTED, 7, 0, 0}));
    EXPECT_EQ(h.notes[1].message, VRM_STREAM_POSITION);
    EXPECT_EQ(h.notes[1].first, 0x12345678u);
    EXPECT_EQ(h.notes[1].second, 0x00010002u);
    EXPECT_EQ(h.notes[2].message, VRM_STREAM_EVENT);
    EXPECT_EQ(h.notes[2].first, 1u);
    EXPECT_EQ(h.notes[3].message, VRM_STREAM_DONE);
    EXPECT_EQ(h.notes[4].message, VRM_STREAM_ENDED);
    EXPECT_FALSE(h.player.IsActive());
    EXPECT_EQ(h.output.MasterVolumes(), std::vector<uint16_t>{0x3000});
    EXPECT_EQ(h.output.LastReverb(), 40);
}

// A player held up (a busy machine) sends what fell due at once, each message with the time it
// was due, and keeps the stream's schedule: what comes after the hold-up is on time again.
TEST(VrmStreamPlayer, AHeldUpPlayerSendsLateWithEachDueTimeAndKeepsTheSchedule)
{
    Harness h;
    std::vector<uint32_t> words{0, 0x00643C90};
    Append(words, 480, {0x00003C80});
    Append(words, 240, {0x00643E90});
    Append(words, 240, {0x00003E80});
    ASSERT_TRUE(h.player.Start(Job(words), 0));
    // Jumps over the due times 0 and 500 ms without a pump, so the next one finds both overdue.
    // Counting on from the late pump would put the third message at 870 ms; it is expected at 750.
    h.now = 620 * kMs;
    h.player.Pump(h.now);
    h.RunUntil(10000 * kMs);

    struct Expected {
        int64_t sentMs, dueMs;
    };
    const Expected expected[] = {{620, 0}, {620, 500}, {750, 750}, {1000, 1000}};
    const auto messages = h.output.Messages();
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_NEAR(double(messages[i].timeNs), double(expected[i].sentMs * kMs), 2) << i;
        EXPECT_NEAR(double(messages[i].dueNs), double(expected[i].dueMs * kMs), 2) << i;
    }
    // What the player did not send itself carries no due time.
    h.output.Clear();
    h.output.SendShort(0x00007BB0);
    EXPECT_EQ(h.output.Messages().at(0).dueNs, RecordingMidiOutput::kNotDue);
}

TEST(VrmStreamPlayer, TempoChangesTakeEffectFromTheirMoment)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        uint16_t masterTempoAtHalf; // 0: none
        int64_t expectedLastNs;
    };
    std::vector<uint32_t> plain{0, 0x00403C90, 960, 0x00003C80};
    // The top byte 01 marks a tempo record and the low bits hold microseconds per quarter: 960
    // ticks are two quarters of 250000, or 500 ms.
    std::vector<uint32_t> tempoRecord{0, 0x01000000 | 250000, 0, 0x00403C90, 960, 0x00003C80};
    std::vector<uint32_t> privateTempo;
    Append(privateTempo, 0, Private(2, 2400, 1200));
    Append(privateTempo, 0, {0x00403C90});
    Append(privateTempo, 960, {0x00003C80});
    const Case cases[] = {
        {"header tempo", plain, 0, 1000 * kMs},
        {"tempo record halves the quarter", tempoRecord, 0, 500 * kMs},
        {"private tempo doubles against base", privateTempo, 0, 500 * kMs},
        // Half the ticks at 120, the other half at 240.
        {"master tempo doubled mid-stream", plain, 2400, 750 * kMs},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.player.Start(Job(c.words), 0)) << c.name;
        if (c.masterTempoAtHalf) {
            // Events up to the halfway point must be played first: 480 ticks take 500 ms, the
            // other 480 at double speed 250 ms, hence 750.
            h.RunUntil(500 * kMs);
            h.player.SetMasterTempo(c.masterTempoAtHalf, 500 * kMs);
        }
        h.RunUntil(10000 * kMs);
        auto sent = h.Sent();
        ASSERT_EQ(sent.size(), 2u) << c.name;
        EXPECT_NEAR(double(sent[1].first), double(c.expectedLastNs), 2) << c.name;
    }
}

TEST(VrmStreamPlayer, VolumeMessagesScaleTheMasterVolume)
{
    Harness h;
    std::vector<uint32_t> words;
    // The two values form a fraction: 0x1000 over 0x2000 is a half, and 0x3FFF halved is 8191.5,
    // rounded down to 0x1FFF.
    Append(words, 0, Private(3, 0x1000, 0x2000));
    Append(words, 100, {0x00403C90});
    ASSERT_TRUE(h.player.Start(Job(words), 0));
    // Handles the volume message at tick 0 but stops short of the note at tick 100, about 104 ms,
    // so the stream is still running when the master volume changes.
    h.RunUntil(1);
    h.player.SetMasterVolume(0x3FFF);
    h.RunUntil(10000 * kMs);
    // Header volume, then half of it, then half of the new master volume.
    EXPECT_EQ(h.output.MasterVolumes(), (std::vector<uint16_t>{0x3000, 0x1800, 0x1FFF}));
}

TEST(VrmStreamPlayer, PauseHoldsTheStreamAndSilences)
{
    Harness h;
    ASSERT_TRUE(h.player.Start(Job({0, 0x00403C90, 960, 0x00003C80}), 0));
    h.RunUntil(250 * kMs);
    // True means now paused, false resumed. Of 1000 ms up to the note-off 250 have passed, so 750
    // remain from the resume at 2000, giving 2750.
    EXPECT_TRUE(h.player.TogglePause(250 * kMs));
    EXPECT_EQ(h.player.NextDueNs(), VrmStreamPlayer::kNever);
    h.now = 2000 * kMs;
    EXPECT_FALSE(h.player.TogglePause(h.now));
    h.RunUntil(10000 * kMs);
    auto sent = h.Sent();
    // Note on, 32 silencing controllers, note off 750 ms after the resume.
    ASSERT_EQ(sent.size(), 34u);
    EXPECT_EQ(sent[1].second, (std::vector<uint8_t>{0xB0, 64, 0}));
    EXPECT_NEAR(double(sent.back().first), double(2750 * kMs), 2);
}

TEST(VrmStreamPlayer, SecondStreamRepeatsUntilCancelled)
{
    Harness h;
    VrmStreamJob job = Job({0, 0x00000AC0});
    // The first list plays once, the second over and over; its closing delta of 480 ticks sets the
    // length of a round.
    job.second = {0, 0x00403C90, 480, 0x00003C80};
    ASSERT_TRUE(h.player.Start(std::move(job), 0));
    h.RunUntil(1600 * kMs);
    // The loop body lasts 500 ms: it started at 0, 500, 1000 and 1500.
    auto sent = h.Sent();
    int noteOns = 0;
    for (const auto& s : sent)
        noteOns += s.second[0] == 0x90;
    EXPECT_EQ(noteOns, 4);
    EXPECT_TRUE(h.player.IsActive());
    h.player.Cancel(h.now);
    ASSERT_GE(h.notes.size(), 3u);
    EXPECT_EQ(h.notes[h.notes.size() - 2].message, VRM_STREAM_CANCELLED);
    EXPECT_EQ(h.notes.back().message, VRM_STREAM_ENDED);
}

TEST(VrmStreamPlayer, ARepeatThatTakesNoTimePlaysOnce)
{
    // No ticks at all, and one tick of a microsecond.
    for (uint32_t delta : {0u, 1u}) {
        Harness h;
        VrmStreamJob job = Job({0, 0x00000AC0});
        job.ticksPerQuarter = 500000;
        job.second = {delta, 0x00403C90, 0, 0x00003C80};
        ASSERT_TRUE(h.player.Start(std::move(job), 0));
        // With a delta of 0 a repeat would never move the due time past the limit, and this call
        // would not return.
        h.RunUntil(1000 * kMs);
        EXPECT_EQ(h.Sent().size(), 3u) << delta;
        EXPECT_FALSE(h.player.IsActive()) << delta;
        EXPECT_EQ(h.notes.back().message, VRM_STREAM_ENDED) << delta;
    }
}

TEST(VrmStreamPlayer, OnePumpSendsABoundedBatch)
{
    Harness h;
    std::vector<uint32_t> words;
    for (int i = 0; i < VrmStreamPlayer::kPumpBudget + 10; ++i)
        words.insert(words.end(), {0u, 0x00403C90u});
    ASSERT_TRUE(h.player.Start(Job(words), 0));
    // All messages are due at 0; the budget splits them, so the first pump leaves ten for the
    // second at the same time.
    h.player.Pump(0);
    EXPECT_EQ(h.Sent().size(), size_t(VrmStreamPlayer::kPumpBudget));
    h.player.Pump(0);
    EXPECT_EQ(h.Sent().size(), size_t(VrmStreamPlayer::kPumpBudget + 10));
}

TEST(VrmStreamPlayer, MalformedStreamsAreRefused)
{
    const std::vector<std::vector<uint32_t>> bad{
        {0},                            // half a record
        {0, 0x80000010, 0x7E7F09F0},    // long message longer than the words
        {0, 0x05000000},                // unknown record type
        {0, 0x80000001, 0xF0},          // long message too short to hold anything
    };
    for (const auto& words : bad) {
        Harness h;
        EXPECT_FALSE(h.player.Start(Job(words), 0));
        // Refusal comes before anything is reported, so a listener sees no start without an end.
        EXPECT_TRUE(h.notes.empty());
    }
    Harness h;
    VrmStreamJob zeroTempo = Job({0, 0x00403C90});
    zeroTempo.tempo = 0;
    EXPECT_FALSE(h.player.Start(std::move(zeroTempo), 0));
}

TEST(VrmStreamPlayer, EmptyStreamEndsAtOnce)
{
    Harness h;
    ASSERT_TRUE(h.player.Start(Job({}), 0));
    // No pump has run, so all three notifications, the last being the end, come from within Start
    // itself.
    ASSERT_EQ(h.notes.size(), 3u);
    EXPECT_EQ(h.notes[2].message, VRM_STREAM_ENDED);
    EXPECT_FALSE(h.player.IsActive());
}
