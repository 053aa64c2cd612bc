#include "ShippedStyleLibrary.h"
#include "StyleRender.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynStyle.h"
#include "music/compiler/RynStyleFragIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

namespace {

using namespace styletest;

enum class Feel { Straight, Triplet };
// Whether the kick plays every beat of the Main bars: required, ruled out, or either (a
// family whose numbers differ, such as steppers and one-drop reggae, or feathered swing kicks).
enum class Floor { Yes, No, Either };
// The clave: none, one bar of samba's sixteenths, or two bars at the style's tempo.
enum class Clave { None, OneBar, TwoBar };
// The instruments a family's fills bring in beside its grooves.
enum class Fills { Kit, Brushes, Timbales, Bossa, Samba, Reggae, Waltz, Tango, Electronic };

// What a musician expects of each family, measured on what its styles play.
struct Idiom {
    const char* family;
    int count; // 0: a single style named as the family
    uint16_t meter;
    Feel feel;
    Floor fourOnTheFloor;
    Clave clave;
    int slowest; // beats per minute
    int fastest;
    int spreadMs; // the largest human offset of a drum note, its lean included
    Fills fills;
};

constexpr Feel S = Feel::Straight;
constexpr Feel T = Feel::Triplet;
constexpr Floor Y = Floor::Yes;
constexpr Floor N = Floor::No;
constexpr Floor E = Floor::Either;
constexpr Clave C0 = Clave::None;
constexpr Clave C1 = Clave::OneBar;
constexpr Clave C2 = Clave::TwoBar;

const Idiom kIdioms[] = {
    {"(default)", 0, 0x0404, S, N, C0, 90, 130, 8, Fills::Kit},
    {"Ballad", 4, 0x0404, S, N, C0, 60, 88, 13, Fills::Kit},
    {"Blues", 5, 0x0404, T, E, C0, 66, 132, 13, Fills::Kit},
    {"Bossa Nova", 2, 0x0404, S, E, C2, 110, 150, 7, Fills::Bossa},
    {"Cha Cha", 2, 0x0404, S, N, C2, 110, 130, 5, Fills::Timbales},
    {"Country", 7, 0x0404, S, N, C0, 90, 170, 7, Fills::Kit},
    {"Dance", 5, 0x0404, S, Y, C0, 118, 132, 2, Fills::Electronic},
    {"Disco", 2, 0x0404, S, Y, C0, 108, 126, 5, Fills::Electronic},
    {"Dixie", 1, 0x0404, T, N, C0, 150, 220, 11, Fills::Brushes},
    {"Folk", 3, 0x0404, S, N, C0, 88, 130, 10, Fills::Kit},
    {"Funk", 4, 0x0404, S, N, C0, 88, 116, 5, Fills::Kit},
    {"Latin", 2, 0x0404, S, N, C2, 100, 130, 5, Fills::Timbales},
    {"Latin Rock", 2, 0x0404, S, N, C2, 100, 130, 8, Fills::Timbales},
    {"Pop", 5, 0x0404, S, N, C0, 92, 128, 7, Fills::Kit},
    {"Reggae", 3, 0x0404, S, E, C0, 66, 90, 22, Fills::Reggae},
    {"Rhumba", 2, 0x0404, S, N, C2, 96, 120, 5, Fills::Timbales},
    {"Rock & Roll", 5, 0x0404, T, E, C0, 140, 180, 8, Fills::Kit},
    {"Rock", 5, 0x0404, S, N, C0, 72, 150, 9, Fills::Kit},
    {"Rock Ballad", 2, 0x0404, S, N, C0, 60, 84, 12, Fills::Kit},
    {"Salsa", 3, 0x0404, S, N, C2, 160, 200, 4, Fills::Timbales},
    {"Samba", 3, 0x0404, S, E, C1, 92, 112, 4, Fills::Samba},
    {"Soul", 4, 0x0404, S, N, C0, 80, 112, 14, Fills::Kit},
    {"Swing", 6, 0x0404, T, E, C0, 100, 220, 9, Fills::Brushes},
    {"Tango", 2, 0x0404, S, E, C0, 110, 130, 4, Fills::Tango},
    {"Techno", 3, 0x0404, S, Y, C0, 126, 145, 1, Fills::Electronic},
    {"Waltz", 2, 0x0304, S, N, C0, 84, 180, 6, Fills::Waltz},
};

std::vector<std::string> NamesOf(const Idiom& idiom)
{
    std::vector<std::string> names;
    if (idiom.count == 0)
        names.push_back(idiom.family);
    for (int i = 1; i <= idiom.count; ++i)
        names.push_back(std::string(idiom.family) + " " + std::to_string(i));
    return names;
}

// The bars of the Main A-D pass that play a Main (the others play its fills).
constexpr int kMainBars[] = {0, 2, 4, 6};

bool IsMainBar(int bar)
{
    return bar % 2 == 0;
}

// Son and rumba clave, each way round, and the bossa clave, as sixteenths of two 4/4 bars.
const std::set<std::vector<int>> kTwoBarClaves {{0, 6, 12, 20, 24}, {4, 8, 16, 22, 28}, {0, 6, 14, 20, 24},
    {4, 8, 16, 22, 30}, {0, 6, 12, 20, 26}};
// Samba's one-bar claves, as sixteenths of a 4/4 bar.
const std::set<std::vector<int>> kOneBarClaves {{0, 3, 6, 10, 12}, {2, 4, 8, 11, 14}, {0, 3, 7, 10, 12},
    {2, 4, 8, 11, 15}, {0, 3, 6, 10, 13}};

class StyleIdioms : public ShippedStyleLibrary {};

// How far a rendering's notes may leave the grid, in ticks: the family's spread and a tick of
// rounding either way.
int32_t Tolerance(const Rendering& r, const Idiom& idiom)
{
    return int32_t(std::ceil(idiom.spreadMs * r.quarter * r.tempo / 60000.0)) + 2;
}

// The sixteenth of the bar a note falls on, or -1 when it lies further off the grid than the
// tolerance allows.
int Sixteenth(const Rendering& r, int32_t tick, int32_t tolerance)
{
    const int32_t within = tick % r.barTicks;
    const int32_t step = r.barTicks / (4 * (r.barTicks / r.quarter));
    const int32_t nearest = (within + step / 2) / step;
    return std::abs(within - nearest * step) <= tolerance ? int(nearest) : -1;
}

// The fraction of a beat at which a note falls, 0 to 1.
double BeatFraction(const Rendering& r, int32_t tick)
{
    return double(tick % r.quarter) / r.quarter;
}

bool NearBeat(const Rendering& r, int32_t tick, int beat, int32_t tolerance)
{
    const int32_t at = beat * r.quarter;
    const int32_t within = tick % r.barTicks;
    return std::abs(within - at) <= tolerance || std::abs(within - at - r.barTicks) <= tolerance;
}

bool KickOnEveryBeat(const Rendering& r, int32_t tolerance)
{
    for (int bar : kMainBars) {
        for (int beat = 0; beat < r.barTicks / r.quarter; ++beat) {
            const bool kick = std::any_of(r.drums.begin(), r.drums.end(), [&](const Note& n) {
                return n.tick / r.barTicks == bar && (n.pitch == 35 || n.pitch == 36) && NearBeat(r, n.tick, beat, tolerance);
            });
            if (!kick)
                return false;
        }
    }
    return true;
}

// The steps a drum plays over bars [first, first + count), as sixteenths from the first.
std::vector<int> StepsOf(const Rendering& r, int drum, int first, int count, int32_t tolerance)
{
    std::vector<int> steps;
    for (const Note& n : r.drums) {
        const int bar = n.tick / r.barTicks;
        if (n.pitch != drum || bar < first || bar >= first + count)
            continue;
        const int step = Sixteenth(r, n.tick, tolerance);
        steps.push_back(step < 0 ? -1 : (bar - first) * 16 + step);
    }
    std::sort(steps.begin(), steps.end());
    return steps;
}

// Whether claves or side stick play one clave through all eight bars of each Main: one a
// bar (samba) or one over each two bars, the same one throughout.
bool PlaysClave(const std::vector<Rendering>& mains, Clave kind, const Idiom& idiom)
{
    for (int drum : {75, 37}) {
        bool every = true;
        for (const Rendering& r : mains) {
            const int32_t tolerance = Tolerance(r, idiom);
            const int span = kind == Clave::TwoBar ? 2 : 1;
            const auto& claves = kind == Clave::TwoBar ? kTwoBarClaves : kOneBarClaves;
            const std::vector<int> first = StepsOf(r, drum, 0, span, tolerance);
            for (int bar = 0; bar < kBars; bar += span)
                every = every && StepsOf(r, drum, bar, span, tolerance) == first;
            every = every && claves.count(first) != 0;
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

std::vector<Rendering> RenderMains(CRynStyleManager& library, const std::string& name, uint16_t meter)
{
    std::vector<Rendering> mains;
    for (int substyle = 1; substyle <= 4; ++substyle)
        mains.push_back(Render(library, name, meter, MainOnly(substyle)));
    return mains;
}

// The swing ratio of a rendering: the long eighth against the short one, from the notes
// that fall in the second half of a beat; 0 when none does.
double SwingRatio(const Rendering& r)
{
    std::vector<double> swung;
    for (const std::vector<Note>* part : {&r.drums, &r.bass, &r.comp}) {
        for (const Note& n : *part) {
            const double f = BeatFraction(r, n.tick);
            if (f > 0.55 && f < 0.72)
                swung.push_back(f);
        }
    }
    if (swung.size() < 16)
        return 0;
    std::nth_element(swung.begin(), swung.begin() + long(swung.size() / 2), swung.end());
    const double f = swung[swung.size() / 2];
    return f / (1 - f);
}

TEST_F(StyleIdioms, EveryFamilyPlaysItsIdiom)
{
    for (const Idiom& idiom : kIdioms) {
        std::map<int, double> swingByTempo;
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            const auto style = s_library->GetStyle(name);
            ASSERT_NE(style, nullptr);
            const CRynStyleFragIndex& fragments = style->GetFragmentIndex();
            ASSERT_EQ(fragments.GetMeterCount(), 1);
            EXPECT_EQ(fragments.GetMeterAt(0, true), idiom.meter) << "meter";

            const Rendering passes[] = {Render(*s_library, name, idiom.meter, kMainsPass),
                Render(*s_library, name, idiom.meter, kFormPass)};
            const Rendering& mains = passes[0];
            EXPECT_EQ(mains.barTicks, mains.quarter * (idiom.meter >> 8));
            const int32_t tolerance = Tolerance(mains, idiom);
            // A straight family never lands on the triplets; a swinging one never on the
            // straight sixteenths between its beats.
            int wrong = 0;
            for (const Rendering& r : passes) {
                for (const std::vector<Note>* part : {&r.drums, &r.bass, &r.comp}) {
                    for (const Note& n : *part) {
                        const double f = BeatFraction(r, n.tick);
                        const double slack = double(tolerance) / r.quarter;
                        auto near = [&](double point) { return std::abs(f - point) <= slack; };
                        const bool straight = near(0.25) || near(0.5) || near(0.75);
                        const bool triplet = near(1.0 / 3) || near(2.0 / 3);
                        if (idiom.feel == Feel::Straight && triplet && !straight)
                            ++wrong;
                        if (idiom.feel == Feel::Triplet && (near(0.25) || near(0.75)) && !triplet && f < 0.55)
                            ++wrong;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << (idiom.feel == Feel::Straight ? "triplets in a straight feel" : "straight sixteenths in a swing feel");
            // The style's swing percentage says what it plays: the first eighth's share of the beat.
            if (idiom.feel == Feel::Triplet) {
                const double ratio = SwingRatio(mains);
                EXPECT_GE(ratio, 1.4) << "swing";
                EXPECT_LE(ratio, 2.1) << "swing";
                swingByTempo[TempoOf(*style)] = ratio;
                EXPECT_NEAR(style->GetSwing(), 100 * ratio / (1 + ratio), 4) << "the swing figure";
            } else {
                EXPECT_LE(style->GetSwing(), 53) << "a straight style's swing figure";
            }
            if (idiom.fourOnTheFloor != Floor::Either) {
                EXPECT_EQ(KickOnEveryBeat(mains, tolerance), idiom.fourOnTheFloor == Floor::Yes) << "four on the floor";
            }
            const std::vector<Rendering> eight = RenderMains(*s_library, name, idiom.meter);
            EXPECT_EQ(PlaysClave(eight, Clave::TwoBar, idiom), idiom.clave == Clave::TwoBar) << "two-bar clave";
            EXPECT_EQ(PlaysClave(eight, Clave::OneBar, idiom), idiom.clave == Clave::OneBar) << "one-bar clave";
            const int tempo = TempoOf(*style);
            EXPECT_GE(tempo, idiom.slowest) << "tempo";
            EXPECT_LE(tempo, idiom.fastest) << "tempo";
        }
        // The swing relaxes as the tempo rises.
        if (swingByTempo.size() >= 2 && swingByTempo.rbegin()->first - swingByTempo.begin()->first >= 40) {
            EXPECT_LT(swingByTempo.rbegin()->second, swingByTempo.begin()->second - 0.05) << idiom.family << " swings as hard fast as slow";
        }
    }
}

// Drums played, not programmed: off the grid by a seeded spread within the family's range,
// at many velocities between ghost notes and accents.
TEST_F(StyleIdioms, DrumsBreathe)
{
    for (const Idiom& idiom : kIdioms) {
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            const Rendering mains = Render(*s_library, name, idiom.meter, kMainsPass);
            const Rendering form = Render(*s_library, name, idiom.meter, kFormPass);
            std::set<int> velocities;
            for (const Rendering* r : {&mains, &form}) {
                for (const Note& n : r->drums)
                    velocities.insert(n.velocity);
            }
            EXPECT_GE(velocities.size(), 16u) << "distinct drum velocities";
            EXPECT_GE(*velocities.rbegin() - *velocities.begin(), 30) << "accents and ghosts";
            // Offsets from the beat of the notes that sit near one.
            int off = 0;
            int near = 0;
            double widest = 0;
            for (const Note& n : mains.drums) {
                const int32_t within = n.tick % mains.quarter;
                const int32_t offset = within > mains.quarter / 2 ? within - mains.quarter : within;
                if (std::abs(offset) > mains.quarter / 8)
                    continue;
                ++near;
                off += offset != 0 ? 1 : 0;
                widest = std::max(widest, mains.TicksToMs(std::abs(offset)));
            }
            ASSERT_GT(near, 0);
            EXPECT_GE(off * 5, near) << "fewer than one drum note in five leaves the grid";
            EXPECT_LE(widest, idiom.spreadMs + mains.TicksToMs(2)) << "a drum note further off the beat than the family plays";
            // The same every time.
            const Rendering again = Render(*s_library, name, idiom.meter, kMainsPass);
            ASSERT_EQ(again.drums.size(), mains.drums.size());
            for (size_t i = 0; i < mains.drums.size(); ++i)
                EXPECT_EQ(again.drums[i].tick, mains.drums[i].tick);
        }
    }
}

// Each Main is an eight-bar phrase that never plays one drum bar twice, and a crash falls
// only where a section starts or a fill has led into one (never on every phrase of a long
// Main), or on an ending's last note.
TEST_F(StyleIdioms, MainsNeverRepeatADrumBarAndCrashOnlyOnSectionStarts)
{
    auto checkCrashes = [](const Rendering& r, const Markers& markers, const Idiom& idiom, const char* pass) {
        std::set<int> starts;
        for (int bar = 0; bar < kBars; ++bar) {
            if (markers[size_t(bar)] != 0)
                starts.insert(bar);
            if (markers[size_t(bar)] == 16 && bar + 1 < kBars)
                starts.insert(bar + 1);
        }
        const int32_t tolerance = Tolerance(r, idiom);
        for (const Note& n : r.drums) {
            if (n.pitch != 49 && n.pitch != 57)
                continue;
            const int bar = n.tick / r.barTicks;
            EXPECT_TRUE(starts.count(bar) && n.tick % r.barTicks <= tolerance)
                << pass << ": a crash at tick " << n.tick << " of bar " << bar << " starts no section";
        }
    };
    for (const Idiom& idiom : kIdioms) {
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            for (int substyle = 1; substyle <= 4; ++substyle) {
                const Rendering r = Render(*s_library, name, idiom.meter, MainOnly(substyle));
                // A bar as played: each note's drum, place in the bar and velocity.
                std::vector<std::multiset<std::tuple<int, int32_t, int>>> bars(kBars);
                for (const Note& n : r.drums)
                    bars[size_t(n.tick / r.barTicks)].insert({n.pitch, n.tick % r.barTicks, n.velocity});
                for (int a = 0; a < kBars; ++a) {
                    for (int b = a + 1; b < kBars; ++b)
                        EXPECT_NE(bars[size_t(a)], bars[size_t(b)])
                            << "Main " << char('A' + substyle - 1) << " plays bar " << a << " again in bar " << b;
                }
                checkCrashes(r, MainOnly(substyle), idiom, "Main only");
            }
            checkCrashes(Render(*s_library, name, idiom.meter, kMainsPass), kMainsPass, idiom, "Main A-D");
            checkCrashes(Render(*s_library, name, idiom.meter, kFormPass), kFormPass, idiom, "Intro to Ending");
        }
    }
}

// The General MIDI program a style gives a part.
int ProgramOf(const CRynStyle& style, uint16_t trackId)
{
    const RynPartRecord* part = style.GetSongSettings()->GetParts().Lookup(trackId);
    return part && part->controllerState.Find(RYN_MUSIC_VOICE) ? int(part->controllerState.GetWord(RYN_MUSIC_VOICE, 0)) : -1;
}

// Where an instrument can play, and where its comping sits (the mean pitch of its chords).
struct Register {
    int lowest;
    int highest;
    int lowMean;
    int highMean;
};

Register CompRegisterOf(int program)
{
    if (program >= 24 && program <= 31)
        return {40, 84, 48, 64}; // guitars: E2 up, chords from the low strings
    if (program == 105)
        return {48, 86, 56, 70}; // banjo
    if (program >= 56 && program <= 63)
        return {48, 84, 56, 72}; // a brass section
    if (program <= 5)
        return {36, 96, 50, 64}; // pianos, both hands
    if (program == 11)
        return {53, 89, 58, 74}; // vibraphone
    if (program >= 16 && program <= 23)
        return {41, 96, 52, 70}; // organs and reeds, above the piano's left hand
    return {40, 96, 55, 72};     // synthesizers and strings
}

// Comping in three or four voices in its instrument's register, led from chord to chord; the
// bass in its own (a synth bass an octave under an upright); registers differ by instrument.
TEST_F(StyleIdioms, EachInstrumentCompsInItsRegister)
{
    std::set<int> means;
    for (const Idiom& idiom : kIdioms) {
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            const auto style = s_library->GetStyle(name);
            ASSERT_NE(style, nullptr);
            const int program = ProgramOf(*style, kComp);
            // A montuno is the pianist's right hand alone, from middle C up.
            const Register reg = PlaysMontuno(name) ? Register {55, 84, 60, 70} : CompRegisterOf(program);
            const Rendering r = Render(*s_library, name, idiom.meter, kMainsPass, kSevenths);
            EXPECT_GE(r.voices, 3);
            EXPECT_LE(r.voices, 4);
            ASSERT_FALSE(r.voicedComp.empty());
            // The notes each hit sounds: those that start near it, closer to it than to the next.
            for (size_t h = 0; h < r.comp.size(); ++h) {
                const int32_t t = r.comp[h].tick;
                int32_t reach = r.quarter / 4;
                if (h + 1 < r.comp.size() && r.comp[h + 1].tick > t)
                    reach = std::min(reach, (r.comp[h + 1].tick - t) / 2);
                if (h > 0 && r.comp[h - 1].tick < t)
                    reach = std::min(reach, (t - r.comp[h - 1].tick) / 2);
                const long notes = std::count_if(r.voicedComp.begin(), r.voicedComp.end(),
                    [&](const Note& n) { return n.tick >= t - reach && n.tick < t + reach; });
                EXPECT_LE(notes, 4) << "a hit at tick " << t << " sounds " << notes << " notes";
            }
            // The register over plain triads: a slash chord's bass is the song's, and the
            // chords after it are led down from it.
            const Rendering triads = Render(*s_library, name, idiom.meter, kMainsPass);
            double sum = 0;
            for (const Note& n : triads.voicedComp) {
                EXPECT_GE(n.pitch, reg.lowest) << "program " << program;
                EXPECT_LE(n.pitch, reg.highest) << "program " << program;
                sum += n.pitch;
            }
            const double mean = sum / double(triads.voicedComp.size());
            EXPECT_GE(mean, reg.lowMean) << "program " << program << " comps below its register";
            EXPECT_LE(mean, reg.highMean) << "program " << program << " comps above its register";
            means.insert(int(std::lround(mean)));
            const int bass = ProgramOf(*style, kBass);
            const bool synth = bass == 38 || bass == 39;
            for (const Note& n : triads.voicedBass) {
                EXPECT_GE(n.pitch, synth ? 24 : 28) << "bass program " << bass;
                EXPECT_LE(n.pitch, synth ? 47 : 55) << "bass program " << bass;
            }
        }
    }
    EXPECT_GE(*means.rbegin() - *means.begin(), 10) << "every instrument comps in one register";
}

// Ballads sustain their chords a beat and more, soul, bossa and pop hold theirs; reggae
// skanks, country boom-chick, funk and swing guitar chops stay short; funk accents its chops
// over ghost notes. Lengths are the median comping note's, in beats.
TEST_F(StyleIdioms, CompingHoldsOrStabsAsTheIdiomWants)
{
    struct Case {
        const char* family;
        double shortest;
        double longest;
    };
    const Case cases[] = {{"Ballad", 1.0, 4}, {"Rock Ballad", 1.0, 4}, {"Soul", 0.6, 4}, {"Bossa Nova", 0.6, 4},
        {"Pop", 0.6, 4}, {"Reggae", 0, 0.35}, {"Country", 0, 0.35}, {"Funk", 0, 0.35}, {"Swing", 0, 0.35}};
    for (const Case& c : cases) {
        const Idiom& idiom = *std::find_if(std::begin(kIdioms), std::end(kIdioms),
            [&](const Idiom& i) { return std::string(i.family) == c.family; });
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            for (int substyle : {1, 4}) {
                const Rendering r = Render(*s_library, name, idiom.meter, MainOnly(substyle));
                std::vector<int32_t> lengths;
                for (const Note& n : r.comp)
                    lengths.push_back(n.duration);
                ASSERT_FALSE(lengths.empty());
                std::nth_element(lengths.begin(), lengths.begin() + long(lengths.size() / 2), lengths.end());
                const double beats = double(lengths[lengths.size() / 2]) / r.quarter;
                EXPECT_GE(beats, c.shortest) << "Main " << char('A' + substyle - 1) << " comping is staccato";
                EXPECT_LE(beats, c.longest) << "Main " << char('A' + substyle - 1) << " comping is held";
                if (std::string(c.family) == "Funk") {
                    std::set<int> velocities;
                    for (const Note& n : r.comp)
                        velocities.insert(n.velocity);
                    EXPECT_GE(*velocities.rbegin() - *velocities.begin(), 40) << "funk chops without accents and ghosts";
                }
            }
        }
    }
}

// How each family opens its Intro.
enum class Opening { Plain, CountOff, Pickup, WalkUp, Break, Build };

Opening OpeningOf(const std::string& family)
{
    static const std::map<std::string, Opening> kOpenings {{"(default)", Opening::CountOff},
        {"Ballad", Opening::Pickup}, {"Blues", Opening::WalkUp}, {"Bossa Nova", Opening::Pickup},
        {"Cha Cha", Opening::Break}, {"Country", Opening::CountOff}, {"Dance", Opening::Build},
        {"Disco", Opening::Build}, {"Dixie", Opening::WalkUp}, {"Folk", Opening::CountOff}, {"Funk", Opening::CountOff},
        {"Latin", Opening::Break}, {"Latin Rock", Opening::Break}, {"Pop", Opening::CountOff},
        {"Rhumba", Opening::Break}, {"Rock & Roll", Opening::CountOff}, {"Rock", Opening::CountOff},
        {"Rock Ballad", Opening::Pickup}, {"Salsa", Opening::Break}, {"Samba", Opening::Break},
        {"Soul", Opening::CountOff}, {"Swing", Opening::WalkUp}, {"Techno", Opening::Build}};
    const auto found = kOpenings.find(family);
    return found != kOpenings.end() ? found->second : Opening::Plain;
}

// Intros open the family's way: rock and pop count in on the hi-hat, ballads and bossa break
// the first chord upwards on the piano or guitar, swing and blues walk the bass up, salsa and
// the latin families play a percussion break, dance builds four on the floor.
TEST_F(StyleIdioms, IntrosOpenTheFamilysWay)
{
    for (const Idiom& idiom : kIdioms) {
        const Opening opening = OpeningOf(idiom.family);
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            const Rendering r = Render(*s_library, name, idiom.meter, kFormPass);
            auto inFirstBar = [&](const std::vector<Note>& notes) {
                std::vector<Note> first;
                std::copy_if(notes.begin(), notes.end(), std::back_inserter(first), [&](const Note& n) { return n.tick < r.barTicks; });
                return first;
            };
            const std::vector<Note> drums = inFirstBar(r.drums);
            const std::vector<Note> bass = inFirstBar(r.voicedBass);
            const std::vector<Note> comp = inFirstBar(r.voicedComp);
            const int beats = r.barTicks / r.quarter;
            const int32_t tolerance = Tolerance(r, idiom);
            switch (opening) {
            case Opening::CountOff:
                EXPECT_TRUE(bass.empty() && comp.empty()) << "the band plays into the count-off";
                ASSERT_EQ(drums.size(), size_t(beats));
                for (int beat = 0; beat < beats; ++beat) {
                    EXPECT_EQ(drums[size_t(beat)].pitch, 42);
                    EXPECT_TRUE(NearBeat(r, drums[size_t(beat)].tick, beat, tolerance)) << "count " << beat + 1;
                }
                break;
            case Opening::Pickup:
                EXPECT_TRUE(drums.empty()) << "drums under the pickup";
                ASSERT_GE(comp.size(), 4u);
                for (size_t i = 1; i < 4; ++i)
                    EXPECT_GT(comp[i].pitch, comp[i - 1].pitch) << "the pickup does not rise";
                EXPECT_LT(comp[0].tick + r.quarter / 4, comp[1].tick) << "the pickup strikes a block chord";
                ASSERT_EQ(bass.size(), 1u) << "the bass holds the first chord's root";
                break;
            case Opening::WalkUp:
                EXPECT_TRUE(comp.empty()) << "the comping plays into the walk-up";
                ASSERT_EQ(bass.size(), size_t(beats));
                for (size_t i = 1; i < bass.size(); ++i)
                    EXPECT_GT(bass[i].pitch, bass[i - 1].pitch) << "the bass does not walk up";
                break;
            case Opening::Break:
                EXPECT_TRUE(bass.empty() && comp.empty()) << "the band plays into the break";
                EXPECT_GE(drums.size(), size_t(2 * beats)) << "a thin break";
                break;
            case Opening::Build: {
                EXPECT_TRUE(bass.empty() && comp.empty()) << "the band plays into the build";
                std::vector<int> kicks;
                for (const Note& n : drums) {
                    if (n.pitch == 35 || n.pitch == 36)
                        kicks.push_back(n.velocity);
                }
                ASSERT_EQ(kicks.size(), size_t(beats)) << "four on the floor";
                EXPECT_LT(kicks[1], kicks[size_t(beats) - 1]) << "the build does not grow";
                break;
            }
            case Opening::Plain:
                EXPECT_FALSE(drums.empty() || bass.empty() || comp.empty());
                break;
            }
        }
    }
}

// The drums a family's fills may bring in beside those its Mains play.
std::set<int> FillDrums(Fills fills)
{
    switch (fills) {
    case Fills::Kit: return {35, 38, 43, 48};
    case Fills::Brushes: return {35, 38};
    case Fills::Timbales: return {63, 65, 66};
    case Fills::Bossa: return {35, 45, 47};
    case Fills::Samba: return {38, 43};
    case Fills::Reggae: return {43, 45, 47, 50};
    case Fills::Waltz: return {38};
    case Fills::Tango: return {35, 38};
    case Fills::Electronic: return {38, 39};
    }
    return {};
}

// Each family fills with its own instruments: salsa with timbales and congas, not a kit.
TEST_F(StyleIdioms, FillsUseTheFamilysInstruments)
{
    std::set<std::set<int>> fillSets;
    for (const Idiom& idiom : kIdioms) {
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            const Rendering r = Render(*s_library, name, idiom.meter, kMainsPass);
            std::set<int> grooves;
            for (const Rendering& main : RenderMains(*s_library, name, idiom.meter)) {
                for (const Note& n : main.drums)
                    grooves.insert(n.pitch);
            }
            const std::set<int> extra = FillDrums(idiom.fills);
            std::set<int> fills;
            for (const Note& n : r.drums) {
                const int bar = n.tick / r.barTicks;
                if (IsMainBar(bar))
                    continue;
                fills.insert(n.pitch);
                EXPECT_TRUE(grooves.count(n.pitch) || extra.count(n.pitch)) << "the fill plays drum " << n.pitch;
            }
            fillSets.insert(fills);
        }
    }
    EXPECT_GE(fillSets.size(), 20u) << "the fills sound alike across the families";
}

// The idioms that make a family: salsa's tumbao leaves beat one, the waltz bass leaves beat
// three to the comping, reggae skanks off the beat over the one drop, salsa's piano plays a
// montuno of single notes.
TEST_F(StyleIdioms, FamiliesKeepTheirIdioms)
{
    for (const Idiom& idiom : kIdioms) {
        const std::string family = idiom.family;
        if (family != "Salsa" && family != "Waltz" && family != "Reggae" && family != "Latin" && family != "Cha Cha")
            continue;
        for (const std::string& name : NamesOf(idiom)) {
            SCOPED_TRACE(name);
            for (const Rendering& r : RenderMains(*s_library, name, idiom.meter)) {
                const int32_t tolerance = Tolerance(r, idiom);
                if (family == "Salsa") {
                    for (const Note& n : r.bass)
                        EXPECT_FALSE(NearBeat(r, n.tick, 0, tolerance)) << "the tumbao plays beat one at " << n.tick;
                } else if (family == "Waltz") {
                    for (const Note& n : r.bass)
                        EXPECT_FALSE(NearBeat(r, n.tick, 2, tolerance)) << "the bass takes beat three at " << n.tick;
                } else if (family == "Reggae") {
                    for (const Note& n : r.comp) {
                        EXPECT_FALSE(NearBeat(r, n.tick, 0, tolerance) || NearBeat(r, n.tick, 2, tolerance))
                            << "the skank falls on a strong beat at " << n.tick;
                    }
                }
            }
            if (family == "Salsa" || name == "Latin 1" || name == "Cha Cha 1") {
                const Rendering busy = Render(*s_library, name, idiom.meter, MainOnly(3));
                std::map<int32_t, int> perHit;
                for (const Note& n : busy.voicedComp)
                    ++perHit[n.tick / (busy.quarter / 4)];
                const long single = std::count_if(perHit.begin(), perHit.end(), [](const auto& h) { return h.second == 1; });
                EXPECT_GE(single, 16) << "the piano plays block chords, not a montuno";
                EXPECT_LE(busy.voicedComp.size(), size_t(16 * kBars)) << "more notes a bar than a montuno plays";
            }
        }
    }
    // One drop: the kick falls on beat three and not on beat one.
    const Idiom& reggae = *std::find_if(std::begin(kIdioms), std::end(kIdioms),
        [](const Idiom& idiom) { return std::string(idiom.family) == "Reggae"; });
    for (const char* name : {"Reggae 1", "Reggae 3"}) {
        SCOPED_TRACE(name);
        const Rendering r = Render(*s_library, name, 0x0404, MainOnly(1));
        for (const Note& n : r.drums) {
            if (n.pitch == 35) {
                EXPECT_TRUE(NearBeat(r, n.tick, 2, Tolerance(r, reggae)) || n.tick % r.barTicks > r.barTicks * 3 / 4)
                    << "a kick off the drop at " << n.tick;
            }
        }
    }
}

} // namespace
