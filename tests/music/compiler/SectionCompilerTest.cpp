#include "../song/SectionFixture.h"
#include "StreamDecode.h"

#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace compilertest;
using namespace sectiontest;

constexpr uint8_t kMetronome = 9;

// Two bars (C, then F): a comp part on channel 2 hitting on beats 1 and 3, a melody on
// channel 4 with a note on every beat and a kick on channel 5 on every beat.
struct TwoBars : Fixture {
    TwoBars() : Fixture(2) {}

    CRynSectionCompiler Compiler(int32_t leadIn = 0) const
    {
        return CRynSectionCompiler(*section, 1200, 0x3FFF, 40, kMetronome, 1, leadIn, 1, false);
    }

    void SetPart(const RynPartRecord& part)
    {
        parts.SetAt(parts.Find(part.trackId), part);
        RynSectionSetup setup;
        setup.parts = &parts;
        setup.descriptor = &descriptor;
        setup.resolution = kTpq;
        section->ApplySongSettings(setup);
    }

    void SetFlags(uint16_t id, uint16_t flags)
    {
        RynPartRecord part = *parts.Lookup(id);
        part.stateFlags = flags;
        SetPart(part);
    }
};

std::vector<StreamEvent> From(const std::vector<StreamEvent>& events, int32_t first, int32_t shift)
{
    std::vector<StreamEvent> out;
    for (StreamEvent e : events) {
        if (e.tick >= first) {
            e.tick += shift;
            out.push_back(e);
        }
    }
    return out;
}

TEST(SectionCompiler, PlayStreamWithCountInMetronomeAndLoopIsExact)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler();
    CKepMidiStream stream;
    CKepMidiStream loop;
    ASSERT_TRUE(compiler.CompileStream(stream, &loop, {}, 0, 1, 1, 2, 0, 0));
    EXPECT_EQ(stream.GetTempo(), 1200);
    EXPECT_EQ(stream.GetUserValue(), CRynSectionCompiler::kPlayStream);

    // One bar of count-in clicks (accent 84, then 72), then the two bars with the
    // metronome running on.
    const std::vector<StreamEvent> expected = {
        {0, 0x99, 84, 100, 0},    {144, 0x99, 72, 83, 0},   {288, 0x99, 72, 83, 0},
        {432, 0x99, 72, 83, 0},   {576, 0x92, 60, 90, 0},   {576, 0x92, 64, 90, 0},
        {576, 0x92, 67, 90, 0},   {576, 0x92, 72, 90, 0},   {576, 0x94, 60, 100, 0},
        {576, 0x95, 36, 100, 0},  {576, 0x99, 84, 100, 0},  {720, 0x95, 36, 100, 0},
        {720, 0x99, 72, 83, 0},   {727, 0x94, 61, 100, 0},  {864, 0x92, 60, 90, 0},
        {864, 0x92, 64, 90, 0},   {864, 0x92, 67, 90, 0},   {864, 0x92, 72, 90, 0},
        {864, 0x94, 62, 100, 0},  {864, 0x95, 36, 100, 0},  {864, 0x99, 72, 83, 0},
        {1008, 0x95, 36, 100, 0}, {1008, 0x99, 72, 83, 0},  {1015, 0x94, 63, 100, 0},
        {1152, 0x92, 60, 90, 0},  {1152, 0x92, 65, 90, 0},  {1152, 0x92, 69, 90, 0},
        {1152, 0x92, 72, 90, 0},  {1152, 0x94, 64, 100, 0}, {1152, 0x95, 36, 100, 0},
        {1152, 0x99, 84, 100, 0}, {1296, 0x95, 36, 100, 0}, {1296, 0x99, 72, 83, 0},
        {1303, 0x94, 65, 100, 0}, {1440, 0x92, 60, 90, 0},  {1440, 0x92, 65, 90, 0},
        {1440, 0x92, 69, 90, 0},  {1440, 0x92, 72, 90, 0},  {1440, 0x94, 66, 100, 0},
        {1440, 0x95, 36, 100, 0}, {1440, 0x99, 72, 83, 0},  {1584, 0x95, 36, 100, 0},
        {1584, 0x99, 72, 83, 0},  {1591, 0x94, 67, 100, 0},
    };
    EXPECT_EQ(NoteOns(stream), expected) << Dump(NoteOns(stream));

    // Each part starts from its set-up: the comp part's volume and expression at full.
    const std::vector<StreamEvent> all = Decode(stream);
    EXPECT_NE(std::find(all.begin(), all.end(), StreamEvent {0, 0xB2, 7, 127, 0}), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), StreamEvent {0, 0xC9, 115, 0, 0}), all.end());

    // The loop holds one more pass without the count-in, starting with the tempo in force.
    const std::vector<StreamEvent> pass = Decode(loop);
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(pass.front(), (StreamEvent {0, 0, 0, 0, 500000}));
    EXPECT_EQ(NoteOns(loop), From(expected, 576, -576));
}

// A metronome that is present but silent (mode 1) still counts in: the count-in is heard at
// full volume, the clicks after it are there but silent. A recording with the metronome off
// hears its count-in and then no clicks, as a play does.
TEST(SectionCompiler, SilentMetronomeStaysSilentAfterItsCountIn)
{
    struct Case {
        const char* name;
        bool span;
    };
    const Case cases[] = {{"play stream", false}, {"record span stream", true}};
    for (const Case& c : cases) {
        TwoBars f;
        const CRynSectionCompiler compiler = f.Compiler();
        CKepMidiStream stream;
        int32_t countIn = 0;
        const bool built = c.span ? compiler.CompileSpanStream(stream, countIn, 0x500, true, true, KEP_NONE, 0, 1, 1,
                                                               100, false, nullptr, nullptr)
                                  : compiler.CompileStream(stream, nullptr, {0x500}, 0, 1, 1, 1, 0, 0);
        ASSERT_TRUE(built) << c.name;
        const std::vector<StreamEvent> all = Decode(stream);
        std::vector<StreamEvent> volumes;
        for (const StreamEvent& e : all) {
            if (e.status == (0xB0 | kMetronome) && e.data1 == 7)
                volumes.push_back(e);
        }
        const std::vector<StreamEvent> expected = {{0, 0xB9, 7, 127, 0}, {576, 0xB9, 7, 0, 0}};
        EXPECT_EQ(volumes, expected) << c.name << Dump(volumes);
        const auto silence = std::find(all.begin(), all.end(), expected[1]);
        const auto firstSongClick = std::find(all.begin(), all.end(), StreamEvent {576, 0x99, 84, 100, 0});
        ASSERT_NE(firstSongClick, all.end()) << c.name;
        EXPECT_LT(silence, firstSongClick) << c.name;
    }
}

TEST(SectionCompiler, LeadInDelaysAStreamWithoutCountIn)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler(72);
    CKepMidiStream stream;
    ASSERT_TRUE(compiler.CompileStream(stream, nullptr, {0x500}, 1, 1, 0, 0, 0, 0));
    const std::vector<StreamEvent> notes = NoteOns(stream);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0], (StreamEvent {72, 0x95, 36, 100, 0}));
    EXPECT_EQ(notes[3].tick, 72 + 3 * kTpq);
}

TEST(SectionCompiler, TempoAndVolumeChangesReachTheStreamAndTheLoop)
{
    TwoBars f;
    CRynSegmentEvent b;
    f.section->SetBarControl(1, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(0, 500000, KEP_NONE));
    f.section->SetBarControl(1, RYN_SEG_VOLUME_CHANGE, b.MakeVolumeChange(0, 500000, KEP_NONE));
    const CRynSectionCompiler compiler = f.Compiler();
    CKepMidiStream stream;
    CKepMidiStream loop;
    ASSERT_TRUE(compiler.CompileStream(stream, &loop, {0x500}, 0, 1, 0, 0, 0, 0));
    std::vector<int32_t> tempos;
    for (const StreamEvent& e : Decode(stream)) {
        if (e.status == 0)
            tempos.push_back(e.tick * 1000 + int32_t(e.tempo / 1000));
    }
    // 120 bpm, half that from bar 1, and at the end the tempo the repetition starts with.
    EXPECT_EQ(tempos, (std::vector<int32_t> {0 * 1000 + 500, kBar * 1000 + 1000, 2 * kBar * 1000 + 500}));
    // The repetition starts again at the first bar's tempo.
    const std::vector<StreamEvent> pass = Decode(loop);
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(pass.front(), (StreamEvent {0, 0, 0, 0, 500000}));
}

// A song written elsewhere may speed a bar up far beyond the program's own changes. Played,
// each tempo message (a value over a base, 14 bits each) still speeds it up by the same
// amount, and the repetition starts again at the first pass's tempo.
TEST(SectionCompiler, FarFasterTempoPlaysFasterInThePassAndTheRepetition)
{
    for (const int32_t factor : {20000000, 60000000}) {
        TwoBars f;
        CRynSegmentEvent b;
        f.section->SetBarControl(0, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(0, factor, KEP_NONE));
        const CRynSectionCompiler compiler = f.Compiler();
        CKepMidiStream stream;
        CKepMidiStream loop;
        // The second bar alone, played in a loop: it starts at the tempo in force, and the end
        // of the first pass gives the repetition that tempo again.
        ASSERT_TRUE(compiler.CompileStream(stream, &loop, {0x500}, 1, 1, 0, 0, 2, 0)) << factor;
        std::vector<double> ratios;
        for (const StreamEvent& e : Decode(stream)) {
            const std::vector<uint8_t>& m = e.bytes;
            const int value = m.size() == 8 ? m[3] << 7 | m[4] : 0;
            const int base = m.size() == 8 ? m[5] << 7 | m[6] : 0;
            if (e.status == 0xF0 && m.size() == 8 && m[1] == 0x7D && m[2] == 0x02 && value != base)
                ratios.push_back(double(value) / std::max(1, base));
        }
        ASSERT_GE(ratios.size(), 2u) << factor;
        for (const double ratio : ratios) {
            EXPECT_GT(ratio, 15.0) << factor;
            EXPECT_NEAR(ratio, ratios.front(), ratios.front() / 200) << factor;
        }
    }
}

using Points = std::vector<std::pair<int32_t, int32_t>>;

// The tempo records of a stream as (tick, tenths of a beat per minute), and its master-volume
// messages as (tick, 14-bit volume).
Points TemposOf(const std::vector<StreamEvent>& events)
{
    Points points;
    for (const StreamEvent& e : events) {
        if (e.status == 0)
            points.emplace_back(e.tick, int32_t((600000000u + e.tempo / 2) / e.tempo));
    }
    return points;
}

Points VolumesOf(const std::vector<StreamEvent>& events)
{
    Points points;
    for (const StreamEvent& e : events) {
        if (e.status == 0xF0 && e.bytes.size() == 8 && e.bytes[3] == 0x04 && e.bytes[4] == 0x01)
            points.emplace_back(e.tick, e.bytes[5] | e.bytes[6] << 7);
    }
    return points;
}

// Jumps and ramps of tempo and master volume in a section of two bars at 120 beats per minute
// and volume 12384, with a curve step of a quarter: a ramp takes four steps, the last on the
// bar's last tick. At the end of the pass come the values in force before the loop's first
// bar, then that bar's own change again.
TEST(SectionCompiler, TempoAndVolumeJumpsAndRampsAsTheLoopSeesThem)
{
    struct Case {
        const char* name;
        bool tempo;
        int bar;
        int32_t mode;
        int32_t startFactor;
        int32_t endFactor;
        Points tempos;
        Points volumes;
    };
    const Case cases[] = {
        {"tempo jump in the first bar", true, 0, 0, 750000, KEP_NONE, {{0, 1200}, {0, 900}, {1152, 1200}, {1152, 900}},
         {{0, 12384}, {1152, 12384}}},
        {"tempo ramp", true, 1, 1, KEP_NONE, 500000,
         {{0, 1200}, {719, 1050}, {863, 900}, {1007, 750}, {1151, 600}, {1152, 1200}},
         {{0, 12384}, {1152, 12384}}},
        {"tempo jump and ramp", true, 1, 2, 1500000, 500000,
         {{0, 1200}, {576, 1800}, {719, 1500}, {863, 1200}, {1007, 900}, {1151, 600}, {1152, 1200}},
         {{0, 12384}, {1152, 12384}}},
        {"volume ramp", false, 1, 1, KEP_NONE, 500000, {{0, 1200}, {1152, 1200}},
         {{0, 12384}, {719, 10836}, {863, 9288}, {1007, 7740}, {1151, 6192}, {1152, 12384}}},
        {"volume jump in the first bar", false, 0, 0, 250000, KEP_NONE, {{0, 1200}, {1152, 1200}},
         {{0, 12384}, {0, 3096}, {1152, 12384}, {1152, 3096}}},
    };
    for (const Case& c : cases) {
        TwoBars f;
        RynSectionSetup setup;
        setup.parts = &f.parts;
        setup.descriptor = &f.descriptor;
        setup.resolution = kTpq;
        setup.timingStep = kTpq;
        f.section->ApplySongSettings(setup);
        CRynSegmentEvent b;
        if (c.tempo)
            f.section->SetBarControl(c.bar, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(c.mode, c.startFactor, c.endFactor));
        else
            f.section->SetBarControl(c.bar, RYN_SEG_VOLUME_CHANGE, b.MakeVolumeChange(c.mode, c.startFactor, c.endFactor));
        const CRynSectionCompiler compiler(*f.section, 1200, 0x3060, 40, kMetronome, 1, 0, 1, false);
        CKepMidiStream stream;
        CKepMidiStream loop;
        ASSERT_TRUE(compiler.CompileStream(stream, &loop, {0x500}, 0, 1, 0, 0, 0, 0)) << c.name;
        const std::vector<StreamEvent> events = Decode(stream);
        EXPECT_EQ(TemposOf(events), c.tempos) << c.name;
        EXPECT_EQ(VolumesOf(events), c.volumes) << c.name;
        // The repetition goes through the same course as the first pass.
        const auto firstPass = [](Points points) {
            std::erase_if(points, [](const auto& p) { return p.first >= 1152; });
            return points;
        };
        const std::vector<StreamEvent> pass = Decode(loop);
        EXPECT_EQ(TemposOf(pass), firstPass(c.tempos)) << c.name;
        EXPECT_EQ(VolumesOf(pass), firstPass(c.volumes)) << c.name;
    }
}

// The tempo in force when a note starts, in tenths of a beat per minute: the header's, changed
// by the last tempo record or tempo message (a value over a base) before the note.
int32_t TempoAt(const CKepMidiStream& stream, const StreamEvent& note)
{
    int32_t tempo = stream.GetTempo();
    for (const StreamEvent& e : Decode(stream)) {
        if (e == note)
            break;
        if (e.status == 0)
            tempo = int32_t((600000000u + e.tempo / 2) / e.tempo);
        const std::vector<uint8_t>& b = e.bytes;
        if (e.status == 0xF0 && b.size() == 8 && b[1] == 0x7D && b[2] == 0x02)
            tempo = MulDiv(stream.GetTempo(), b[3] << 7 | b[4], b[5] << 7 | b[6]);
    }
    return tempo;
}

// The count-in gives the beat the music starts at: its clicks go at the tempo in force at the
// first bar played, also when that very bar changes the tempo.
TEST(SectionCompiler, CountInClicksAtTheTempoTheMusicStartsAt)
{
    struct Case {
        const char* name;
        int changeBar;
        bool span; // a recording's span stream, else the play stream
        int startBar;
    };
    const Case cases[] = {
        {"play from a first bar that changes the tempo", 0, false, 0},
        {"record from a bar that changes the tempo", 1, true, 1},
        {"record from a bar after the change", 0, true, 1},
    };
    for (const Case& c : cases) {
        TwoBars f;
        CRynSegmentEvent b;
        f.section->SetBarControl(c.changeBar, RYN_SEG_TEMPO_CHANGE, b.MakeTempoChange(0, 750000, KEP_NONE));
        const CRynSectionCompiler compiler = f.Compiler();
        CKepMidiStream stream;
        int32_t countIn = 0;
        const bool built = c.span ? compiler.CompileSpanStream(stream, countIn, 0x500, true, true, KEP_NONE,
                                                               c.startBar, 2, 1, 100, false, nullptr, nullptr)
                                  : compiler.CompileStream(stream, nullptr, {0x500}, 0, 1, 1, 2, 0, 0);
        ASSERT_TRUE(built) << c.name;
        int clicks = 0;
        for (const StreamEvent& note : NoteOns(stream)) {
            if (note.tick > kBar)
                break;
            clicks += note.tick < kBar ? 1 : 0;
            EXPECT_EQ(TempoAt(stream, note), 900) << c.name << " at " << note.tick;
        }
        EXPECT_EQ(clicks, 4) << c.name;
    }
}

// Transposing moves the music, never the metronome: its clicks keep their pitches in the
// count-in and after it, and the drums keep theirs.
TEST(SectionCompiler, TransposingLeavesTheMetronomeAndTheDrumsAlone)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler();
    CKepMidiStream plain;
    CKepMidiStream moved;
    ASSERT_TRUE(compiler.CompileStream(plain, nullptr, {}, 0, 1, 1, 2, 0, 0));
    ASSERT_TRUE(compiler.CompileStream(moved, nullptr, {}, 0, 1, 1, 2, 0, 5));
    std::vector<StreamEvent> expected = NoteOns(plain);
    int metronomeClicks = 0;
    for (StreamEvent& e : expected) {
        const int channel = e.status & 0x0F;
        metronomeClicks += channel == kMetronome ? 1 : 0;
        if (channel != kMetronome && channel != 5)
            e.data1 = uint8_t(e.data1 + 5);
    }
    EXPECT_EQ(metronomeClicks, 12);
    EXPECT_EQ(NoteOns(moved), expected) << Dump(NoteOns(moved));
}

// Silenced parts stay in a play stream, so that they can be switched on while it plays,
// but start with their channel volume at 0.
std::vector<int> SilentChannels(const CKepMidiStream& stream)
{
    std::vector<int> channels;
    for (const StreamEvent& e : Decode(stream)) {
        if ((e.status & 0xF0) == 0xB0 && e.data1 == 7 && e.data2 == 0)
            channels.push_back(e.status & 0x0F);
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

TEST(SectionCompiler, MuteAndSoloChooseTheSoundingParts)
{
    struct Case {
        const char* name;
        uint16_t melody;
        uint16_t drums;
        std::vector<int> channels;
    };
    const Case cases[] = {
        {"all", 0, 0, {}},
        {"melody muted", RYN_PART_MUTED, 0, {4}},
        {"drums soloed", 0, RYN_PART_SOLOED, {2, 4}},
        {"solo wins over mute", RYN_PART_MUTED | RYN_PART_SOLOED, 0, {2, 5}},
    };
    for (const Case& c : cases) {
        TwoBars f;
        f.SetFlags(0x400, c.melody);
        f.SetFlags(0x500, c.drums);
        const CRynSectionCompiler compiler = f.Compiler();
        CKepMidiStream stream;
        ASSERT_TRUE(compiler.CompileStream(stream, nullptr, {}, 0, 1, 0, 0, 0, 0)) << c.name;
        EXPECT_EQ(Channels(NoteOns(stream)), (std::vector<int> {2, 4, 5})) << c.name;
        EXPECT_EQ(SilentChannels(stream), c.channels) << c.name;
        // A span stream leaves silenced parts out altogether.
        CKepMidiStream span;
        int32_t countIn = 0;
        ASSERT_TRUE(compiler.CompileSpanStream(span, countIn, 0x100, false, true, KEP_NONE, 0, 0, 0, 100, true,
                                               nullptr, nullptr));
        std::vector<int> sounding = {2, 4, 5};
        for (int silent : c.channels)
            sounding.erase(std::find(sounding.begin(), sounding.end(), silent));
        EXPECT_EQ(Channels(NoteOns(span)), sounding) << c.name;
    }
}

TEST(SectionCompiler, ChannelConflicts)
{
    struct Case {
        const char* name;
        uint8_t drumChannel;
        uint8_t metronome;
        uint16_t track;
        uint8_t workspace;
        bool conflict;
    };
    const Case cases[] = {
        {"distinct channels", 5, 9, 0, 128, false},
        {"two note parts on channel 4", 4, 9, 0, 128, true},
        {"a part on the metronome channel", 9, 9, 0, 128, true},
        {"workspace on a used channel", 5, 9, 0, 2, true},
        {"workspace on a free channel", 5, 9, 0, 12, false},
        {"one track without a channel", 128, 128, 0x500, 128, false},
        {"one track against the workspace", 5, 128, 0x500, 5, true},
    };
    for (const Case& c : cases) {
        TwoBars f;
        RynPartRecord drums = *f.parts.Lookup(0x500);
        drums.channel = c.drumChannel;
        f.SetPart(drums);
        const CRynSectionCompiler compiler(*f.section, 1200, 0x3FFF, 40, c.metronome, 1, 0, 1, false);
        EXPECT_EQ(compiler.HasChannelConflict(c.track, c.workspace), c.conflict) << c.name;
    }
}

TEST(SectionCompiler, ProgressWithASingleTrackCompiles)
{
    // Only the control track: the progress steps must not divide by zero.
    TwoBars f;
    for (uint16_t id : {0x200, 0x400, 0x500}) {
        RynPartRecord part = *f.parts.Lookup(id);
        f.parts.SetAt(f.parts.Find(id), part);
    }
    std::vector<int32_t> steps;
    CRynSectionCompiler compiler = f.Compiler();
    compiler.SetProgressHook([](void* user, int32_t p) { static_cast<std::vector<int32_t>*>(user)->push_back(p); },
                             &steps);
    std::vector<uint16_t> ids;
    EXPECT_EQ(compiler.CollectTracks(ids, true, {0x100}, true, false, true, 0, 0), 2);
    CKepMidiStream stream;
    ASSERT_TRUE(compiler.CompileStream(stream, nullptr, {0x100}, 0, 0, 0, 0, 0, 0));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 100);
}

TEST(SectionCompiler, SpanStreamOfOneBar)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler(50);
    CKepMidiStream stream;
    int32_t countIn = -1;
    ASSERT_TRUE(compiler.CompileSpanStream(stream, countIn, 0x500, true, true, KEP_NONE, 1, 0, 0, 50, true, nullptr,
                                           nullptr));
    EXPECT_EQ(countIn, 0);
    EXPECT_EQ(stream.GetTempo(), 600);
    EXPECT_EQ(stream.GetUserValue(), CRynSectionCompiler::kSpanStream);
    const std::vector<StreamEvent> notes = NoteOns(stream);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0], (StreamEvent {0, 0x95, 36, 100, 0}));

    // With the lead-in honoured, the bar starts after it.
    CKepMidiStream led;
    ASSERT_TRUE(compiler.CompileSpanStream(led, countIn, 0x500, true, true, KEP_NONE, 1, 0, 0, 100, false, nullptr,
                                           nullptr));
    EXPECT_EQ(countIn, 50);
    EXPECT_EQ(NoteOns(led).front().tick, 50);
}

TEST(SectionCompiler, TrackBarsForNotationStartAtZero)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler();
    std::unique_ptr<CRynMusicTrack> track = compiler.CompileTrackBars(0x500, 1, 1);
    ASSERT_NE(track, nullptr);
    const int first = track->FindType(RYN_MUSIC_NOTE, 0, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(track->GetTime(first), 0);
    EXPECT_LT(track->GetLastTime(), kBar);
}

TEST(SectionCompiler, EventPreviewPlaysOneEventAfterTheLeadIn)
{
    TwoBars f;
    const CRynSectionCompiler compiler = f.Compiler(10);
    CKepMidiStream stream;
    const CKepEventKernel snare = Beat(38);
    ASSERT_TRUE(compiler.CompileEventPreview(stream, 0x500, 1, 2 * kTpq, nullptr, snare, nullptr));
    EXPECT_EQ(stream.GetUserValue(), CRynSectionCompiler::kPreviewStream);
    // Only the previewed event sounds, not the kicks already in the cell.
    EXPECT_EQ(NoteOns(stream), (std::vector<StreamEvent> {{10, 0x95, 38, 100, 0}}));
}

} // namespace
