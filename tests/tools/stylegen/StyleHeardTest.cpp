// The styles as a listener hears them: the comping's level beside the bass from the offline
// render, sixteen different bars in a long Main, and Latin percussion that keeps time quietly
// under its accents.
#include "ShippedStyleLibrary.h"
#include "StyleRender.h"

#include "framework/foundation/KepMidiStream.h"
#include "tools/stylereport/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

namespace {

using namespace styletest;

std::vector<std::string> LibraryNames(CRynStyleManager& library)
{
    std::vector<std::string> names;
    for (int i = 0; i < library.GetStyleCount(); ++i)
        names.push_back(library.GetStyleName(i));
    return names;
}

std::string FamilyOf(const std::string& name)
{
    const size_t blank = name.rfind(' ');
    if (blank != std::string::npos && name.find_first_not_of("0123456789", blank + 1) == std::string::npos)
        return name.substr(0, blank);
    return name;
}

int CompProgram(const CRynSongSettings& settings)
{
    const RynPartRecord* comp = settings.GetParts().Lookup(kComp);
    return comp && comp->controllerState.Find(RYN_MUSIC_VOICE) ? comp->controllerState.GetWord(RYN_MUSIC_VOICE, 0) : -1;
}

// A guitar that leads a rock or blues band sits over the bass; every other comping part
// beside it.
bool LeadsOverTheBass(const std::string& family, int program)
{
    if (program == 29 || program == 30)
        return true;
    const bool guitar = program >= 24 && program <= 31;
    return guitar && (family == "Rock" || family == "Blues" || family == "Rock & Roll" || family == "Latin Rock"
                         || family == "Rock Ballad");
}

class StylesAsHeard : public ShippedStyleLibrary {
protected:
    static uint16_t MeterOf(const std::string& name) { return s_library->GetStyle(name)->GetSongSettings()->GetMeter(); }
};

// Over eight bars of Main A, the comping's RMS in the render against the bass's: a rock or
// blues guitar 0 to 4 dB over it, any other comping within 2 dB of it, whether it stabs or
// holds its chords.
TEST_F(StylesAsHeard, CompingSitsBesideTheBassAsHeard)
{
    for (const std::string& name : LibraryNames(*s_library)) {
        SCOPED_TRACE(name);
        const auto song = StyledSong(*s_library, name, MeterOf(name), kBars, {1},
            std::vector<Chord>(kTriads.begin(), kTriads.end()));
        const CRynSection& section = *song->GetSections().GetAt(0);
        const CRynSongSettings& settings = song->GetSongSettings();
        const CRynSectionCompiler compiler(section, uint16_t(settings.GetTempo()), uint16_t(settings.GetVolume()), 40,
            128, 1, 0, 1, false);
        auto level = [&](uint16_t part) {
            CKepMidiStream stream;
            return compiler.CompileStream(stream, nullptr, {part}, 0, kBars - 1, 0, 0, 1, 0)
                ? stylereport::RenderLoudness(stream).rmsDb
                : -1000.0;
        };
        const double over = level(kComp) - level(kBass);
        std::printf("%-16s comping over bass %5.1f dB\n", name.c_str(), over);
        if (LeadsOverTheBass(FamilyOf(name), CompProgram(settings))) {
            EXPECT_GE(over, -0.5) << "the guitar is under the bass";
            EXPECT_LE(over, 4.5) << "the guitar drowns the bass";
        } else {
            EXPECT_GE(over, -2.5) << "the comping is under the bass";
            EXPECT_LE(over, 2.5) << "the comping drowns the bass";
        }
    }
}

// A Main played for sixteen bars over one chord plays sixteen different bars in every part
// (the second eight answer the first), and marks only its first bar with a crash.
TEST_F(StylesAsHeard, LongMainsPlaySixteenDifferentBars)
{
    constexpr int kLong = 16;
    for (const std::string& name : LibraryNames(*s_library)) {
        SCOPED_TRACE(name);
        for (int substyle : {1, 4}) {
            const auto song = StyledSong(*s_library, name, MeterOf(name), kLong, {substyle}, {kTriads[0]});
            const CRynSection& section = *song->GetSections().GetAt(0);
            const int32_t barTicks = section.GetBarTicks();
            for (const uint16_t part : {kDrums, kBass, kComp}) {
                const std::vector<Note> notes = part == kDrums ? Collect(section, part) : Compile(section, part);
                std::vector<std::multiset<std::tuple<int, int32_t, int>>> bars(kLong);
                for (const Note& n : notes)
                    bars[size_t(std::clamp(n.tick / barTicks, 0, kLong - 1))].insert({n.pitch, n.tick % barTicks, n.velocity});
                // The bass's and comping's notes as written by the phrase, their seeded velocities aside.
                std::set<std::multiset<std::tuple<int, int32_t, int>>> distinct(bars.begin(), bars.end());
                EXPECT_EQ(distinct.size(), size_t(kLong)) << "Main " << char('A' + substyle - 1) << ", part "
                                                          << std::hex << part << ": a bar comes again";
                if (part != kDrums)
                    continue;
                // The second phrase differs from the first in what is played, not only in its
                // velocities and timing: the drums and notes of bar 9 are not bar 1's.
                std::multiset<std::pair<int, int>> first;
                std::multiset<std::pair<int, int>> answer;
                for (const Note& n : notes) {
                    const int bar = n.tick / barTicks;
                    const int mark = n.velocity / 20; // ghost, soft, played, accented
                    if (bar == 1)
                        first.insert({n.pitch, mark});
                    else if (bar == 9)
                        answer.insert({n.pitch, mark});
                    if (n.pitch == 49 || n.pitch == 57) {
                        EXPECT_EQ(bar, 0) << "a crash inside the Main";
                    }
                }
                EXPECT_NE(first, answer) << "Main " << char('A' + substyle - 1) << ": the second phrase only repeats the first";
            }
        }
    }
}

} // namespace

namespace {

// The share of a rendering's comping chords that stack a second or a third under C3, where
// such a close interval only rumbles.
double LowCloseShare(const std::vector<Note>& voiced)
{
    int chords = 0;
    int muddy = 0;
    for (size_t i = 0; i < voiced.size();) {
        std::vector<int> pitches;
        const int32_t start = voiced[i].tick;
        while (i < voiced.size() && voiced[i].tick - start <= 24)
            pitches.push_back(voiced[i++].pitch);
        if (pitches.size() < 2)
            continue;
        std::sort(pitches.begin(), pitches.end());
        ++chords;
        for (size_t k = 0; k + 1 < pitches.size(); ++k) {
            if (pitches[k] < 48 && pitches[k + 1] - pitches[k] <= 4) {
                ++muddy;
                break;
            }
        }
    }
    return chords > 0 ? double(muddy) / chords : 0;
}

// Chords open up low: a second or a third under C3 in fewer than one chord in six, over
// triads and over sevenths.
TEST_F(StylesAsHeard, ChordsOpenUpLow)
{
    for (const std::string& name : LibraryNames(*s_library)) {
        SCOPED_TRACE(name);
        for (const Progression* chords : {&kTriads, &kSevenths}) {
            const Rendering r = Render(*s_library, name, MeterOf(name), MainOnly(1), *chords);
            const double share = LowCloseShare(r.voicedComp);
            if (share > 0)
                std::printf("%-16s low close chords %.2f\n", name.c_str(), share);
            EXPECT_LT(share, 1.0 / 6) << (chords == &kTriads ? "triads" : "sevenths");
        }
    }
}

} // namespace

namespace {

// Over C Am F G twice, Main A to D with their fills (Am into F, G into C, Am into F): each
// fill's last bass note lies a step from the next chord's root, a walking bass walks into it
// on the beats rather than in eighths, and the fills into B and into C play two figures.
TEST_F(StylesAsHeard, FillsArriveAtTheNextChordByStep)
{
    for (const std::string& name : LibraryNames(*s_library)) {
        SCOPED_TRACE(name);
        const Rendering r = Render(*s_library, name, MeterOf(name), kMainsPass);
        auto figure = [&](int bar) {
            std::vector<int> intervals;
            int before = -1;
            for (const Note& n : r.bass) {
                if (n.tick / r.barTicks != bar || n.tick % r.barTicks < r.barTicks / 2)
                    continue;
                if (before >= 0)
                    intervals.push_back(n.pitch - before);
                before = n.pitch;
            }
            return intervals;
        };
        EXPECT_NE(figure(1), figure(3)) << "one figure for every fill";
        const std::string family = FamilyOf(name);
        const bool walks = family == "Swing" || family == "Dixie" || family == "Blues";
        for (int bar = 1; bar < kBars - 1; bar += 2) {
            const Note* last = nullptr;
            for (const Note& n : r.voicedBass) {
                if (n.tick / r.barTicks != bar)
                    continue;
                last = &n;
                const int32_t within = n.tick % r.quarter;
                if (walks && n.tick % r.barTicks >= r.barTicks / 2) {
                    EXPECT_TRUE(within < r.quarter / 8 || within > r.quarter * 7 / 8)
                        << "bar " << bar << ": the walking fill plays off the beat at tick " << n.tick;
                }
            }
            ASSERT_NE(last, nullptr) << "bar " << bar << " has no bass";
            const int root = kTriads[size_t(bar + 1)].root;
            const int distance = std::abs(((root - last->pitch) % 12 + 18) % 12 - 6);
            EXPECT_TRUE(distance == 1 || distance == 2) << "bar " << bar << ": the fill ends " << distance
                                                        << " semitones from the next root";
        }
    }
}

} // namespace

namespace {

// The swing of a song's accompaniment (long to short eighth): the median place of the notes
// on the second half of the beat, over every part but the pad.
double SongSwing(const CRynSong& song)
{
    const CRynSection& section = *song.GetSections().GetAt(0);
    std::vector<double> shares;
    for (const uint16_t part : {kDrums, kBass, kComp}) {
        for (const Note& n : Collect(section, part)) {
            const double within = double(n.tick % section.GetTicksPerQuarter()) / section.GetTicksPerQuarter();
            if (within > 0.55 && within < 0.72)
                shares.push_back(within);
        }
    }
    if (shares.empty())
        return 0;
    std::nth_element(shares.begin(), shares.begin() + long(shares.size() / 2), shares.end());
    const double share = shares[shares.size() / 2];
    return share / (1 - share);
}

// A swinging style swings by the song's tempo: as written at its own, lighter in a faster
// song, harder in a slower one.
TEST_F(StylesAsHeard, SwingFollowsTheSongsTempo)
{
    for (const char* name : {"Swing 2", "Blues 1", "Rock & Roll 1", "Dixie 1"}) {
        SCOPED_TRACE(name);
        const int own = (s_library->GetStyle(name)->GetSongSettings()->GetTempo() + 5) / 10;
        auto swing = [&](int tempo) {
            return SongSwing(*StyledSong(*s_library, name, 0x0404, kBars, {1},
                std::vector<Chord>(kTriads.begin(), kTriads.end()), 0, tempo));
        };
        const double slow = swing(own * 7 / 10);
        const double at = swing(own);
        const double fast = swing(own * 14 / 10);
        std::printf("%-14s swing %.2f at %d, %.2f at %d, %.2f at %d bpm\n", name, slow, own * 7 / 10, at, own, fast,
            own * 14 / 10);
        EXPECT_GT(at, 1.4) << "the style swings at its own tempo";
        EXPECT_LT(fast, at - 0.1) << "a faster song swings as hard";
        EXPECT_GT(slow, at + 0.05) << "a slower song swings as lightly";
    }
}

// The user changes the song's tempo: the swing follows at once, as if the song had been
// styled at the new tempo, and a straight style's cells stay as they were.
TEST_F(StylesAsHeard, ATempoChangeSwingsTheStyleAgain)
{
    const std::vector<Chord> chords(kTriads.begin(), kTriads.end());
    const auto song = StyledSong(*s_library, "Swing 2", 0x0404, kBars, {1}, chords);
    const double before = SongSwing(*song);
    const int own = (s_library->GetStyle("Swing 2")->GetSongSettings()->GetTempo() + 5) / 10;
    song->SetMasterValue(true, uint16_t(own * 14));
    const double after = SongSwing(*song);
    EXPECT_LT(after, before - 0.1) << "the swing waits for the next edit";
    EXPECT_NEAR(after, SongSwing(*StyledSong(*s_library, "Swing 2", 0x0404, kBars, {1}, chords, 0, own * 14 / 10)), 0.01);

    const auto straight = StyledSong(*s_library, "Rock 1", 0x0404, kBars, {1}, chords);
    auto ticks = [&] {
        std::vector<int32_t> at;
        for (const Note& n : Collect(*straight->GetSections().GetAt(0), kBass))
            at.push_back(n.tick);
        return at;
    };
    const std::vector<int32_t> bass = ticks();
    straight->SetMasterValue(true, uint16_t(own * 7));
    EXPECT_EQ(ticks(), bass);
}

} // namespace
