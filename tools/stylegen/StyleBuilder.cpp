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

#include <algorithm>
#include <utility>

namespace stylegen {
namespace {

constexpr int kSubstyles = 4;
constexpr int kMainBars = 2;
constexpr int kFillBars = 1;
constexpr int kIntroBars = 2;
constexpr int kEndingBars = 2;
// C major, the chord every style is written over.
constexpr uint32_t kMajorChord = 0x89000001;
constexpr uint8_t kKick = 35;
constexpr uint8_t kSnare = 38;
constexpr uint8_t kHighTom = 48;
constexpr uint8_t kLowTom = 43;
constexpr uint8_t kCrash = 49;

// One bar of every part, as grid strings.
struct BarMaterial {
    std::vector<std::pair<uint8_t, std::string>> drums;
    std::string bass;
    std::string comp;
    std::string pad;
    int boost = 0; // velocity added for the busier substyles
};

std::string Clean(const char* pattern)
{
    std::string text;
    for (const char* p = pattern; p != nullptr && *p != '\0'; ++p) {
        if (*p != '|' && *p != ' ')
            text.push_back(*p);
    }
    return text;
}

class Builder {
public:
    Builder(const StyleFamily& family, const StyleVariation& variation) : m_family(family), m_variation(variation) {}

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
        return fits(bass.calm, "bass") && fits(bass.busy, "bass") && fits(comp.calm, "comping")
            && fits(comp.busy, "comping") && (m_variation.pad < 0 || fits(m_family.pads[size_t(m_variation.pad)], "pad"));
    }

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
        if (m_variation.pad >= 0 && level >= 2)
            material.pad = Slice(m_family.pads[size_t(m_variation.pad)], bar);
        material.boost = (level - 1) * 4;
        return material;
    }

    // The last bar of Main `from`, with a fill over its second half when it rises or ends
    // an intro, over its last beat otherwise.
    BarMaterial Fill(int from, int to, bool full) const
    {
        const int steps = m_family.steps;
        BarMaterial material = Main(std::max(from, to), kMainBars - 1);
        const int region = full || to > from ? steps / 2 : steps * 3 / 4;
        const int length = steps - region;
        for (auto& lane : material.drums)
            Cut(lane.second, region);
        std::string snare(size_t(steps), '.');
        std::string high(size_t(steps), '.');
        std::string low(size_t(steps), '.');
        std::string kick(size_t(steps), '.');
        kick[size_t(region)] = 'x';
        static const char kRise[] = "goxxX";
        if (length >= 4) {
            const int snareSteps = length / 2;
            const int highSteps = std::max(1, length / 4);
            for (int i = 0; i < snareSteps; ++i)
                snare[size_t(region + i)] = kRise[std::min(4, i * 4 / std::max(1, snareSteps - 1))];
            for (int i = 0; i < highSteps; ++i)
                high[size_t(region + snareSteps + i)] = 'x';
            for (int i = region + snareSteps + highSteps; i < steps; ++i)
                low[size_t(i)] = i == steps - 1 ? 'X' : 'x';
        } else {
            for (int i = 0; i < length; ++i)
                snare[size_t(region + i)] = kRise[std::min(4, 1 + i * 3 / std::max(1, length - 1))];
        }
        material.drums.emplace_back(kKick, kick);
        material.drums.emplace_back(kSnare, snare);
        material.drums.emplace_back(kHighTom, high);
        material.drums.emplace_back(kLowTom, low);
        // The bass walks up from the fifth to the seventh, into the next bar's root.
        Cut(material.bass, region);
        Put(material.bass, region, '5', length / 2);
        Put(material.bass, region + length / 2, '6', std::max(1, length / 4));
        Put(material.bass, region + length / 2 + std::max(1, length / 4), '7', steps);
        // The comping stabs with the fill.
        Cut(material.comp, region);
        material.comp[size_t(region)] = 'X';
        material.comp[size_t(steps - 1)] = 'U';
        if (!material.pad.empty())
            Cut(material.pad, region);
        return material;
    }

    BarMaterial IntroStart(int level) const
    {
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

    BarMaterial EndingLast(int level) const
    {
        const int steps = m_family.steps;
        BarMaterial material;
        material.boost = (level - 1) * 4;
        std::string hit(size_t(steps), '.');
        hit[0] = 'X';
        material.drums = {{kKick, hit}, {kCrash, hit}};
        material.bass = Held('R', steps / 2, steps);
        material.comp = Held('X', steps - 1, steps);
        if (m_variation.pad >= 0 && level >= 2)
            material.pad = Held('5', steps - 1, steps);
        return material;
    }

private:
    std::string Slice(const char* pattern, int bar) const
    {
        const std::string text = Clean(pattern);
        const size_t steps = size_t(m_family.steps);
        const size_t bars = text.size() / steps;
        return text.substr((size_t(bar) % bars) * steps, steps);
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
    static void Put(std::string& text, int at, char note, int length)
    {
        if (at >= int(text.size()))
            return;
        text[size_t(at)] = note;
        for (int i = at + 1; i < at + length && i < int(text.size()); ++i)
            text[size_t(i)] = '-';
    }

    const StyleFamily& m_family;
    const StyleVariation& m_variation;
};

int DrumVelocity(char c)
{
    switch (c) {
    case 'g': return 40;
    case 'o': return 68;
    case 'x': return 92;
    case 'X': return 116;
    default: return 0;
    }
}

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

class CellWriter {
public:
    CellWriter(CRynSection& section, int32_t step) : m_section(section), m_step(step) {}

    // Writes the bars of one block, starting at the block's first bar, into every part.
    void WriteBlock(int firstBar, const std::vector<BarMaterial>& bars)
    {
        const int32_t barTicks = BarTicks();
        Fill(0x0500, firstBar, [&](CRynSegment& cell) {
            for (size_t b = 0; b < bars.size(); ++b) {
                for (const auto& [drum, steps] : bars[b].drums) {
                    for (size_t i = 0; i < steps.size(); ++i) {
                        const int velocity = DrumVelocity(steps[i]);
                        if (velocity > 0)
                            cell.Insert(int32_t(b) * barTicks + int32_t(i) * m_step,
                                m_event.MakeDrumBeat(m_step, drum, std::min(127, velocity + bars[b].boost)), false);
                    }
                }
            }
        });
        Fill(0x0402, firstBar, [&](CRynSegment& cell) { WriteNotes(cell, bars, barTicks, &BarMaterial::bass, 36, 96); });
        Fill(0x0401, firstBar, [&](CRynSegment& cell) { WriteNotes(cell, bars, barTicks, &BarMaterial::pad, 60, 64); });
        Fill(0x0200, firstBar, [&](CRynSegment& cell) {
            for (size_t b = 0; b < bars.size(); ++b) {
                const std::string& text = bars[b].comp;
                for (size_t i = 0; i < text.size(); ++i) {
                    const char c = text[i];
                    if (c == '.' || c == '-')
                        continue;
                    const int32_t duration = HeldSteps(text, i) * m_step - m_step / 4;
                    const int32_t tick = int32_t(b) * barTicks + int32_t(i) * m_step;
                    const bool accent = c == 'X' || c == 'U' || c == 'S';
                    const int velocity = std::min(127, (accent ? 104 : 82) + bars[b].boost);
                    const int low = c == 'u' || c == 'U' ? 2 : 0;
                    const int high = c == 'l' ? 2 : 5;
                    if (c == 's' || c == 'S')
                        cell.Insert(tick, m_event.MakeStrumChord(duration, 8, low, high, velocity, 0, 0), false);
                    else
                        cell.Insert(tick, m_event.MakeChordHit(duration, low, high, velocity, 0, 0), false);
                }
            }
        });
    }

private:
    int32_t BarTicks() const { return m_section.GetBarTicks(); }

    void WriteNotes(CRynSegment& cell, const std::vector<BarMaterial>& bars, int32_t barTicks,
        std::string BarMaterial::*part, int base, int velocity)
    {
        for (size_t b = 0; b < bars.size(); ++b) {
            const std::string& text = bars[b].*part;
            for (size_t i = 0; i < text.size(); ++i) {
                const int pitch = BassPitch(text[i], base);
                if (pitch < 0)
                    continue;
                const bool shortNote = text[i] >= 'a' && text[i] <= 'z';
                const int32_t duration = shortNote ? m_step / 2 : HeldSteps(text, i) * m_step - m_step / 8;
                cell.Insert(int32_t(b) * barTicks + int32_t(i) * m_step,
                    m_event.MakeNote(duration, pitch, std::min(127, velocity + bars[b].boost)), false);
            }
        }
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

    CRynSection& m_section;
    int32_t m_step;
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

void SetVoice(CRynSongParts& parts, uint16_t trackId, uint8_t program)
{
    RynPartRecord* part = parts.Lookup(trackId);
    if (part == nullptr)
        return;
    const uint32_t voice[1][3] = {{RYN_MUSIC_VOICE, program, 0}};
    part->controllerState.SetValues(1, voice, false);
}

// The style's own drum part plays every drum its grooves and fills use.
void SetDrumKit(CRynSongParts& parts, const StyleFamily& family, const StyleVariation& variation)
{
    RynPartRecord* part = parts.Lookup(0x0500);
    if (part == nullptr)
        return;
    std::vector<uint8_t> kit {kKick, kSnare, kHighTom, kLowTom, kCrash};
    for (const DrumLane& lane : family.drums[size_t(variation.drums)]) {
        if (std::find(kit.begin(), kit.end(), lane.drum) == kit.end())
            kit.push_back(lane.drum);
    }
    std::sort(kit.begin(), kit.end());
    CRynSegmentEvent event;
    part->rangeSetting.Copy(*event.MakeDrumKit(int32_t(kit.size()), kit.data()));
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
    CRynSongParts& parts = settings.GetParts();
    SetVoice(parts, 0x0200, variation.compProgram);
    SetVoice(parts, 0x0402, variation.bassProgram);
    SetVoice(parts, 0x0401, variation.padProgram);
    SetDrumKit(parts, family, variation);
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

    const int32_t step = section.GetBarTicks() / family.steps;
    CellWriter writer(section, step);
    // The blocks lie in the layout's order: per substyle a Main, its Fill Ins to A-D, an
    // Intro and an Ending.
    int bar = 0;
    for (int s = 1; s <= kSubstyles; ++s) {
        writer.WriteBlock(bar, {builder.Main(s, 0), builder.Main(s, 1)});
        bar += kMainBars;
        for (int to = 1; to <= kSubstyles; ++to) {
            writer.WriteBlock(bar, {builder.Fill(s, to, false)});
            bar += kFillBars;
        }
        writer.WriteBlock(bar, {builder.IntroStart(s), builder.Fill(s, s, true)});
        bar += kIntroBars;
        writer.WriteBlock(bar, {builder.Main(s, 0), builder.EndingLast(s)});
        bar += kEndingBars;
    }
    if (bar != section.GetBarCount()) {
        error = std::string(variation.name) + ": the layout has " + std::to_string(section.GetBarCount())
            + " bars, the generator wrote " + std::to_string(bar);
        return nullptr;
    }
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
