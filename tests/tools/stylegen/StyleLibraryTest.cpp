#include "ShippedStyleLibrary.h"
#include "StyleRender.h"

#include "common/VrxTrace.h"
#include "music/compiler/RynStyle.h"
#include "music/song/RynSongSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace {

using namespace styletest;

// The styles the installation ships, by family and count.
const std::vector<std::pair<std::string, int>> kShipped {{"(default)", 0}, {"Ballad", 4}, {"Blues", 5},
    {"Bossa Nova", 2}, {"Cha Cha", 2}, {"Country", 7}, {"Dance", 5}, {"Disco", 2}, {"Dixie", 1}, {"Folk", 3},
    {"Funk", 4}, {"Latin", 2}, {"Latin Rock", 2}, {"Pop", 5}, {"Reggae", 3}, {"Rhumba", 2}, {"Rock & Roll", 5},
    {"Rock", 5}, {"Rock Ballad", 2}, {"Salsa", 3}, {"Samba", 3}, {"Soul", 4}, {"Swing", 6}, {"Tango", 2},
    {"Techno", 3}, {"Waltz", 2}};

std::vector<std::string> ShippedNames()
{
    std::vector<std::string> names;
    for (const auto& [family, count] : kShipped) {
        if (count == 0)
            names.push_back(family);
        for (int i = 1; i <= count; ++i)
            names.push_back(family + " " + std::to_string(i));
    }
    return names;
}

class StyleLibrary : public ShippedStyleLibrary {};

TEST_F(StyleLibrary, ListsEveryShippedStyle)
{
    const std::vector<std::string> names = ShippedNames();
    ASSERT_EQ(names.size(), 85u);
    EXPECT_EQ(s_library->GetStyleCount(), 85);
    for (const std::string& name : names)
        EXPECT_GE(s_library->FindStyleName(name), 0) << name;
}

std::string Fingerprint(const Rendering& rendering)
{
    std::string text;
    for (const std::vector<Note>* part : {&rendering.drums, &rendering.bass, &rendering.comp, &rendering.pad}) {
        for (const Note& note : *part)
            text += std::to_string(note.tick) + ":" + std::to_string(note.pitch) + ":" + std::to_string(note.velocity)
                + ":" + std::to_string(note.duration) + " ";
        text += "|";
    }
    return text;
}

// Each part has its own place in the style's mix: the comping and the pad panned apart, each
// part at its own level (the instruments' loudness differs, so the levels are not ordered by
// part).
TEST_F(StyleLibrary, EachPartHasItsPlaceInTheMix)
{
    for (const std::string& name : ShippedNames()) {
        SCOPED_TRACE(name);
        const auto style = s_library->GetStyle(name);
        ASSERT_NE(style, nullptr);
        const CRynSongParts& parts = style->GetSongSettings()->GetParts();
        auto value = [&](uint16_t id, uint32_t kind) {
            const RynPartRecord* part = parts.Lookup(id);
            return part && part->controllerState.Find(kind) ? int(part->controllerState.GetWord(kind, 0)) : -1;
        };
        EXPECT_NE(value(kComp, RYN_MUSIC_PAN), value(kPad, RYN_MUSIC_PAN));
        EXPECT_NE(value(kComp, RYN_MUSIC_PAN), 8192) << "the comping sits in the middle";
        EXPECT_NE(value(kComp, RYN_MUSIC_CHAN_VOLUME), value(kBass, RYN_MUSIC_CHAN_VOLUME));
        EXPECT_NE(value(kBass, RYN_MUSIC_CHAN_VOLUME), value(kDrums, RYN_MUSIC_CHAN_VOLUME));
        EXPECT_GT(value(kPad, RYN_MUSIC_CHAN_VOLUME), 0);
    }
}

// Every bar has drums, bass and comping; the bass starts each bar on the chord's root (or the
// bass of a slash chord), and a note outside the chord moves by step to or from its
// neighbour; the comping sounds every tone of each bar's chord. An intro's opening bar may
// leave parts out (a count-off, a walk-up, a break).
void CheckRendering(const std::string& name, const char* pass, const Rendering& r, const Progression& chords,
    int opening = 0)
{
    SCOPED_TRACE(name + ", " + pass);
    for (const auto& [part, notes] : {std::pair<const char*, const std::vector<Note>*> {"drums", &r.drums},
             {"bass", &r.bass}, {"comping", &r.comp}}) {
        std::set<int32_t> bars;
        for (const Note& note : *notes)
            bars.insert(note.tick / r.barTicks);
        for (int bar = opening; bar < kBars; ++bar)
            EXPECT_TRUE(bars.count(bar)) << part << " is silent in bar " << bar;
    }
    std::set<int> started;
    for (size_t i = 0; i < r.bass.size(); ++i) {
        const Note& note = r.bass[i];
        const int bar = note.tick / r.barTicks;
        // A note tied over the bar line from the last beat (a tumbao's) anticipates the next
        // bar's chord.
        const bool tiedOver = bar + 1 < kBars && note.tick >= (bar + 1) * r.barTicks - r.quarter
            && note.tick + note.duration >= (bar + 1) * r.barTicks + r.quarter / 4;
        const Chord& chord = chords[size_t(bar + (tiedOver ? 1 : 0))];
        // The bass lays back a little, never ahead of its chord.
        if (note.tick % r.barTicks < r.quarter / 4 && started.insert(bar).second) {
            const bool root = note.pitch % 12 == chord.root || (chord.bass != 128 && note.pitch % 12 == chord.bass % 12);
            EXPECT_TRUE(root) << "bar " << bar << " starts off the root with " << note.pitch;
        }
        // Over sevenths the bass may walk through its chord's scale.
        if (IsChordTone(note.pitch, chord) || &chords == &kSevenths)
            continue;
        auto step = [&](size_t other) {
            const int distance = std::abs(r.bass[other].pitch - note.pitch);
            return distance >= 1 && distance <= 2;
        };
        EXPECT_TRUE((i > 0 && step(i - 1)) || (i + 1 < r.bass.size() && step(i + 1)))
            << "bass " << note.pitch << " at tick " << note.tick << " is neither a chord tone nor a step";
    }
    for (int bar = opening; bar < kBars; ++bar) {
        std::set<int> heard;
        for (const Note& note : r.voicedComp) {
            if (note.tick / r.barTicks == bar)
                heard.insert(note.pitch % 12);
        }
        for (int tone : ChordTones(chords[size_t(bar)]))
            EXPECT_TRUE(heard.count(tone)) << "the comping never sounds pitch class " << tone << " in bar " << bar;
    }
}

TEST_F(StyleLibrary, EveryStyleLoadsAndRendersItsFragments)
{
    std::vector<std::string> expected;
    for (const char* kind : {"Main ", "Intro ", "Ending "}) {
        for (char s = 'A'; s <= 'D'; ++s)
            expected.push_back(kind + std::string(1, s));
    }
    for (char from = 'A'; from <= 'D'; ++from) {
        for (char to = 'A'; to <= 'D'; ++to)
            expected.push_back(std::string("Fill In ") + from + to);
    }
    std::map<std::string, std::string> seen; // fingerprint to style
    const auto begin = std::chrono::steady_clock::now();
    for (const std::string& name : ShippedNames()) {
        const auto style = s_library->GetStyle(name);
        ASSERT_NE(style, nullptr) << name << " does not load";
        std::vector<std::string> fragments;
        style->GetFragmentNames(fragments);
        for (const std::string& fragment : expected)
            EXPECT_NE(std::find(fragments.begin(), fragments.end(), fragment), fragments.end()) << name << " lacks " << fragment;
        const uint16_t meter = style->GetSongSettings()->GetMeter();
        const Rendering mains = Render(*s_library, name, meter, kMainsPass);
        const Rendering form = Render(*s_library, name, meter, kFormPass);
        CheckRendering(name, "Main A-D", mains, kTriads);
        auto notesInBar = [&](int bar) {
            int count = 0;
            for (const std::vector<Note>* part : {&mains.drums, &mains.bass, &mains.comp, &mains.pad})
                count += int(std::count_if(part->begin(), part->end(), [&](const Note& n) { return n.tick / mains.barTicks == bar; }));
            return count;
        };
        EXPECT_LT(notesInBar(0), notesInBar(6)) << name << ": Main D plays no more than Main A";
        CheckRendering(name, "Intro to Ending", form, kTriads, 1);
        CheckRendering(name, "Main A-D over sevenths", Render(*s_library, name, meter, kMainsPass, kSevenths), kSevenths);
        CheckRendering(name, "Intro to Ending over sevenths", Render(*s_library, name, meter, kFormPass, kSevenths),
            kSevenths, 1);
        const auto [at, added] = seen.emplace(Fingerprint(mains) + Fingerprint(form), name);
        EXPECT_TRUE(added) << name << " renders exactly as " << at->second;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("Loaded and rendered %zu styles in %.3f s\n", seen.size(), seconds);
}

std::vector<std::string> g_failedChecks;

// Songs keep their own resolution (144 ticks a quarter unless the user chose another) while the
// styles are written finer: every style fits a song at the default resolution without a failed
// check, and every part still plays.
TEST_F(StyleLibrary, EveryStyleFitsASongAtTheDefaultResolution)
{
    // The first render of a process looks up sound elements this test program has no settings
    // for; that is the harness's, not the styles'.
    Render(*s_library, ShippedNames().front(), 0x404, kFormPass);
    for (const std::string& name : ShippedNames()) {
        SCOPED_TRACE(name);
        const auto style = s_library->GetStyle(name);
        ASSERT_NE(style, nullptr);
        g_failedChecks.clear();
        const VrxFaultHandler previous = VrxGetFaultHandler();
        VrxSetFaultHandler([](const char* text) { g_failedChecks.emplace_back(text); });
        const Rendering r = Render(*s_library, name, style->GetSongSettings()->GetMeter(), kFormPass, kTriads, 144);
        VrxSetFaultHandler(previous);
        EXPECT_TRUE(g_failedChecks.empty()) << g_failedChecks.front();
        EXPECT_EQ(r.quarter, 144);
        for (const std::vector<Note>* part : {&r.drums, &r.bass, &r.comp})
            EXPECT_FALSE(part->empty());
    }
}

} // namespace
