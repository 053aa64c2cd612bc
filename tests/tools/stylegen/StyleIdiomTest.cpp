#include "StyleRender.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynStyle.h"
#include "music/compiler/RynStyleFragIndex.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace styletest;

enum class Feel { Straight, Triplet };
// Whether the kick plays every beat of the Main bars: required, ruled out, or either (a
// family whose numbers differ, such as steppers and one-drop reggae, or feathered swing kicks).
enum class Floor { Yes, No, Either };

// What a musician expects of each family, measured on what its styles play.
struct Idiom {
    const char* family;
    int count; // 0: a single style named as the family
    uint16_t meter;
    Feel feel;
    Floor fourOnTheFloor;
    bool clave;
    int slowest; // beats per minute
    int fastest;
};

constexpr Feel S = Feel::Straight;
constexpr Feel T = Feel::Triplet;
constexpr Floor Y = Floor::Yes;
constexpr Floor N = Floor::No;
constexpr Floor E = Floor::Either;

const Idiom kIdioms[] = {
    {"(default)", 0, 0x0404, S, N, false, 90, 130},
    {"Ballad", 4, 0x0404, S, N, false, 60, 88},
    {"Blues", 5, 0x0404, T, E, false, 66, 132},
    {"Bossa Nova", 2, 0x0404, S, E, true, 110, 150},
    {"Cha Cha", 2, 0x0404, S, N, true, 110, 130},
    {"Country", 7, 0x0404, S, N, false, 90, 170},
    {"Dance", 5, 0x0404, S, Y, false, 118, 132},
    {"Disco", 2, 0x0404, S, Y, false, 108, 126},
    {"Dixie", 1, 0x0404, T, N, false, 150, 220},
    {"Folk", 3, 0x0404, S, N, false, 88, 130},
    {"Funk", 4, 0x0404, S, N, false, 88, 116},
    {"Latin", 2, 0x0404, S, N, true, 100, 130},
    {"Latin Rock", 2, 0x0404, S, N, true, 100, 130},
    {"Pop", 5, 0x0404, S, N, false, 92, 128},
    {"Reggae", 3, 0x0404, S, E, false, 66, 90},
    {"Rhumba", 2, 0x0404, S, N, true, 96, 120},
    {"Rock & Roll", 5, 0x0404, T, E, false, 140, 180},
    {"Rock", 5, 0x0404, S, N, false, 72, 150},
    {"Rock Ballad", 2, 0x0404, S, N, false, 60, 84},
    {"Salsa", 3, 0x0404, S, N, true, 160, 200},
    {"Samba", 3, 0x0404, S, E, true, 92, 112},
    {"Soul", 4, 0x0404, S, N, false, 80, 112},
    {"Swing", 6, 0x0404, T, E, false, 100, 220},
    {"Tango", 2, 0x0404, S, E, false, 110, 130},
    {"Techno", 3, 0x0404, S, Y, false, 126, 145},
    {"Waltz", 2, 0x0304, S, N, false, 84, 180},
};

// The bars of the Main A-D pass that play a Main (the others play its fills).
constexpr int kMainBars[] = {0, 2, 4, 6, 7};

// Son and rumba clave, each way round, and the bossa clave, as sixteenths of a 4/4 bar.
const std::set<std::vector<int>> kClaves {{0, 3, 6, 10, 12}, {2, 4, 8, 11, 14}, {0, 3, 7, 10, 12}, {2, 4, 8, 11, 15},
    {0, 3, 6, 10, 13}};

struct Onsets {
    int straight = 0; // on the sixteenths or eighths between the beats
    int triplet = 0;  // on the triplet eighths between the beats
};

Onsets CountOffbeats(const Rendering& r)
{
    Onsets onsets;
    for (const std::vector<Note>* part : {&r.drums, &r.bass, &r.comp}) {
        for (const Note& note : *part) {
            const int32_t within = note.tick % r.quarter;
            if (within == 0)
                continue;
            if (within * 3 % r.quarter == 0)
                ++onsets.triplet;
            else if (within * 4 % r.quarter == 0)
                ++onsets.straight;
        }
    }
    return onsets;
}

bool KickOnEveryBeat(const Rendering& r)
{
    for (int bar : kMainBars) {
        for (int32_t beat = 0; beat < r.barTicks / r.quarter; ++beat) {
            const int32_t tick = bar * r.barTicks + beat * r.quarter;
            const bool kick = std::any_of(r.drums.begin(), r.drums.end(),
                [&](const Note& n) { return n.tick == tick && (n.pitch == 35 || n.pitch == 36); });
            if (!kick)
                return false;
        }
    }
    return true;
}

// A drum (claves or side stick) that plays one clave in every Main bar and nothing else.
bool PlaysClave(const Rendering& r)
{
    for (int drum : {75, 37}) {
        bool every = true;
        for (int bar : kMainBars) {
            std::vector<int> steps;
            for (const Note& n : r.drums) {
                if (n.pitch != drum || n.tick / r.barTicks != bar)
                    continue;
                const int32_t within = n.tick % r.barTicks;
                steps.push_back(within * 16 % r.barTicks == 0 ? within * 16 / r.barTicks : -1);
            }
            every = every && kClaves.count(steps) != 0;
        }
        if (every)
            return true;
    }
    return false;
}

// The tempo a preview of the style plays at, in beats per minute.
int TempoOf(const CRynStyle& style)
{
    CKepMidiStream stream;
    if (!style.CompilePreview(stream, nullptr, 1))
        return 0;
    return (stream.GetTempo() + 5) / 10;
}

TEST(StyleIdioms, EveryFamilyPlaysItsIdiom)
{
    CRynStyleManager library(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), KES_STYLES_DIR);
    for (const Idiom& idiom : kIdioms) {
        std::vector<std::string> names;
        if (idiom.count == 0)
            names.push_back(idiom.family);
        for (int i = 1; i <= idiom.count; ++i)
            names.push_back(std::string(idiom.family) + " " + std::to_string(i));
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const auto style = library.GetStyle(name);
            ASSERT_NE(style, nullptr);
            const CRynStyleFragIndex& fragments = style->GetFragmentIndex();
            ASSERT_EQ(fragments.GetMeterCount(), 1);
            EXPECT_EQ(fragments.GetMeterAt(0, true), idiom.meter) << "meter";

            const Rendering mains = Render(library, name, idiom.meter, kMainsPass);
            const Rendering form = Render(library, name, idiom.meter, kFormPass);
            EXPECT_EQ(mains.barTicks, mains.quarter * (idiom.meter >> 8));
            const Onsets a = CountOffbeats(mains);
            const Onsets b = CountOffbeats(form);
            if (idiom.feel == Feel::Triplet) {
                EXPECT_EQ(a.straight + b.straight, 0) << "straight offbeats in a triplet feel";
                EXPECT_GE(a.triplet + b.triplet, 16) << "too few triplet offbeats to swing";
            } else {
                EXPECT_EQ(a.triplet + b.triplet, 0) << "triplet offbeats in a straight feel";
            }
            if (idiom.fourOnTheFloor != Floor::Either) {
                EXPECT_EQ(KickOnEveryBeat(mains), idiom.fourOnTheFloor == Floor::Yes) << "four on the floor";
            }
            EXPECT_EQ(PlaysClave(mains), idiom.clave) << "clave";
            const int tempo = TempoOf(*style);
            EXPECT_GE(tempo, idiom.slowest) << "tempo";
            EXPECT_LE(tempo, idiom.fastest) << "tempo";
        }
    }
}

} // namespace
