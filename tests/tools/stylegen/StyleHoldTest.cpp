#include "ShippedStyleLibrary.h"
#include "StyleRender.h"

#include "tools/stylereport/HeldShare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

using namespace styletest;

// How a family holds its comping and its bass, as heard over one chord a bar: the comping's
// share of the time to the next chord change (its pedal applied), the bass's share of the
// time to its next note or the next chord change.
struct Hold {
    const char* family;
    int count; // 0: a single style named as the family
    bool autoSustain;
    double compLowest;
    double compHighest;
    double bassLowest;
    double bassHighest;
};

// Stabbing families keep the pedal off and their chords short; walking and tumbao basses
// are legato; boom-chick and pumping basses leave air.
const Hold kHolds[] = {
    {"(default)", 0, true, 0.9, 1, 0.6, 0.97},
    {"Ballad", 4, true, 0.9, 1, 0.75, 0.97},
    {"Blues", 5, false, 0, 0.6, 0.6, 0.97},
    {"Bossa Nova", 2, true, 0.9, 1, 0.75, 0.97},
    {"Cha Cha", 2, false, 0, 0.6, 0.8, 0.97},
    {"Country", 7, false, 0, 0.5, 0.45, 0.7},
    {"Dance", 5, false, 0, 0.85, 0.45, 0.75},
    {"Disco", 2, false, 0, 0.6, 0.45, 0.75},
    {"Dixie", 1, false, 0, 0.5, 0.8, 0.97},
    {"Folk", 3, true, 0.9, 1, 0.5, 0.97},
    {"Funk", 4, false, 0, 0.5, 0.45, 0.75},
    {"Latin", 2, false, 0, 0.6, 0.85, 0.97},
    {"Latin Rock", 2, false, 0, 0.6, 0.6, 0.97},
    {"Pop", 5, true, 0.9, 1, 0.6, 0.97},
    {"Reggae", 3, false, 0, 0.45, 0.6, 0.9},
    {"Rhumba", 2, false, 0, 0.7, 0.8, 0.97},
    {"Rock & Roll", 5, false, 0, 0.6, 0.5, 0.95},
    {"Rock", 5, false, 0, 0.85, 0.6, 0.97},
    {"Rock Ballad", 2, true, 0.9, 1, 0.75, 0.97},
    {"Salsa", 3, false, 0, 0.5, 0.85, 0.97},
    {"Samba", 3, false, 0, 0.6, 0.6, 0.95},
    {"Soul", 4, true, 0.9, 1, 0.6, 0.97},
    {"Swing", 6, false, 0, 0.45, 0.85, 0.97},
    {"Tango", 2, false, 0, 0.5, 0.45, 0.75},
    {"Techno", 3, false, 0, 0.85, 0.45, 0.95},
    {"Waltz", 2, false, 0, 0.85, 0.6, 0.97},
};

std::vector<std::string> HoldNames(const char* family, int count)
{
    std::vector<std::string> names;
    if (count == 0)
        names.push_back(family);
    for (int i = 1; i <= count; ++i)
        names.push_back(std::string(family) + " " + std::to_string(i));
    return names;
}

std::vector<double> BarStarts(const Rendering& r)
{
    std::vector<double> changes;
    for (int bar = 1; bar <= kBars; ++bar)
        changes.push_back(double(bar) * r.barTicks);
    return changes;
}

std::vector<stylereport::Sounding> Soundings(const std::vector<Note>& notes)
{
    std::vector<stylereport::Sounding> sounding;
    for (const Note& n : notes)
        sounding.push_back({double(n.tick), double(n.duration)});
    return sounding;
}

double CompHeard(const Rendering& r)
{
    return stylereport::MedianHeldShare(Soundings(r.voicedComp), r.compPedal, BarStarts(r), false);
}

double BassHeld(const Rendering& r)
{
    return stylereport::MedianHeldShare(Soundings(r.voicedBass), {}, BarStarts(r), true);
}

double VelocitySpread(const std::vector<Note>& notes)
{
    std::map<int, std::vector<double>> byDrum;
    for (const Note& n : notes)
        byDrum[n.pitch].push_back(n.velocity);
    return stylereport::PooledSpread(byDrum);
}

class StyleHolds : public ShippedStyleLibrary {
protected:
    static uint16_t MeterOf(const std::string& name) { return s_library->GetStyle(name)->GetSongSettings()->GetMeter(); }
};

// A song that takes a style takes its comping part's sustain setting: the pedal holds the
// chords of the families that hold them and stays off where the family stabs, so a stab is
// heard as a stab; each family's bass holds its notes as that family plays them.
TEST_F(StyleHolds, EachFamilyHoldsItsChordsAndItsBassAsItPlays)
{
    for (const Hold& hold : kHolds) {
        for (const std::string& name : HoldNames(hold.family, hold.count)) {
            SCOPED_TRACE(name);
            for (int substyle : {1, 4}) {
                const Rendering r = Render(*s_library, name, MeterOf(name), MainOnly(substyle));
                EXPECT_EQ(r.compSustain, hold.autoSustain ? 1 : 0) << "the comping's Auto Sustain";
                const double comp = CompHeard(r);
                const double bass = BassHeld(r);
                EXPECT_GE(comp, hold.compLowest) << "Main " << char('A' + substyle - 1) << ": the comping stabs";
                EXPECT_LE(comp, hold.compHighest) << "Main " << char('A' + substyle - 1) << ": the comping rings on";
                EXPECT_GE(bass, hold.bassLowest) << "Main " << char('A' + substyle - 1) << ": the bass is staccato";
                EXPECT_LE(bass, hold.bassHighest) << "Main " << char('A' + substyle - 1) << ": the bass is held too long";
            }
        }
    }
}

// A montuno is played by the pianist's right hand, from middle C up, not in the bass's
// octave.
TEST_F(StyleHolds, MontunoPlaysInTheRightHandsRegister)
{
    for (const char* name : kMontunoStyles) {
        SCOPED_TRACE(name);
        for (int substyle = 1; substyle <= 4; ++substyle) {
            const Rendering r = Render(*s_library, name, 0x0404, MainOnly(substyle));
            ASSERT_FALSE(r.voicedComp.empty());
            double mean = 0;
            int lowest = 127;
            int highest = 0;
            for (const Note& n : r.voicedComp) {
                mean += n.pitch;
                lowest = std::min(lowest, n.pitch);
                highest = std::max(highest, n.pitch);
            }
            mean /= double(r.voicedComp.size());
            EXPECT_GE(lowest, 57) << "Main " << char('A' + substyle - 1) << " reaches down into the bass's octave";
            EXPECT_LE(highest, 76) << "Main " << char('A' + substyle - 1);
            EXPECT_GE(mean, 62) << "Main " << char('A' + substyle - 1) << " sits below middle C";
            EXPECT_LE(mean, 70) << "Main " << char('A' + substyle - 1);
        }
    }
}

// Latin hand percussion plays with dynamics in its calmest Main: accents on the beat, lighter
// strokes between, and quiet time-keeping lanes (a shaker, cascara ghost notes) under the
// accents.
TEST_F(StyleHolds, LatinPercussionPlaysWithDynamics)
{
    for (const char* family : {"Cha Cha", "Latin", "Latin Rock", "Rhumba", "Salsa", "Samba"}) {
        const Hold& hold = *std::find_if(std::begin(kHolds), std::end(kHolds),
            [&](const Hold& h) { return std::string(h.family) == family; });
        for (const std::string& name : HoldNames(hold.family, hold.count)) {
            SCOPED_TRACE(name);
            const Rendering r = Render(*s_library, name, 0x0404, MainOnly(1));
            const double spread = VelocitySpread(r.drums);
            EXPECT_GE(spread, 8) << "the percussion plays every stroke alike";
            EXPECT_LE(spread, 20) << "the percussion jumps between loud and soft";
            // All the strokes together: the lanes under the accents.
            double sum = 0;
            double squares = 0;
            std::set<int> lanes;
            int softest = 127;
            for (const Note& n : r.drums) {
                sum += n.velocity;
                squares += double(n.velocity) * n.velocity;
                lanes.insert(n.pitch);
                softest = std::min(softest, n.velocity);
            }
            const double mean = sum / double(r.drums.size());
            const double deviation = std::sqrt(squares / double(r.drums.size()) - mean * mean);
            std::printf("%-14s velocity spread %.1f, %zu lanes, softest %d\n", name.c_str(), deviation, lanes.size(), softest);
            EXPECT_GE(deviation, 14) << "the strokes all sit at one level";
            EXPECT_LE(deviation, 26) << "the strokes jump between loud and soft";
            EXPECT_GE(lanes.size(), 4u) << "too few lanes keep time";
            EXPECT_LE(softest, 50) << "no quiet lane under the accents";
        }
    }
}

// Fills and intros end with the family's own bass figure, not one figure for all.
TEST_F(StyleHolds, FillsEndWithTheFamilysOwnBassFigure)
{
    std::map<std::vector<int>, std::string> figures;
    for (const Hold& hold : kHolds) {
        const std::string name = HoldNames(hold.family, hold.count).front();
        const Rendering r = Render(*s_library, name, MeterOf(name), kMainsPass);
        std::vector<int> steps;
        // The fills lie in bars 1, 3, 5 and 7; their figures over the second half of the bar.
        for (int bar = 1; bar < kBars; bar += 2) {
            int last = -1;
            for (const Note& n : r.bass) {
                if (n.tick / r.barTicks != bar || n.tick % r.barTicks < r.barTicks / 2)
                    continue;
                if (last >= 0)
                    steps.push_back(n.pitch - last);
                last = n.pitch;
            }
            steps.push_back(1000);
        }
        const auto [at, added] = figures.emplace(steps, name);
        EXPECT_TRUE(added) << name << " ends its fills with the figure of " << at->second;
    }
    EXPECT_GE(figures.size(), std::size(kHolds) - 2);
}

// A tumbao's last note anticipates: struck on the fourth beat, it plays the root of the chord
// that comes at the bar line and rings across it, and the next bar's downbeat is not struck
// again. Heard over C | F | G7 | C in the calm and the busy Main, and in a song whose bass
// part re-strikes or cuts its notes at every chord change.
TEST_F(StyleHolds, TheSalsaBassAnticipatesTheNextChordAcrossTheBarLine)
{
    const std::vector<Chord> chords {{0, 0x89000001}, {5, 0x89000006}, {7, 0x89200008}, {0, 0x89000001}};
    for (const char* name : {"Salsa 1", "Salsa 2"}) {
        for (int substyle : {1, 3}) {
            for (int changeMode : {0, 1, 2}) {
                SCOPED_TRACE(std::string(name) + ", Main " + char('A' + substyle - 1) + ", change mode "
                    + std::to_string(changeMode));
                auto song = StyledSong(*s_library, name, 0x404, 4, {substyle}, chords);
                CRynSection& section = *song->GetSections().GetAt(0);
                if (changeMode != 0) {
                    RynPartRecord* bassPart = song->GetSongSettings().GetParts().Lookup(kBass);
                    ASSERT_NE(bassPart, nullptr);
                    CKepEventKernel mode;
                    mode.SetType(RYN_MUSIC_CHANGE_MODE);
                    mode.SetWord(0, uint16_t(changeMode));
                    bassPart->controllerState.SetEvent(&mode);
                    section.UpdateAutostyles(nullptr, false);
                }
                const std::vector<Note> bass = Compile(section, kBass);
                const int32_t bar = section.GetBarTicks();
                const int32_t quarter = section.GetTicksPerQuarter();
                for (int line = 1; line < 4; ++line) {
                    SCOPED_TRACE("bar line " + std::to_string(line));
                    const Note* last = nullptr;
                    for (const Note& n : bass) {
                        if (n.tick < line * bar)
                            last = &n;
                        EXPECT_FALSE(n.tick >= line * bar && n.tick < line * bar + quarter / 2)
                            << "the downbeat is struck with " << n.pitch;
                    }
                    ASSERT_NE(last, nullptr);
                    EXPECT_GE(last->tick, line * bar - quarter);
                    EXPECT_EQ(last->pitch % 12, chords[size_t(line)].root) << "the last note keeps the chord it leaves";
                    EXPECT_GE(last->tick + last->duration, line * bar + quarter) << "the last note stops at the bar line";
                }
            }
        }
    }
    // Where the Main comes round again, its last bar ties over into its first: C for sixteen
    // bars, then F.
    std::vector<Chord> sixteenThenF(17, chords[0]);
    sixteenThenF.back() = chords[1];
    auto song = StyledSong(*s_library, "Salsa 1", 0x404, 17, {1}, sixteenThenF);
    const CRynSection& section = *song->GetSections().GetAt(0);
    const int32_t line = 16 * section.GetBarTicks();
    const Note* last = nullptr;
    for (const Note& n : Compile(section, kBass)) {
        if (n.tick < line)
            last = &n;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pitch % 12, 5) << "the sixteenth bar's last note keeps its chord";
    EXPECT_GE(last->tick + last->duration, line + section.GetTicksPerQuarter()) << "and stops where the Main ends";
}

} // namespace
