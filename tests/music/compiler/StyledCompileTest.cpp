// A two-bar song whose drum, bass and comp parts take their music from a small style,
// compiled to a play stream and compared event by event.
#include "StreamDecode.h"
#include "StyleFixture.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynStyleLookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace compilertest;
using namespace stylefixture;

constexpr int32_t kStyledTpq = 144;
constexpr int32_t kStyledBar = 4 * kStyledTpq;
constexpr uint32_t kStyledCMajor = 0x89000001;
constexpr uint32_t kG7 = 0x89200008;
constexpr uint16_t kComp = 0x0200;
constexpr uint16_t kBass = 0x0402;
constexpr uint16_t kDrums = 0x0500;

// Puts an event at a section tick into the cell of the track that holds it.
void Put(CRynSection& section, uint16_t id, int32_t tick, const CKepEventKernel* event)
{
    const int track = section.FindTrack(id);
    const int index = section.GetTrackArray(track)->IndexAt(tick);
    std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
    cell->Copy(*section.GetSegment(track, index), true);
    cell->Insert(tick - section.GetTrackArray(track)->GetStart(index), event, false);
    section.SetSegment(track, index, *cell);
}

// Every cell of the track holds its own events, so that no bar repeats another.
void MakePlain(CRynSection& section, uint16_t id)
{
    const int track = section.FindTrack(id);
    for (int i = 0; i < section.GetSegmentCount(track); ++i) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, i), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        section.SetSegment(track, i, *cell);
    }
}

// "Tiny": two bars of Main A over C major.
//   drums  bar 0: kick 35 on beats 1 and 3, snare 38 on 2 and 4, and a cowbell 56 on beat 1
//                 that the song's kit lacks; bar 1: kick on 1, snare on 2, 3 and 4.
//   comp   bar 0: tones 0-2 on beat 1 (a quarter), tones 0-5 on beat 3 (a quarter), tones 3-4
//                 on beat 4; bar 1: tones 1-2 on beat 2 for two beats.
//   bass   bar 0: C2 for two beats, G2 and E2 a beat each; bar 1: C2 for a half, G2 for a half.
std::unique_ptr<CRynSong> MakeTinyStyle()
{
    auto song = NewStyleSong();
    CRynSongSettings& settings = song->GetSongSettings();
    song->GetSections().RefreshSection(0, settings, 2, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    section.SplitAllAt(kStyledBar);
    CRynSegmentEvent e;
    section.SetBarControl(0, CRynControlSegment::kSectionMarker, e.MakeSectionMarker(0, 0, 0, "Main A"));
    SetChords(section, kStyledCMajor);
    song->UpdateFormulaSets();
    for (uint16_t id : {kComp, kBass, kDrums})
        MakePlain(section, id);
    struct Beat {
        int32_t tick;
        int drum;
        int velocity;
    };
    for (const Beat& b : {Beat {0, 35, 110}, Beat {0, 56, 80}, Beat {144, 38, 90}, Beat {288, 35, 110},
                          Beat {432, 38, 90}, Beat {576, 35, 110}, Beat {720, 38, 90}, Beat {864, 38, 95},
                          Beat {1008, 38, 100}})
        Put(section, kDrums, b.tick, e.MakeDrumBeat(36, b.drum, b.velocity));
    Put(section, kComp, 0, e.MakeChordHit(144, 0, 2, 96, 0, 0));
    Put(section, kComp, 288, e.MakeChordHit(144, 0, 5, 80, 0, 0));
    Put(section, kComp, 432, e.MakeChordHit(144, 3, 4, 80, 0, 0));
    Put(section, kComp, 720, e.MakeChordHit(288, 1, 2, 70, 0, 0));
    struct Note {
        int32_t tick;
        int32_t duration;
        int pitch;
    };
    for (const Note& n : {Note {0, 288, 36}, Note {288, 144, 43}, Note {432, 144, 40}, Note {576, 288, 36},
                          Note {864, 288, 43}})
        Put(section, kBass, n.tick, e.MakeNote(n.duration, n.pitch, 100));
    return song;
}

class StyledCompileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSegmentEventKindsOnce();
        m_folder = fs::temp_directory_path() / ("kes-styled-compile-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        auto style = MakeTinyStyle();
        ASSERT_TRUE(WriteStyle(*style, (m_folder / "Tiny.vry").string()));
        m_library = std::make_unique<CRynStyleManager>(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                                       CRynSectionRefex::ThisClass(),
                                                       m_folder.string());
    }
    void TearDown() override
    {
        m_song.reset();
        m_library.reset();
        RynSetStyleLookup(nullptr);
        fs::remove_all(m_folder);
    }

    // Two bars, C then G7, voiced in three voices from C3 with no voice leading; the comp, bass
    // and drum parts take "Tiny".
    CRynSection& MakeSong()
    {
        CRynSong::SetStyleManager(m_library.get());
        m_song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        CRynSong::SetStyleManager(nullptr);
        CRynSongSettings& settings = m_song->GetSongSettings();
        m_song->GetSections().RefreshSection(0, settings, 2, nullptr);
        CRynSection& section = *m_song->GetSections().GetAt(0);
        section.SplitAllAt(kStyledBar);
        CRynSegmentEvent e;
        RynPartRecord chords = *settings.GetParts().Lookup(0x100);
        chords.rangeSetting = *e.MakeChordRange(3, 48, 4, 0, 0);
        settings.GetParts().SetAt(settings.GetParts().Find(0x100), chords);
        const int track = section.FindTrack(0x100);
        for (int b = 0; b < 2; ++b) {
            std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
            cell->Copy(*section.GetSegment(track, b), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            cell->SetPattern(b == 0 ? kStyledCMajor : kG7);
            section.SetSegment(track, b, *cell);
        }
        m_song->UpdateFormulaSets();
        for (uint16_t id : {kComp, kBass, kDrums})
            m_song->ChangeStyle(id, "Tiny", CRynSongSettings::kApplyToEachTrack, true, true);
        return section;
    }

    fs::path m_folder;
    std::unique_ptr<CRynStyleManager> m_library;
    std::unique_ptr<CRynSong> m_song;
};

// What a part's channel starts from: the default controller state written as MIDI, with the
// part's own voice, reverb and volume (and the pedal, when the part's music starts with it)
// put in place of the defaults.
std::vector<StreamEvent> ChannelSetUp(uint8_t channel, uint8_t voice, uint8_t reverb, uint8_t volume, uint8_t volumeLow,
                               uint8_t pedal)
{
    const auto cc = [channel](uint8_t controller, uint8_t value) {
        return StreamEvent {0, uint8_t(0xB0 | channel), controller, value, 0};
    };
    return {cc(123, 0), cc(121, 0), cc(100, 0), cc(101, 0), cc(6, 2), cc(38, 0),
            {0, uint8_t(0xE0 | channel), 0, 64, 0},
            cc(0, 0), cc(32, 0), cc(65, 0), cc(66, 0), cc(67, 0),
            {0, uint8_t(0xC0 | channel), voice, 0, 0},
            {0, uint8_t(0xD0 | channel), 0, 0, 0},
            cc(1, 0), cc(33, 0), cc(93, 0), cc(91, reverb), cc(64, pedal), cc(11, 127), cc(43, 127),
            cc(7, volume), cc(39, volumeLow), cc(8, 64), cc(40, 0), cc(10, 64), cc(42, 0)};
}

std::vector<StreamEvent> Shifted(const std::vector<StreamEvent>& events, int32_t first, int32_t end, int32_t shift)
{
    std::vector<StreamEvent> out;
    for (StreamEvent e : events) {
        if (e.tick >= first && e.tick < end) {
            e.tick += shift;
            out.push_back(e);
        }
    }
    return out;
}

void Append(std::vector<StreamEvent>& to, const std::vector<StreamEvent>& events)
{
    to.insert(to.end(), events.begin(), events.end());
}

// One pass of the two bars in section ticks, as the rules give it.
//
// Comp (channel 2): the song voices three voices from C3 without voice leading, so C is
// C3 E3 G3 (48 52 55) and G7, whose three tones are its required third and seventh and then
// its fifth, is B2 D3 F3 (47 50 53). The style's hits are cut to the three voices: tones 0-5
// become 0-2 and the hit on tones 3-4 goes. The part holds its pedal automatically: down at
// each chord and up one tick before the next. Notes at one tick follow the pedal.
// Bass (channel 3): over C the line plays as written. Over G7 the scale steps move from C to
// G, folded into the part's range 36-59: C2 becomes G2 (43) and G2 becomes D2 (38).
// Drums (channel 9): as written, 36 ticks each; the cowbell is not in the song's kit.
// Metronome (channel 15): a click on every beat, 24 ticks, the downbeat accented.
// Within a tick the note-offs a track owes come first, and the tracks follow in part order.
const std::vector<StreamEvent> kPass = {
    {0, 0xB2, 64, 127, 0}, {0, 0x92, 48, 96, 0}, {0, 0x92, 52, 96, 0}, {0, 0x92, 55, 96, 0},
    {0, 0x93, 36, 100, 0}, {0, 0x99, 35, 110, 0}, {0, 0x9F, 84, 100, 0},
    {24, 0x8F, 84, 0, 0}, {36, 0x89, 35, 0, 0},
    {144, 0x82, 48, 0, 0}, {144, 0x82, 52, 0, 0}, {144, 0x82, 55, 0, 0}, {144, 0x99, 38, 90, 0},
    {144, 0x9F, 72, 83, 0}, {168, 0x8F, 72, 0, 0}, {180, 0x89, 38, 0, 0},
    {288, 0x92, 48, 80, 0}, {288, 0x92, 52, 80, 0}, {288, 0x92, 55, 80, 0},
    {288, 0x83, 36, 0, 0}, {288, 0x93, 43, 100, 0}, {288, 0x99, 35, 110, 0},
    {288, 0x9F, 72, 83, 0}, {312, 0x8F, 72, 0, 0}, {324, 0x89, 35, 0, 0},
    {432, 0x82, 48, 0, 0}, {432, 0x82, 52, 0, 0}, {432, 0x82, 55, 0, 0},
    {432, 0x83, 43, 0, 0}, {432, 0x93, 40, 100, 0}, {432, 0x99, 38, 90, 0},
    {432, 0x9F, 72, 83, 0}, {456, 0x8F, 72, 0, 0}, {468, 0x89, 38, 0, 0},
    {575, 0xB2, 64, 0, 0},
    // Bar 1, over G7.
    {576, 0xB2, 64, 127, 0}, {576, 0x83, 40, 0, 0}, {576, 0x93, 43, 100, 0}, {576, 0x99, 35, 110, 0},
    {576, 0x9F, 84, 100, 0}, {600, 0x8F, 84, 0, 0}, {612, 0x89, 35, 0, 0},
    {720, 0x92, 50, 70, 0}, {720, 0x92, 53, 70, 0}, {720, 0x99, 38, 90, 0},
    {720, 0x9F, 72, 83, 0}, {744, 0x8F, 72, 0, 0}, {756, 0x89, 38, 0, 0},
    {864, 0x83, 43, 0, 0}, {864, 0x93, 38, 100, 0}, {864, 0x99, 38, 95, 0},
    {864, 0x9F, 72, 83, 0}, {888, 0x8F, 72, 0, 0}, {900, 0x89, 38, 0, 0},
    {1008, 0x82, 50, 0, 0}, {1008, 0x82, 53, 0, 0}, {1008, 0x99, 38, 100, 0},
    {1008, 0x9F, 72, 83, 0}, {1032, 0x8F, 72, 0, 0}, {1044, 0x89, 38, 0, 0},
    {1151, 0xB2, 64, 0, 0},
    // The last bass note ends with the pass.
    {1152, 0x83, 38, 0, 0},
};

TEST_F(StyledCompileTest, PlayStreamWithCountInMetronomeAndLoopIsExact)
{
    CRynSection& section = MakeSong();
    const CRynSongSettings& settings = m_song->GetSongSettings();
    ASSERT_EQ(settings.GetTempo(), 1200);
    ASSERT_EQ(settings.GetVolume(), 0x3060);
    const CRynSectionCompiler compiler(section, 1200, 0x3060, 40, 15, 1, 0, 1, false);
    CKepMidiStream stream;
    CKepMidiStream loop;
    ASSERT_TRUE(compiler.CompileStream(stream, &loop, {}, 0, 1, 1, 2, 0, 0));
    EXPECT_EQ(stream.GetUserValue(), CRynSectionCompiler::kPlayStream);

    const StreamEvent tempo {0, 0, 0, 0, 500000};
    const StreamEvent volume {0, 0xF0, 0, 0, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x60, 0x60, 0xF7}};
    // The control track's tempo and master volume, then every channel's set-up in part order:
    // melody, riff (styled by nothing, so silent), comp with its pedal already down, bass,
    // drums; the chord part has no channel. The metronome starts from its own sound.
    std::vector<StreamEvent> expected = {tempo, volume};
    Append(expected, ChannelSetUp(0, 71, 32, 102, 102, 0));
    Append(expected, ChannelSetUp(1, 0, 32, 102, 102, 0));
    Append(expected, ChannelSetUp(2, 24, 32, 102, 102, 127));
    Append(expected, ChannelSetUp(3, 32, 32, 102, 102, 0));
    Append(expected, ChannelSetUp(9, 0, 32, 102, 102, 0));
    Append(expected, ChannelSetUp(15, 115, 51, 127, 127, 0));
    // One bar of count-in clicks, then the pass a bar later.
    Append(expected, {{0, 0x9F, 84, 100, 0}, {24, 0x8F, 84, 0, 0}, {144, 0x9F, 72, 83, 0}, {168, 0x8F, 72, 0, 0},
                      {288, 0x9F, 72, 83, 0}, {312, 0x8F, 72, 0, 0}, {432, 0x9F, 72, 83, 0}, {456, 0x8F, 72, 0, 0}});
    Append(expected, Shifted(kPass, 0, 1152, 576));
    // At the end of the pass: the tempo and volume the repetition starts with, the comp's pedal
    // for the repetition and the last bass note's end; the notes struck there wait for the loop.
    StreamEvent tempoAtEnd = tempo;
    tempoAtEnd.tick = 1728;
    StreamEvent volumeAtEnd = volume;
    volumeAtEnd.tick = 1728;
    Append(expected, {tempoAtEnd, volumeAtEnd, {1728, 0xB2, 64, 127, 0}, {1728, 0x83, 38, 0, 0}});
    EXPECT_EQ(Decode(stream), expected) << Dump(Decode(stream));

    // The loop plays the pass again without the count-in; its start ends the bass note the
    // previous pass left sounding.
    std::vector<StreamEvent> repetition = {tempo, volume};
    Append(repetition, Shifted(kPass, 0, 1, 0));
    repetition.insert(repetition.begin() + 6, {0, 0x83, 38, 0, 0});
    Append(repetition, Shifted(kPass, 1, 1153, 0));
    EXPECT_EQ(Decode(loop), repetition) << Dump(Decode(loop));
}

} // namespace
