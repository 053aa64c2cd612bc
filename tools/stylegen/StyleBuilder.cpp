#include "tools/stylegen/StyleBuilder.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/DiskFile.h"
#include "tools/stylegen/StyleBar.h"
#include "tools/stylegen/StyleFeel.h"
#include "tools/stylegen/StyleFills.h"
#include "tools/stylegen/StyleMix.h"
#include "tools/stylegen/StyleRegister.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace stylegen {
namespace {

constexpr int kSubstyles = 4;
// A Main is two eight-bar phrases, the second answering the first: its first bar may mark the
// Main with a crash; each phrase's fourth bar opens the hi-hat and picks up into its second
// half, its last varies the groove and the bass's approach to the next phrase. The answer
// moves the time-keeper's accents, the bass's octaves and the comping's accents, so that a
// long Main plays sixteen different bars before it comes round again. Every bar has its own
// seeded timing and velocities.
constexpr int kMainBars = 16;
constexpr int kPhraseBars = 8;
constexpr int kPickupBar = 3;
// Ticks per quarter note: fine enough for the feel to move by a millisecond.
constexpr int32_t kResolution = 576;
constexpr int kFillBars = 1;
constexpr int kIntroBars = 2;
constexpr int kEndingBars = 2;
// C major, the chord every style is written over.
constexpr uint32_t kMajorChord = 0x89000001;
constexpr uint8_t kKick = 35;
constexpr uint8_t kStick = 37;
constexpr uint8_t kSnare = 38;
constexpr uint8_t kHatClosed = 42;
constexpr uint8_t kHatOpen = 46;
constexpr uint8_t kCrash = 49;
constexpr uint8_t kRide = 51;
constexpr uint8_t kClaves = 75;

std::string Clean(const char* pattern)
{
    std::string text;
    for (const char* p = pattern; p != nullptr && *p != '\0'; ++p) {
        if (*p != '|' && *p != ' ')
            text.push_back(*p);
    }
    return text;
}

// The pad note a chord tone above another: the voices of a fuller pad.
char ToneAbove(char note)
{
    switch (note) {
    case 'R': return '3';
    case '2': return '4';
    case '3': return '5';
    case '4': return '6';
    case '5': return '8';
    case '6': return '8';
    case '7': return '9';
    case '8': return 'T';
    default: return note;
    }
}

// The scale step above a bass note: an approach that moves by step.
char StepAbove(char note)
{
    static const char kOrder[] = "R2345678";
    const char upper = char(note >= 'a' && note <= 'z' ? note - 'a' + 'A' : note);
    for (int i = 0; i < 7; ++i) {
        if (kOrder[i] == upper)
            return kOrder[i + 1];
    }
    return upper == '8' ? '9' : (upper == '9' ? 'T' : upper);
}

bool IsNote(char c)
{
    return c != '.' && c != '-';
}

class Builder {
public:
    Builder(const StyleFamily& family, const StyleVariation& variation)
        : m_family(family), m_variation(variation),
          m_stepsPerBeat(std::max(1, family.steps / std::max(1, int(family.meter >> 8))))
    {
    }

    bool Check(std::string& error) const
    {
        auto fits = [&](const char* pattern, const char* what) {
            const std::string text = Clean(pattern);
            if (!text.empty() && text.size() % size_t(m_family.steps) == 0)
                return true;
            error = std::string(m_variation.name) + ": the " + what + " pattern \"" + (pattern ? pattern : "")
                + "\" is not a whole number of bars of " + std::to_string(m_family.steps) + " steps";
            return false;
        };
        auto inRange = [&](int index, size_t size, const char* what) {
            if (index >= 0 && size_t(index) < size)
                return true;
            error = std::string(m_variation.name) + ": no " + what + " " + std::to_string(index);
            return false;
        };
        if (!inRange(m_variation.drums, m_family.drums.size(), "drum groove")
            || !inRange(m_variation.bass, m_family.bass.size(), "bass line")
            || !inRange(m_variation.comp, m_family.comp.size(), "comping rhythm")
            || (m_variation.pad >= 0 && !inRange(m_variation.pad, m_family.pads.size(), "pad line")))
            return false;
        for (const DrumLane& lane : m_family.drums[size_t(m_variation.drums)]) {
            if (!fits(lane.steps, "drum"))
                return false;
        }
        const PartPair& bass = m_family.bass[size_t(m_variation.bass)];
        const PartPair& comp = m_family.comp[size_t(m_variation.comp)];
        for (const char* figure : {m_family.feel.approach, m_family.feel.approach2}) {
            if (std::string_view(figure).empty()
                || std::string_view(figure).find_first_not_of("R23456789T") != std::string_view::npos) {
                error = std::string(m_variation.name) + ": the approach \"" + figure + "\" is not a bass line";
                return false;
            }
        }
        return fits(bass.calm, "bass") && fits(bass.busy, "bass") && fits(comp.calm, "comping")
            && fits(comp.busy, "comping") && (m_variation.pad < 0 || fits(m_family.pads[size_t(m_variation.pad)], "pad"))
            && (m_family.line == nullptr || fits(m_family.line, "counter-line"));
    }

    // Bar `bar` of the Main of a substyle: the first bar of the phrase crashes where the
    // family wants it, the last varies.
    BarMaterial Main(int level, int bar) const
    {
        BarMaterial material;
        for (const DrumLane& lane : m_family.drums[size_t(m_variation.drums)]) {
            if (lane.level <= level)
                material.drums.emplace_back(lane.drum, Slice(lane.steps, bar));
        }
        const PartPair& bass = m_family.bass[size_t(m_variation.bass)];
        const PartPair& comp = m_family.comp[size_t(m_variation.comp)];
        material.bass = Slice(level >= 3 ? bass.busy : bass.calm, bar);
        material.comp = Slice(level >= 3 ? comp.busy : comp.calm, bar);
        if (bar >= kPhraseBars)
            Answer(material, level);
        SoundWholeChord(material.comp);
        if (m_variation.pad >= 0 && level >= 2) {
            const std::string pad = Slice(m_family.pads[size_t(m_variation.pad)], bar);
            material.pad.push_back(pad);
            if (level == 4 && m_family.line != nullptr) {
                material.pad.push_back(Slice(m_family.line, bar));
            } else {
                // The fuller substyles voice the pad: a second voice in C, a third in D.
                for (int voice = 3; voice <= level; ++voice)
                    material.pad.push_back(Above(material.pad.back()));
            }
        }
        material.boost = (level - 1) * 4;
        material.tiesOver = m_family.feel.anticipate;
        const int phraseBar = bar % kPhraseBars;
        if (bar == 0 && level >= m_family.feel.crashFrom) {
            std::string crash(size_t(m_family.steps), '.');
            crash[0] = 'X';
            material.drums.emplace_back(kCrash, crash);
        }
        if (phraseBar == kPickupBar)
            Pickup(material);
        if (phraseBar == kPhraseBars - 1)
            Vary(material);
        return material;
    }

    // The last bar of Main `from`, with a fill over its second half when it rises or ends
    // an intro, over its last beat otherwise.
    BarMaterial Fill(int from, int to, bool full) const
    {
        const int steps = m_family.steps;
        BarMaterial material = Main(std::max(from, to), kPhraseBars - 1);
        const int region = full || to > from ? steps / 2 : steps * 3 / 4;
        AddDrumFill(material, m_family, region);
        // The bass plays the family's own figure into the next bar.
        material.tiesOver = false;
        Cut(material.bass, region);
        Approach(material.bass, region, full || to % 2 == 0 ? m_family.feel.approach2 : m_family.feel.approach);
        // The comping stabs with the fill.
        Cut(material.comp, region);
        material.comp[size_t(region)] = 'X';
        material.comp[size_t(steps - 1)] = 'U';
        for (std::string& voice : material.pad)
            Cut(voice, region);
        return material;
    }

    BarMaterial IntroStart(int level) const
    {
        switch (m_family.feel.intro) {
        case IntroKind::CountOff: return CountOff(level);
        case IntroKind::Pickup: return PianoPickup(level);
        case IntroKind::WalkUp: return WalkUp(level);
        case IntroKind::Break: return PercussionBreak(level);
        case IntroKind::Build: return FloorBuild(level);
        case IntroKind::Plain: break;
        }
        const int steps = m_family.steps;
        BarMaterial material = Main(level, 0);
        std::vector<std::pair<uint8_t, std::string>> drums;
        for (const DrumLane& lane : m_family.drums[size_t(m_variation.drums)]) {
            if (lane.level == 1)
                drums.emplace_back(lane.drum, Slice(lane.steps, 0));
        }
        material.drums = std::move(drums);
        material.bass = Held('R', steps, steps);
        material.comp = Held('x', steps / 2, steps / 2) + Held('x', steps / 2, steps - steps / 2);
        return material;
    }

    // The hi-hat counts the band in on the beats, the first accented.
    BarMaterial CountOff(int level) const
    {
        BarMaterial material = Silent(level);
        std::string count = OnBeats('x');
        count[0] = 'X';
        material.drums = {{kHatClosed, count}};
        return material;
    }

    // The comping breaks the first chord upwards over the held root, then strikes it whole.
    BarMaterial PianoPickup(int level) const
    {
        const int steps = m_family.steps;
        BarMaterial material = Silent(level);
        const int beats = steps / m_stepsPerBeat;
        std::string comp(size_t(steps), '.');
        for (int tone = 0; tone < 4 && tone < beats * 2 - 2; ++tone)
            comp[size_t(tone * m_stepsPerBeat / 2)] = char('0' + tone);
        comp[size_t((beats - 2) * m_stepsPerBeat)] = 'x';
        material.comp = comp;
        material.bass = Held('R', steps, steps);
        return material;
    }

    // The bass walks up the chord in quarter notes under the ride.
    BarMaterial WalkUp(int level) const
    {
        static const char kWalk[] = "R356";
        BarMaterial material = Silent(level);
        std::string bass(size_t(m_family.steps), '.');
        for (int beat = 0; beat * m_stepsPerBeat < m_family.steps; ++beat)
            bass[size_t(beat * m_stepsPerBeat)] = kWalk[beat % 4];
        material.bass = bass;
        material.drums = {{kRide, OnBeats('x')}};
        return material;
    }

    // The percussion plays a break over the whole bar; the band waits.
    BarMaterial PercussionBreak(int level) const
    {
        BarMaterial material = Main(level, 0);
        material.drums.erase(std::remove_if(material.drums.begin(), material.drums.end(),
                                 [](const auto& lane) { return lane.first == kCrash; }),
            material.drums.end());
        AddDrumFill(material, m_family, 0);
        material.tiesOver = false;
        material.bass = std::string(size_t(m_family.steps), '.');
        material.comp = material.bass;
        material.pad.clear();
        return material;
    }

    // Four on the floor growing louder, the rest of the band out until the fill.
    BarMaterial FloorBuild(int level) const
    {
        BarMaterial material = Silent(level);
        std::string kick = OnBeats('o');
        for (size_t i = kick.size() / 2; i < kick.size(); ++i) {
            if (kick[i] == 'o')
                kick[i] = 'x';
        }
        std::string hats(size_t(m_family.steps), '.');
        for (int beat = 0; beat * m_stepsPerBeat < m_family.steps; ++beat)
            hats[size_t(beat * m_stepsPerBeat + m_stepsPerBeat / 2)] = 'o';
        material.drums = {{kKick, kick}, {kHatClosed, hats}};
        return material;
    }

    BarMaterial EndingLast(int level) const
    {
        const int steps = m_family.steps;
        BarMaterial material;
        material.boost = (level - 1) * 4;
        std::string hit(size_t(steps), '.');
        hit[0] = 'X';
        // The last note with the family's own instruments.
        switch (m_family.feel.fill) {
        case FillKind::Timbales: material.drums = {{66, hit}, {56, hit}}; break;
        case FillKind::Bossa: material.drums = {{kKick, hit}, {kStick, hit}}; break;
        case FillKind::Waltz:
        case FillKind::Brushes: material.drums = {{kKick, hit}, {51, hit}}; break;
        default: material.drums = {{kKick, hit}, {kCrash, hit}}; break;
        }
        material.bass = Held('R', steps / 2, steps);
        material.comp = Held('X', steps - 1, steps);
        if (m_variation.pad >= 0 && level >= 2)
            material.pad.push_back(Held('5', steps - 1, steps));
        return material;
    }

private:
    // A bar in which nothing plays yet, at the substyle's energy.
    BarMaterial Silent(int level) const
    {
        BarMaterial material;
        material.bass = std::string(size_t(m_family.steps), '.');
        material.comp = material.bass;
        material.boost = (level - 1) * 4;
        return material;
    }
    std::string OnBeats(char mark) const
    {
        std::string text(size_t(m_family.steps), '.');
        for (int step = 0; step < m_family.steps; step += m_stepsPerBeat)
            text[size_t(step)] = mark;
        return text;
    }
    std::string Slice(const char* pattern, int bar) const
    {
        const std::string text = Clean(pattern);
        const size_t steps = size_t(m_family.steps);
        const size_t bars = text.size() / steps;
        return text.substr((size_t(bar) % bars) * steps, steps);
    }
    static std::string Above(const std::string& line)
    {
        std::string above = line;
        for (char& c : above) {
            if (IsNote(c))
                c = ToneAbove(c);
        }
        return above;
    }
    static std::string Held(char note, int length, int steps)
    {
        std::string text(size_t(steps), '.');
        text[0] = note;
        for (int i = 1; i < length && i < steps; ++i)
            text[size_t(i)] = '-';
        return text;
    }
    // Silences a part from a step on; a note held into it stops there.
    static void Cut(std::string& text, int from)
    {
        for (size_t i = size_t(from); i < text.size(); ++i)
            text[i] = '.';
    }
    // The family's approach figure over the steps from `region` to the bar's end: up to three
    // notes fall as a long note and two short ones (a half bar: a quarter and two eighths),
    // more notes evenly.
    void Approach(std::string& bass, int region, const char* notes) const
    {
        const int length = m_family.steps - region;
        std::string figure = Clean(notes);
        // A walking line walks into the next bar in quarter notes: its figure's last notes on
        // the beats.
        const bool walks = m_family.feel.intro == IntroKind::WalkUp;
        const int room = walks ? std::max(1, length / m_stepsPerBeat) : length;
        if (int(figure.size()) > room)
            figure.erase(0, figure.size() - size_t(room));
        const int count = int(figure.size());
        std::vector<int> at;
        if (walks) {
            for (int i = 0; i < count; ++i)
                at.push_back(length - (count - i) * m_stepsPerBeat);
        } else if (count <= 3) {
            const int quarter = std::max(1, length / 4);
            for (const int offset : {0, length / 2, length / 2 + quarter})
                at.push_back(offset);
            at.resize(size_t(count));
            if (count == 2)
                at[1] = length / 2;
        } else {
            for (int i = 0; i < count; ++i)
                at.push_back(i * length / count);
        }
        for (int i = 0; i < count; ++i) {
            const int next = i + 1 < count ? at[size_t(i + 1)] : length;
            Put(bass, region + at[size_t(i)], figure[size_t(i)], next - at[size_t(i)]);
        }
    }
    static void Put(std::string& text, int at, char note, int length)
    {
        if (at >= int(text.size()))
            return;
        text[size_t(at)] = note;
        for (int i = at + 1; i < at + length && i < int(text.size()); ++i)
            text[size_t(i)] = '-';
    }

    // A bar of comping sounds every voice of its chord at least once: a bar of upper or
    // lower voices only takes the whole chord on its first hit.
    void SoundWholeChord(std::string& comp) const
    {
        const int voices = m_family.feel.voices;
        std::vector<bool> heard(size_t(voices), false);
        auto mark = [&](int low, int high) {
            for (int v = std::max(0, low); v <= high && v < voices; ++v)
                heard[size_t(v)] = true;
        };
        for (char c : comp) {
            if (c == 'x' || c == 'X' || c == 's' || c == 'S')
                mark(0, voices - 1);
            else if (c == 'u' || c == 'U' || c == 'g')
                mark(1, voices - 1);
            else if (c == 'l')
                mark(0, voices - 2);
            else if (c >= '0' && c <= '3')
                mark(c - '0', c - '0');
        }
        if (std::all_of(heard.begin(), heard.end(), [](bool h) { return h; }))
            return;
        for (char& c : comp) {
            if (IsNote(c)) {
                c = c == 'U' ? 'X' : 'x';
                return;
            }
        }
    }

    // The second phrase of a Main answers the first: the time-keeper's accents fall on the
    // backbeats (the hi-hat moves to the ride in the busier substyles), the bass swaps its
    // octaves after the downbeat and the comping moves its accents.
    void Answer(BarMaterial& material, int level) const
    {
        auto& drums = material.drums;
        auto keeper = std::find_if(drums.begin(), drums.end(), [](const auto& lane) {
            return lane.first == kHatClosed || lane.first == kRide;
        });
        if (keeper == drums.end()) {
            // Without a hi-hat or a ride, the busiest lane that is neither the clave nor the
            // kick keeps time.
            long most = 1;
            for (auto it = drums.begin(); it != drums.end(); ++it) {
                const long hits = std::count_if(it->second.begin(), it->second.end(), IsNote) - (it->first == kKick ? 100 : 0);
                if (!IsClave(it->first) && hits > most) {
                    most = hits;
                    keeper = it;
                }
            }
        }
        const bool hasRide = std::any_of(drums.begin(), drums.end(), [](const auto& lane) { return lane.first == kRide; });
        if (keeper != drums.end()) {
            if (keeper->first == kHatClosed && level >= 3 && !hasRide)
                keeper->first = kRide;
            // On the beats where the lane plays them, else on its off-beats.
            std::string& text = keeper->second;
            bool beats = false;
            for (size_t i = 0; i < text.size(); i += size_t(m_stepsPerBeat))
                beats = beats || text[i] == 'x' || text[i] == 'X';
            for (size_t i = 0; i < text.size(); ++i) {
                if ((text[i] != 'x' && text[i] != 'X') || (beats && int(i) % m_stepsPerBeat != 0))
                    continue;
                text[i] = int(i) / m_stepsPerBeat % 2 == 1 ? 'X' : 'o';
            }
        }
        bool moved = false;
        for (size_t i = 1; i < material.bass.size(); ++i) {
            char& c = material.bass[i];
            if (c == 'R' || c == '8') {
                c = c == 'R' ? '8' : 'R';
                moved = true;
            }
        }
        for (size_t i = 1; !moved && i < material.bass.size(); ++i) {
            if (material.bass[i] == '5') {
                material.bass[i] = '3';
                moved = true;
            }
        }
        // The comping leans on its off-beat hits and lets its on-beat accents go; a montuno
        // turns its figure upside down.
        const int voices = m_family.feel.voices;
        for (size_t i = 0; i < material.comp.size(); ++i) {
            char& c = material.comp[i];
            const bool onBeat = int(i) % m_stepsPerBeat == 0;
            if (c >= '0' && c <= '3' && c - '0' < voices)
                c = char('0' + voices - 1 - (c - '0'));
            else if (!onBeat && (c == 'x' || c == 'u' || c == 's'))
                c = char(c - 'a' + 'A');
            else if (onBeat && (c == 'X' || c == 'U' || c == 'S'))
                c = char(c - 'A' + 'a');
        }
    }

    // The middle of a phrase: the hi-hat opens on the last off-beat and the snare picks up
    // into the next bar.
    void Pickup(BarMaterial& material) const
    {
        const int steps = m_family.steps;
        const int open = m_stepsPerBeat == 3 ? steps - 1 : steps - 2;
        const auto hats = std::find_if(material.drums.begin(), material.drums.end(),
            [&](const auto& lane) { return lane.first == kHatClosed && lane.second[size_t(open)] != '.'; });
        if (hats != material.drums.end()) {
            hats->second[size_t(open)] = '.';
            std::string hat(size_t(steps), '.');
            hat[size_t(open)] = 'x';
            material.drums.emplace_back(kHatOpen, hat);
        }
        for (auto& [drum, text] : material.drums) {
            if ((drum == kSnare || drum == kStick) && !IsClave(drum)) {
                if (text[size_t(steps - 1)] == '.')
                    text[size_t(steps - 1)] = 'o';
                break;
            }
        }
    }

    // The last bar of a phrase: a ghost note and a kick pickup lead into the next phrase, and
    // the bass's last note steps up from the one before it (unless it ties over).
    void Vary(BarMaterial& material) const
    {
        const int steps = m_family.steps;
        const bool triplets = m_stepsPerBeat == 3;
        const int ghostStep = triplets ? steps - 2 : steps - 1;
        const int kickStep = triplets ? steps - 1 : steps - 2;
        std::string* ghost = nullptr;
        for (auto& [drum, text] : material.drums) {
            if ((drum == kSnare || drum == kStick) && !IsClave(drum)) {
                ghost = &text;
                break;
            }
        }
        if (ghost == nullptr) {
            // The sparsest lane that plays at all, the clave and the crash aside.
            long fewest = steps + 1;
            for (auto& [drum, text] : material.drums) {
                const long hits = std::count_if(text.begin(), text.end(), [](char c) { return c != '.'; });
                if (!IsClave(drum) && drum != kCrash && hits > 0 && hits < fewest) {
                    fewest = hits;
                    ghost = &text;
                }
            }
        }
        if (ghost != nullptr) {
            if ((*ghost)[size_t(ghostStep)] == '.')
                (*ghost)[size_t(ghostStep)] = 'g';
            else if ((*ghost)[size_t(ghostStep - 1)] == '.')
                (*ghost)[size_t(ghostStep - 1)] = 'g';
        }
        for (auto& [drum, text] : material.drums) {
            if (drum == kKick && text[size_t(kickStep)] == '.') {
                text[size_t(kickStep)] = 'o';
                break;
            }
        }
        int last = -1;
        int before = -1;
        for (int i = 0; i < steps; ++i) {
            if (IsNote(material.bass[size_t(i)])) {
                before = last;
                last = i;
            }
        }
        // A tied last note already leads into the next phrase, on its chord.
        if (before >= 0 && last > 0 && !material.tiesOver) {
            const char was = material.bass[size_t(last)];
            const char step = StepAbove(material.bass[size_t(before)]);
            material.bass[size_t(last)] = was >= 'a' && was <= 'z' && step >= 'A' && step <= 'Z' ? char(step - 'A' + 'a') : step;
        }
    }

    // Claves, and the family's own clave drum, keep their pattern through every bar.
    bool IsClave(uint8_t drum) const { return drum == kClaves || drum == m_family.feel.clave; }

    const StyleFamily& m_family;
    const StyleVariation& m_variation;
    int m_stepsPerBeat;
};

int BassPitch(char c, int base)
{
    static const char kDegrees[] = "R2345678";
    static const int kOffsets[] = {0, 2, 4, 5, 7, 9, 11, 12};
    const char upper = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (int i = 0; i < 8; ++i) {
        if (kDegrees[i] == upper)
            return base + kOffsets[i];
    }
    if (upper == '9')
        return base + 14;
    if (upper == 'T')
        return base + 16;
    return -1;
}

// Steps a note sounds: itself and the holds after it.
int HeldSteps(const std::string& text, size_t at)
{
    int steps = 1;
    for (size_t i = at + 1; i < text.size() && text[i] == '-'; ++i)
        ++steps;
    return steps;
}

// How a style's melodic parts sound: the comping's voices and how long its chords hold,
// whether a piano holds them with the pedal, and the bass's octave.
struct PartSound {
    int voices;
    double compHold;
    bool pedal;
    int bassBase;
    double bassHold;
};

// A bar of one part as heard: each note's place in the bar, pitch (or comping mark) and
// velocity.
using BarPrint = std::vector<std::tuple<int32_t, int, int>>;

// The bars of a part within one block, so that no bar of a long Main plays another's notes
// with the same velocities and timing: a bar that would gets its first note a touch louder
// or softer.
class Distinct {
public:
    template <typename Print>
    int Nudge(Print print)
    {
        int nudge = 0;
        BarPrint bar = print(0);
        for (int tries = 1; !bar.empty() && m_heard.count(bar) != 0 && tries < 12; ++tries) {
            nudge = tries % 2 == 1 ? (tries + 1) / 2 : -(tries / 2);
            bar = print(nudge);
        }
        m_heard.insert(bar);
        return nudge;
    }

private:
    std::set<BarPrint> m_heard;
};

class CellWriter {
public:
    CellWriter(CRynSection& section, const StyleFeel& feel, const PartSound& sound)
        : m_section(section), m_feel(feel), m_voices(sound.voices), m_sound(sound) {}

    // How much longer a bass line sounds held as the family holds it than as written: the
    // sum of its notes' lengths, held over written (1 for a line without notes).
    double BassHoldGain(const std::string& line) const
    {
        double written = 0;
        double held = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (BassPitch(line[i], 0) < 0)
                continue;
            const bool shortNote = line[i] >= 'a' && line[i] <= 'z';
            const int32_t length = Duration(line, i);
            const int32_t plain = shortNote ? length / 2 : length - std::max<int32_t>(1, length / 12);
            written += plain;
            held += shortNote ? plain : std::max(double(plain), std::round(GapToNextNote(line, i) * m_sound.bassHold));
        }
        return written > 0 ? held / written : 1;
    }

    // Writes the bars of one block, starting at the block's first bar, into every part.
    void WriteBlock(int firstBar, const std::vector<BarMaterial>& bars)
    {
        const int32_t barTicks = BarTicks();
        const int32_t blockEnd = int32_t(bars.size()) * barTicks;
        Fill(0x0500, firstBar, [&](CRynSegment& cell) {
            for (size_t b = 0; b < bars.size(); ++b) {
                for (size_t lane = 0; lane < bars[b].drums.size(); ++lane) {
                    const auto& [drum, steps] = bars[b].drums[lane];
                    const bool shaded = steps.find_first_of("goX") != std::string::npos;
                    for (size_t i = 0; i < steps.size(); ++i) {
                        const uint32_t seed = m_feel.Seed(firstBar + int(b), drum * 8 + int(lane), int(i));
                        const int velocity = m_feel.DrumVelocity(drum, steps[i], int(i), bars[b].boost, seed, shaded);
                        if (velocity == 0)
                            continue;
                        const int32_t grid = int32_t(b) * barTicks + m_feel.StepTick(int(i));
                        const int32_t tick = std::clamp(grid + m_feel.DrumOffset(drum, int(i), seed), 0, blockEnd - 1);
                        cell.Insert(tick, m_event.MakeDrumBeat(m_feel.StepLength(int(i)), drum, velocity), false);
                    }
                }
            }
        });
        Fill(0x0402, firstBar, [&](CRynSegment& cell) {
            Distinct heard;
            for (size_t b = 0; b < bars.size(); ++b) {
                const int nudge = heard.Nudge([&](int n) {
                    return WriteNotes(nullptr, firstBar + int(b), bars[b].bass, 0, m_sound.bassBase, true, bars[b].boost, n);
                });
                // A Main comes round again: its last bar ties over into its first.
                const BarMaterial& next = bars[(b + 1) % bars.size()];
                const std::string* tiedInto = bars[b].tiesOver && next.tiesOver ? &next.bass : nullptr;
                WriteNotes(&cell, firstBar + int(b), bars[b].bass, int32_t(b) * barTicks, m_sound.bassBase, true, bars[b].boost,
                    nudge, tiedInto);
            }
        });
        Fill(0x0401, firstBar, [&](CRynSegment& cell) {
            for (size_t b = 0; b < bars.size(); ++b) {
                for (const std::string& voice : bars[b].pad)
                    WriteNotes(&cell, firstBar + int(b), voice, int32_t(b) * barTicks, 60, false, bars[b].boost);
            }
        });
        Fill(0x0200, firstBar, [&](CRynSegment& cell) {
            Distinct heard;
            for (size_t b = 0; b < bars.size(); ++b) {
                const int nudge = heard.Nudge([&](int n) {
                    return WriteHits(nullptr, firstBar + int(b), bars[b].comp, 0, bars[b].boost, n);
                });
                WriteHits(&cell, firstBar + int(b), bars[b].comp, int32_t(b) * barTicks, bars[b].boost, nudge);
            }
        });
    }

private:
    int32_t BarTicks() const { return m_section.GetBarTicks(); }

    int32_t Duration(const std::string& text, size_t at) const
    {
        const int held = HeldSteps(text, at);
        return m_feel.StepTick(int(at) + held - 1) + m_feel.StepLength(int(at) + held - 1) - m_feel.StepTick(int(at));
    }

    // Ticks from a note to the next note of its bar, or to the bar's end: a bass note does not
    // ring into the next bar, whose chord may differ, unless it ties over into it.
    int32_t GapToNextNote(const std::string& text, size_t at) const
    {
        size_t next = at + 1;
        while (next < text.size() && BassPitch(text[next], 0) < 0)
            ++next;
        const int32_t end = next < text.size() ? m_feel.StepTick(int(next)) : BarTicks();
        return end - m_feel.StepTick(int(at));
    }

    // The ticks a bar's last note, held to the bar line, sounds on into a next bar that leaves
    // its downbeat out: up to that bar's first note. 0 when it does not tie over.
    int32_t TieInto(const std::string& text, size_t at, const std::string* next) const
    {
        if (next == nullptr || next->empty() || BassPitch((*next)[0], 0) >= 0 || (*next)[0] == '-'
            || at + size_t(HeldSteps(text, at)) < text.size())
            return 0;
        size_t first = 0;
        while (first < next->size() && BassPitch((*next)[first], 0) < 0)
            ++first;
        return first < next->size() ? m_feel.StepTick(int(first)) : BarTicks();
    }

    // Writes a bar's notes into the cell (none: only says what it would write). `nudge` moves
    // the velocity of the bar's first note.
    // `tiedInto`: the next bar's line, into which the bar's last bass note may tie over.
    BarPrint WriteNotes(CRynSegment* cell, int bar, const std::string& text, int32_t start, int base, bool bass, int boost,
        int nudge = 0, const std::string* tiedInto = nullptr)
    {
        BarPrint print;
        for (size_t i = 0; i < text.size(); ++i) {
            const int pitch = BassPitch(text[i], base);
            if (pitch < 0)
                continue;
            const uint32_t seed = m_feel.Seed(bar, bass ? 1 : 2, int(i));
            const bool shortNote = text[i] >= 'a' && text[i] <= 'z';
            const int32_t length = Duration(text, i);
            int32_t duration = shortNote ? length / 2 : length - std::max<int32_t>(1, length / 12);
            if (bass && !shortNote) {
                const int32_t gap = GapToNextNote(text, i) + TieInto(text, i, tiedInto);
                duration = std::max(duration, int32_t(std::lround(gap * m_sound.bassHold)));
            }
            const int32_t late = bass ? m_feel.LateOffset(true, seed) : 0;
            const int velocity = std::clamp((bass ? m_feel.BassVelocity(int(i), shortNote, boost, seed) : m_feel.PadVelocity(boost, seed))
                    + (print.empty() ? nudge : 0), 1, 127);
            print.emplace_back(m_feel.StepTick(int(i)) + late, pitch, velocity);
            if (cell != nullptr)
                cell->Insert(start + m_feel.StepTick(int(i)) + late, m_event.MakeNote(std::max<int32_t>(1, duration - late), pitch, velocity), false);
        }
        return print;
    }

    BarPrint WriteHits(CRynSegment* cell, int bar, const std::string& text, int32_t start, int boost, int nudge = 0)
    {
        BarPrint print;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (!IsNote(c))
                continue;
            const uint32_t seed = m_feel.Seed(bar, 3, int(i));
            const int32_t late = m_feel.LateOffset(false, seed);
            int32_t length = Duration(text, i);
            // A stab sounds four fifths of its steps; a held chord its share of the way on.
            bool held = false;
            if (m_sound.compHold > 0 && c != 'g') {
                // Held towards the next chord, or to the end of the bar.
                size_t next = i + 1;
                while (next < text.size() && !IsNote(text[next]))
                    ++next;
                const int32_t end = next < text.size() ? m_feel.StepTick(int(next)) : m_section.GetBarTicks();
                length = std::max(length - length / 5, int32_t(std::lround((end - m_feel.StepTick(int(i))) * m_sound.compHold)));
                held = true;
            }
            const int32_t duration = std::max<int32_t>(1, (held ? length : c == 'g' ? length / 2 : length - length / 5) - late);
            const int32_t tick = start + m_feel.StepTick(int(i)) + late;
            const bool accent = c == 'X' || c == 'U' || c == 'S';
            const int velocity = std::clamp((c == 'g' ? m_feel.GhostVelocity(boost, seed) : m_feel.CompVelocity(accent, int(i), boost, seed))
                    + (print.empty() ? nudge : 0), 1, 127);
            print.emplace_back(tick - start, int(c), velocity);
            if (cell == nullptr)
                continue;
            if (c >= '0' && c <= '3') {
                cell->Insert(tick, m_event.MakeChordHit(duration, c - '0', c - '0', velocity, 0, 0), false);
                continue;
            }
            // Within the family's voices, so that the song keeps the voice count it takes.
            const int voices = m_voices;
            const int low = c == 'u' || c == 'U' || c == 'g' ? 1 : 0;
            const int high = c == 'l' ? voices - 2 : voices - 1;
            if (m_sound.pedal && c != 'g')
                cell->Insert(tick, m_event.MakeSustainChord(duration, low, high, velocity, 0, 0, kPedalDownUp), false);
            else if (c == 's' || c == 'S')
                cell->Insert(tick, m_event.MakeStrumChord(duration, m_feel.ChordSpread() * 3, low, high, velocity, 0, 0), false);
            else
                cell->Insert(tick, m_event.MakeHumanChord(duration, m_feel.ChordSpread(), low, high, velocity, 0, 0), false);
        }
        return print;
    }

    template <typename Writer>
    void Fill(uint16_t trackId, int firstBar, Writer write)
    {
        const int track = m_section.FindTrack(trackId);
        if (track < 0)
            return;
        const int32_t start = int32_t(firstBar) * BarTicks();
        const int index = m_section.SegmentIndexAt(track, start);
        std::unique_ptr<CRynSegment> cell = m_section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*m_section.GetSegment(track, index), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        write(*cell);
        m_section.SetSegment(track, index, *cell);
    }

    // A Sustain Chord's pedal: pressed as the chord starts, let up as it ends.
    static constexpr int32_t kPedalDownUp = 4;

    CRynSection& m_section;
    const StyleFeel& m_feel;
    int m_voices;
    PartSound m_sound;
    CRynSegmentEvent m_event;
};

void SetChords(CRynSection& section)
{
    const int track = section.FindTrack(0x0100);
    for (int b = 0; b < section.GetSegmentCount(track); ++b) {
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, b), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->SetPattern(kMajorChord);
        section.SetSegment(track, b, *cell);
    }
}

// A part's instrument and its place in the mix: level and pan (7-bit, widened to 14 bits).
struct Mix {
    uint8_t program;
    int level;
    int pan;
};

void SetVoice(CRynSongParts& parts, uint16_t trackId, const Mix& mix)
{
    RynPartRecord* part = parts.Lookup(trackId);
    if (part == nullptr)
        return;
    const uint32_t values[3][3] = {{RYN_MUSIC_VOICE, mix.program, 0},
        {RYN_MUSIC_CHAN_VOLUME, uint32_t(std::clamp(mix.level, 0, 127) * 129), 0},
        {RYN_MUSIC_PAN, uint32_t(std::clamp(mix.pan, 0, 127) << 7), 0}};
    part->controllerState.SetValues(3, values, false);
}

// The style's own drum part plays every drum its grooves, fills and endings use.
void SetDrumKit(CRynSongParts& parts, const std::vector<uint8_t>& used)
{
    RynPartRecord* part = parts.Lookup(0x0500);
    if (part == nullptr)
        return;
    std::vector<uint8_t> kit = used;
    std::sort(kit.begin(), kit.end());
    kit.erase(std::unique(kit.begin(), kit.end()), kit.end());
    CRynSegmentEvent event;
    part->rangeSetting.Copy(*event.MakeDrumKit(int32_t(kit.size()), kit.data()));
}

// The comping part's automatic sustain pedal: on where the family holds its chords, off where
// it stabs (the part's default is on).
void SetAutoSustain(CRynSongParts& parts, bool on)
{
    RynPartRecord* part = parts.Lookup(0x0200);
    if (part == nullptr)
        return;
    const uint32_t values[1][3] = {{RYN_MUSIC_SUSTAIN_MODE, on ? 1u : 0u, 0}};
    part->controllerState.SetValues(1, values, false);
}

// Whether a style's Mains comp with single tones of the chord: a montuno.
bool PlaysMontuno(const StyleFamily& family, const StyleVariation& variation)
{
    const PartPair& comp = family.comp[size_t(variation.comp)];
    for (const char* pattern : {comp.calm, comp.busy}) {
        for (const char* p = pattern; *p != '\0'; ++p) {
            if (*p >= '0' && *p <= '3')
                return true;
        }
    }
    return false;
}

// The comping voices: a few notes in the comping instrument's own register (a montuno in the
// right hand's), each chord led from the last.
void SetVoicing(CRynSongParts& parts, const FamilyFeel& feel, uint8_t program, bool montuno)
{
    RynPartRecord* part = parts.Lookup(0x0100);
    if (part == nullptr)
        return;
    const CompRegister reg = montuno ? MontunoRegister() : CompRegisterOf(program);
    CRynSegmentEvent event;
    part->rangeSetting.Copy(*event.MakeChordRange(feel.voices, reg.bassTarget, reg.spread, 70, 0));
}

// The bass keeps to its instrument's range.
void SetBassRange(CRynSongParts& parts, uint8_t program)
{
    RynPartRecord* part = parts.Lookup(0x0402);
    if (part == nullptr)
        return;
    const NoteRange range = BassRangeOf(program);
    CRynSegmentEvent event;
    part->rangeSetting.Copy(*event.MakeNoteRange(range.lowest, range.highest));
}

} // namespace

std::unique_ptr<CRynSong> BuildStyle(const StyleFamily& family, const StyleVariation& variation, std::string& error)
{
    Builder builder(family, variation);
    if (!builder.Check(error))
        return nullptr;
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSongSettings& settings = song->GetSongSettings();
    settings.ResetAsStyle();
    settings.SetMeter(family.meter, true);
    settings.SetTempo(uint16_t(variation.tempo * 10));
    settings.resolution = kResolution;
    CRynSongParts& parts = settings.GetParts();
    auto mix = [](MixPart part, uint8_t program) { return Mix {program, PartLevel(part, program), PartPan(part)}; };
    SetVoice(parts, 0x0200, {variation.compProgram, PartLevel(MixPart::Comp, variation.compProgram, !family.feel.autoSustain),
                                PartPan(MixPart::Comp)});
    SetVoice(parts, 0x0402, mix(MixPart::Bass, variation.bassProgram));
    SetVoice(parts, 0x0401, mix(MixPart::Pad, variation.padProgram));
    SetVoice(parts, 0x0500, {0, int(std::lround(PartLevel(MixPart::Drums, 0) * std::pow(10.0, family.feel.drumsDb / 40.0))),
                                PartPan(MixPart::Drums)});
    SetAutoSustain(parts, family.feel.autoSustain);
    SetVoicing(parts, family.feel, variation.compProgram, PlaysMontuno(family, variation));
    SetBassRange(parts, variation.bassProgram);
    song->GetSections().Rebuild(settings);

    RynLayoutRecord layout;
    layout.substyleCount = kSubstyles;
    layout.meters[0] = family.meter;
    layout.mainBars = kMainBars;
    layout.fillBars = kFillBars;
    layout.introBars = kIntroBars;
    layout.endingBars = kEndingBars;
    song->GetSections().BuildStyleLayout(0, settings, layout);
    CRynSection& section = *song->GetSections().GetAt(0);
    SetChords(section);
    song->UpdateFormulaSets();

    const StyleFeel feel(family, variation, section.GetTicksPerQuarter(), section.GetBarTicks());
    const bool legato = family.feel.compHold > 0;
    const PartSound sound {family.feel.voices, family.feel.compHold, legato && IsPiano(variation.compProgram),
        BassBaseOf(variation.bassProgram), family.feel.bassHold};
    CellWriter writer(section, feel, sound);
    // A bass held longer plays a little softer, so that it keeps its place in the mix: its
    // level falls by half the energy its calmer line gains, a plucked or blown note giving less
    // as it goes on (the volume curve is 40 log10).
    {
        const PartPair& line = family.bass[size_t(variation.bass)];
        const int bars = int(Clean(line.calm).size()) / family.steps;
        double gain = 0;
        for (int b = 0; b < bars; ++b)
            gain += writer.BassHoldGain(Clean(line.calm).substr(size_t(b * family.steps), size_t(family.steps)));
        Mix bass = mix(MixPart::Bass, variation.bassProgram);
        bass.level = int(std::lround(bass.level * std::pow(gain / std::max(1, bars), -5.0 / 40.0)));
        // The comping where it is heard beside the bass; what its channel cannot give, the
        // bass gives way.
        const double comp = PartLevel(MixPart::Comp, variation.compProgram, !family.feel.autoSustain)
            * std::pow(10.0, CompTrimDb(variation.name) / 40.0);
        if (comp > 127)
            bass.level = int(std::lround(bass.level * 127 / comp));
        SetVoice(parts, 0x0200, {variation.compProgram, std::clamp(int(std::lround(comp)), 1, 127), PartPan(MixPart::Comp)});
        if (bass.level == PartLevel(MixPart::Drums, 0))
            --bass.level; // a place of its own, under the drums
        SetVoice(parts, 0x0402, bass);
    }
    std::vector<uint8_t> drums;
    auto write = [&](int firstBar, const std::vector<BarMaterial>& bars) {
        for (const BarMaterial& bar : bars) {
            for (const auto& lane : bar.drums)
                drums.push_back(lane.first);
        }
        writer.WriteBlock(firstBar, bars);
    };
    // The blocks lie in the layout's order: per substyle a Main, its Fill Ins to A-D, an
    // Intro and an Ending.
    int bar = 0;
    for (int s = 1; s <= kSubstyles; ++s) {
        std::vector<BarMaterial> main;
        for (int b = 0; b < kMainBars; ++b)
            main.push_back(builder.Main(s, b));
        write(bar, main);
        bar += kMainBars;
        for (int to = 1; to <= kSubstyles; ++to) {
            write(bar, {builder.Fill(s, to, false)});
            bar += kFillBars;
        }
        write(bar, {builder.IntroStart(s), builder.Fill(s, s, true)});
        bar += kIntroBars;
        write(bar, {builder.Main(s, 0), builder.EndingLast(s)});
        bar += kEndingBars;
    }
    if (bar != section.GetBarCount()) {
        error = std::string(variation.name) + ": the layout has " + std::to_string(section.GetBarCount())
            + " bars, the generator wrote " + std::to_string(bar);
        return nullptr;
    }
    SetDrumKit(parts, drums);
    return song;
}

bool WriteStyleFile(CRynSong& song, const std::string& path)
{
    CKepArchive archive(VrxGetArchiveSignature());
    song.WriteArchive(archive);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save))
        return false;
    if (!archive.Write(file)) {
        file.Abort();
        return false;
    }
    return file.Close();
}

} // namespace stylegen
