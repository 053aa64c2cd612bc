#pragma once
// Generated chord charts (tools/chordgen) scored as a musician reads the imported chord
// track: bar by bar, a bar right when its cells are the chart's chords, one cell for each at
// its beat, each with the chart's bass. The same chord written another way (C6 as Am7/C,
// F# as Gb, Am/G as Am7/G: the same notes over the same bass) is right; a seventh read as a triad, a missing slash bass, a note list or an
// extra cell is wrong, except that where no track of the file ever sounds a chord's seventh
// under it (a groove's two-note chords, an arpeggio that leaves it out), its triad, which is
// what a musician hearing the file writes, is right as well; and where no track ever sounds a
// slash chord's bass note as the lowest note under it (a walking bass that passes it by, a
// bass pattern on the root; the bass heard being the lowest note where a note is struck, for
// as long as it stays lowest, a sixteenth note at least), the chord in root position is right
// as well, and where no track
// sounds a chord's root as its lowest note, the same notes named on another of them in root
// position are (C6 as Am7, a diminished seventh on any of its notes) (for a chord held
// over bar lines, bar by bar: where its bass moves to the root in a later bar, a musician
// writes the chord again over it there); and where neither a
// chord's root nor its third sounds under it (a passing chord the groove leaves to a walking
// bass), the chord before going on through it is right as well; and where a chord's root never
// sounds under it (E major seven over A flat played as A flat, B, E flat), the chord its
// sounding notes make over the same bass (A flat minor) is right as well. What sounds under a chord
// leaves out the tails of the chord before and the next chord struck ahead of it (see
// HeardUnder). The chart's ninths, elevenths and thirteenths are read as the chord they extend
// (G7b9 is G7); at the first playing level every chord as its major or minor triad. The
// accuracy test and the corpus benchmark share it.
#include "ChordChart.h"

#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/exchange/ImportMapFill.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace generated_chart {

// What a bar holds at one moment: nothing, a list of notes without chord, or a chord as the
// pitch classes of its root, third, fifth and seventh (bit n for note n, C = 0) and its bass.
struct Reading {
    enum Kind { Silence, Notes, Chord } kind = Silence;
    uint16_t core = 0;
    int bass = -1;
    int root = -1; // not compared: the same chord may be written on another root
    uint16_t seventh = 0; // the bit of core that is its seventh or sixth, if any
    uint16_t defining = 0; // the bits of its root and its third (or what stands in for it)
    // Its notes with the bass among them: A minor over G sounds as A minor seven over G.
    uint16_t Sound() const { return uint16_t(core | (bass >= 0 ? 1u << bass : 0u)); }
    bool operator==(const Reading& other) const
    {
        return kind == other.kind && (kind != Chord || (Sound() == other.Sound() && bass == other.bass));
    }
};

// The chord's essential notes from the semitones above its root (bit n for n semitones):
// its third (a fourth or second standing in for a missing one), fifth (perfect when none is
// written) and seventh or sixth; ninths, elevenths and thirteenths are left out. At the
// first level the triad alone, major or minor.
inline uint16_t CoreOf(int root, uint16_t intervals, bool beginner)
{
    const auto has = [intervals](int n) { return (intervals & (1u << n)) != 0; };
    int third = has(4) ? 4 : has(3) ? 3 : has(5) ? 5 : has(2) ? 2 : -1;
    int fifth = has(7) ? 7 : has(6) && third != 5 ? 6 : has(8) && third == 4 ? 8 : 7;
    int seventh = has(10) ? 10 : has(11) ? 11 : has(9) ? 9 : -1;
    if (beginner) {
        third = third == 3 ? 3 : 4;
        fifth = 7;
        seventh = -1;
    }
    uint16_t core = uint16_t(1u << root);
    for (const int n : { third, fifth, seventh })
        if (n >= 0)
            core |= uint16_t(1u << ((root + n) % 12));
    return core;
}

// Semitones above the root of the qualities the generator writes.
inline bool QualityIntervals(const std::string& quality, uint16_t& intervals)
{
    static const std::map<std::string, std::vector<int>> table = {
        { "", { 0, 4, 7 } },
        { "m", { 0, 3, 7 } },
        { "7", { 0, 4, 7, 10 } },
        { "m7", { 0, 3, 7, 10 } },
        { "maj7", { 0, 4, 7, 11 } },
        { "dim", { 0, 3, 6, 9 } }, // the renderer plays "dim" as a diminished seventh
        { "dim7", { 0, 3, 6, 9 } },
        { "m7b5", { 0, 3, 6, 10 } },
        { "aug", { 0, 4, 8 } },
        { "7#5", { 0, 4, 8, 10 } },
        { "sus4", { 0, 5, 7 } },
        { "sus2", { 0, 2, 7 } },
        { "7sus4", { 0, 5, 7, 10 } },
        { "6", { 0, 4, 7, 9 } },
        { "m6", { 0, 3, 7, 9 } },
        { "add9", { 0, 4, 7, 2 } },
        { "7b9", { 0, 4, 7, 10, 1 } },
        { "7#9", { 0, 4, 7, 10, 3 } },
        { "7#11", { 0, 4, 7, 10, 6 } },
        { "13", { 0, 4, 7, 10, 2, 9 } },
        { "9", { 0, 4, 7, 10, 2 } },
        { "m9", { 0, 3, 7, 10, 2 } },
        { "maj9", { 0, 4, 7, 11, 2 } },
    };
    const auto found = table.find(quality);
    if (found == table.end())
        return false;
    intervals = 0;
    for (const int n : found->second)
        intervals |= uint16_t(1u << n);
    return true;
}

inline int NoteOf(const std::string& text, size_t& at)
{
    static const int letters[7] = { 9, 11, 0, 2, 4, 5, 7 };
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G')
        return -1;
    int note = letters[text[at++] - 'A'];
    if (at < text.size() && (text[at] == '#' || text[at] == 'b'))
        note = (note + (text[at++] == '#' ? 1 : 11)) % 12;
    return note;
}

// "Ebmaj7/G" as the chart means it.
inline bool ParseChord(const std::string& symbol, bool beginner, Reading& reading)
{
    size_t at = 0;
    const int root = NoteOf(symbol, at);
    const size_t slash = symbol.find('/');
    uint16_t intervals = 0;
    if (root < 0 || !QualityIntervals(symbol.substr(at, slash == std::string::npos ? slash : slash - at), intervals))
        return false;
    reading.kind = Reading::Chord;
    reading.core = CoreOf(root, intervals, beginner);
    reading.bass = root;
    reading.root = root;
    const uint16_t triad = CoreOf(root, uint16_t(intervals & ~((1u << 9) | (1u << 10) | (1u << 11))), beginner);
    reading.seventh = uint16_t(reading.core & ~triad);
    const auto has = [intervals](int n) { return (intervals & (1u << n)) != 0; };
    const int third = has(4) ? 4 : has(3) ? 3 : has(5) ? 5 : has(2) ? 2 : 0;
    reading.defining = uint16_t((1u << root) | (1u << ((root + third) % 12)));
    if (slash != std::string::npos) {
        size_t bassAt = slash + 1;
        reading.bass = NoteOf(symbol, bassAt);
        // At the first level a chord's bass is one of its triad's notes: a bass outside it (A
        // minor over G) cannot be written there, and the chord in root position is right.
        if (beginner && reading.bass >= 0 && (reading.core & (1u << reading.bass)) == 0)
            reading.bass = root;
    }
    return reading.bass >= 0;
}

// An extracted chord cell as a reading.
inline Reading ReadCell(const CRynChordSegment* cell, bool beginner)
{
    Reading reading;
    if (cell == nullptr)
        return reading;
    const uint32_t pattern = cell->GetPattern();
    if (pattern == 0) {
        reading.kind = cell->GetVoicing() != nullptr ? Reading::Notes : Reading::Silence;
        return reading;
    }
    const int root = int(RynGetPatternRoot(pattern)) - 1;
    const uint32_t mask = RynGetPatternMask(pattern);
    uint16_t intervals = 0;
    for (int n = 0; n < 12; ++n)
        if ((mask & (0x80000000u >> n)) != 0)
            intervals |= uint16_t(1u << n);
    reading.kind = Reading::Chord;
    reading.core = CoreOf(root, intervals, beginner);
    reading.bass = cell->GetBass() < 128 ? cell->GetBass() % 12 : root;
    reading.root = root;
    return reading;
}

struct Chart {
    int numerator = 4;
    int denominator = 4;
    std::string meter;
    std::string groove;
    std::string family;
    // Per bar, the chart's chords at their beats; a bar without a line of its own goes on
    // with the chord before.
    std::vector<std::vector<std::pair<int, std::string>>> bars;
};

inline bool ReadChart(const std::string& path, Chart& chart)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "meter") {
            words >> chart.meter;
            if (std::sscanf(chart.meter.c_str(), "%d/%d", &chart.numerator, &chart.denominator) != 2)
                return false;
        } else if (head == "groove") {
            words >> chart.groove >> chart.family;
        } else if (head == "bar") {
            int number = 0;
            words >> number;
            std::vector<std::pair<int, std::string>> cells;
            for (std::string cell; words >> cell;) {
                if (cell == "-") {
                    cells.emplace_back(0, "-");
                    continue;
                }
                const size_t at = cell.find('@');
                if (at == std::string::npos)
                    return false;
                cells.emplace_back(std::stoi(cell.substr(at + 1)), cell.substr(0, at));
            }
            chart.bars.push_back(cells);
        }
    }
    return !chart.bars.empty();
}

struct BarScore {
    int right = 0;
    int total = 0;
    // The bars whose chart chords sound whole in the file (each chord's root, third, fifth and
    // seventh played somewhere under it), and how many of those were read right.
    int audible = 0;
    int audibleRight = 0;
    // The bars where a chart chord starting in them cannot be heard by any listener (see
    // StruckNotes), where the chord before going on is not right either.
    int unheard = 0;
    // The bars read right only because the file never sounds a slash chord's bass under it.
    int unheardSlash = 0;
    // The bars read right where the tails of the chord before and the pushes of the next count
    // as sounding under a chord too.
    int rightWithTails = 0;
    // The bars read right where a chord whose root and third the file never sounds under it
    // must be read as written all the same.
    int rightUnheardKept = 0;
    // The same where a chord whose root never sounds must be read with it.
    int rightRootKept = 0;
    // The bars where the chart changes only on bar lines but a cell starts or ends inside.
    int oneChordBars = 0;
    int splitBars = 0;
    std::string misses; // "[class] bar: want | got" for every wrong bar
    std::map<std::string, int> classes; // wrong bars by what went wrong
};

// What went wrong in a bar: its cells at other beats than the chart's chords ("timing"), or,
// at the first chord that differs, a note list, silence, a chord on another root, the right
// chord without the chart's bass or with one it does not have, or the right root read as
// another chord (a seventh as its triad: "triad").
inline std::string ErrorClass(
    const std::vector<std::pair<int32_t, Reading>>& want, const std::vector<std::pair<int32_t, Reading>>& got)
{
    if (want.size() != got.size())
        return want.size() < got.size() ? "timing-split" : "timing-merged";
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i].first != got[i].first)
            return "timing-moved";
    for (size_t i = 0; i < want.size(); ++i) {
        const Reading& w = want[i].second;
        const Reading& g = got[i].second;
        if (w == g)
            continue;
        if (g.kind == Reading::Notes)
            return "notes";
        if (g.kind == Reading::Silence || w.kind != Reading::Chord)
            return "silence";
        if (g.core == w.core)
            return w.bass != w.root && g.bass == g.root ? "slash-missed"
                : w.bass == w.root && g.bass != g.root  ? "slash-extra"
                                                        : "bass-other";
        const uint16_t common = uint16_t(w.core & g.core);
        if (common == g.core)
            return "triad";
        if (common == w.core)
            return "extra-tone";
        return std::popcount(common) >= 3 ? "relative" : "wrong-chord";
    }
    return "other";
}

// The chord track's readings through [from, to): the one sounding at from, then each change,
// as (offset from from, reading), equal neighbours joined.
// Whether a cell starts or ends inside the bar goes to inside, when given.
inline std::vector<std::pair<int32_t, Reading>> CellsIn(const CRynSegmentArray* chords, int32_t from, int32_t to,
    bool beginner, std::string& text, const CRynFormulaSettings& formulas, bool* inside = nullptr)
{
    std::vector<std::pair<int32_t, Reading>> cells;
    if (inside != nullptr)
        *inside = false;
    for (int i = 0; chords != nullptr && i < chords->GetCount(); ++i) {
        const int32_t start = chords->GetStart(i);
        const int32_t end = start + chords->GetLength(i);
        if (end <= from || start >= to)
            continue;
        if (inside != nullptr && ((start > from && start < to) || (end > from && end < to)))
            *inside = true;
        const auto* cell = dynamic_cast<const CRynChordSegment*>(chords->GetAt(i));
        const Reading reading = ReadCell(cell, beginner);
        const int32_t at = std::max(start, from) - from;
        std::string label = "-";
        if (cell != nullptr && (cell->GetPattern() != 0 || cell->GetVoicing() != nullptr))
            label = cell->GetLabelPrefix() + cell->GetLabelName(formulas, 4256)
                + cell->GetLabelSuffix(formulas, 4256, 0, 0);
        text += " " + label + "@" + std::to_string(at);
        if (!cells.empty() && cells.back().second == reading)
            continue;
        cells.emplace_back(at, reading);
    }
    if (cells.empty() || cells.front().first != 0)
        cells.insert(cells.begin(), { 0, Reading() });
    return cells;
}

// Scores the extracted chord track of the import against the chart, bar by bar in the
// chart's own meter (the file's: its bars follow its time signature).
// A note the imported file's melody tracks sound, in ticks of the section.
struct SoundedNote {
    int32_t start;
    int32_t end;
    int pitch;
};

// The notes of the file's melody tracks that sound at some moment of [from, to).
inline std::vector<SoundedNote> MelodyNotesIn(const CRynSection& section, int32_t from, int32_t to)
{
    std::vector<SoundedNote> sounds;
    CRynSegmentEvent reader;
    for (int t = 0; t < section.GetTrackCount(); ++t) {
        if ((section.GetTrackId(t) >> 8) != 4)
            continue;
        const CRynSegmentArray* array = section.GetTrackArray(t);
        for (int s = 0; array != nullptr && s < array->GetCount(); ++s) {
            const CRynSegment* segment = array->GetAt(s);
            for (int e = 0; e < segment->GetCount(); ++e) {
                if (!IsMelodyNoteKind(segment->GetTypeAt(e)))
                    continue;
                reader.AttachKernel(segment->GetEvent(e));
                const int32_t start = array->GetStart(s) + segment->GetTime(e);
                const int32_t end = start + reader.GetDuration();
                if (start < to && end > from && end > start)
                    sounds.push_back({ start, end, std::clamp(reader.GetPitch(), 0, 127) });
            }
            reader.AttachKernel(nullptr);
        }
    }
    return sounds;
}

// Whether a note is heard under a chord that sounds through [from, to): a note ringing on into
// it for less than a quarter note is the tail of the chord before, unless struck at most half a
// quarter note ahead of it and sounding at least twice as long inside as before (the chord
// pushed ahead); one struck in the chord's last half quarter note and ringing on past it for
// less than a quarter note inside is the next chord pushed ahead; any other note sounding
// there is heard under it. With tails, every note sounding there is.
inline bool HeardUnder(const SoundedNote& sound, int32_t from, int32_t to, int32_t quarter, bool tails)
{
    if (tails)
        return true;
    const int32_t inside = std::min(sound.end, to) - std::max(sound.start, from);
    if (inside >= quarter)
        return true;
    const bool tail = sound.start < from && (sound.start < from - quarter / 2 || inside < 2 * (from - sound.start));
    const bool pushed = sound.start >= to - quarter / 2 && sound.end > to;
    return !tail && !pushed;
}

// The notes (bit n for note n) that the imported file's melody tracks sound under a chord
// through [from, to).
inline uint16_t SoundingNotes(const CRynSection& section, int32_t from, int32_t to, bool tails = false)
{
    uint16_t notes = 0;
    const int32_t quarter = section.GetTicksPerQuarter();
    for (const SoundedNote& sound : MelodyNotesIn(section, from, to))
        if (HeardUnder(sound, from, to, quarter, tails))
            notes = uint16_t(notes | (1u << (sound.pitch % 12)));
    return notes;
}

// The notes (bit n for note n) struck under a chord through [from, to): begun inside it or
// pushed ahead into it, as HeardUnder tells them, not rung on from the chord before.
inline uint16_t StruckNotes(const CRynSection& section, int32_t from, int32_t to)
{
    uint16_t notes = 0;
    const int32_t quarter = section.GetTicksPerQuarter();
    for (const SoundedNote& sound : MelodyNotesIn(section, from, to))
        if (sound.start >= from - quarter / 2 && HeardUnder(sound, from, to, quarter, false))
            notes = uint16_t(notes | (1u << (sound.pitch % 12)));
    return notes;
}

// The notes (bit n for note n) that sound as the lowest note of the file's melody tracks
// under a chord through [from, to), as a listener hears the bass.
inline uint16_t SoundingBass(const CRynSection& section, int32_t from, int32_t to, bool tails = false)
{
    std::vector<SoundedNote> sounds = MelodyNotesIn(section, from, to);
    const int32_t quarter = section.GetTicksPerQuarter();
    std::erase_if(sounds, [&](const SoundedNote& sound) { return !HeardUnder(sound, from, to, quarter, tails); });
    // The bass is heard where a sonority is struck: the lowest note sounding at the chord's
    // start or where a note begins, for as long as it stays lowest. One lowest only in the gaps
    // after the others stop (between a comping pattern's strokes, a pad's note left alone at
    // the end of a bar), or for less than a sixteenth note before a lower note comes in or it
    // ends, is not heard as the bass.
    std::vector<int32_t> moments { from };
    for (const SoundedNote& sound : sounds)
        if (sound.start > from && sound.start < to)
            moments.push_back(sound.start);
    uint16_t notes = 0;
    for (const int32_t tick : moments) {
        const SoundedNote* lowest = nullptr;
        for (const SoundedNote& sound : sounds)
            if (sound.start <= tick && sound.end > tick && (lowest == nullptr || sound.pitch < lowest->pitch))
                lowest = &sound;
        if (lowest == nullptr)
            continue;
        int32_t until = std::min(lowest->end, to);
        for (const SoundedNote& sound : sounds)
            if (sound.pitch < lowest->pitch && sound.start > tick)
                until = std::min(until, sound.start);
        if (until - tick >= quarter / 4)
            notes = uint16_t(notes | (1u << (lowest->pitch % 12)));
    }
    return notes;
}

inline BarScore ScoreBars(const chord_chart::Import& import, const Chart& chart, const CRynFormulaSettings& formulas)
{
    BarScore score;
    const bool beginner = formulas.GetLevel() <= 1;
    const CRynSection& section = *import.extracted;
    const int chordTrack = section.FindTrack(0x01FF);
    const CRynSegmentArray* chords = chordTrack != KEP_NONE ? section.GetTrackArray(chordTrack) : nullptr;
    const int32_t barTicks = section.GetTicksPerQuarter() * 4 * chart.numerator / chart.denominator;
    const int32_t beatTicks = barTicks / chart.numerator;
    // The chart's chords over the piece, each as written and as the file sounds it.
    struct Event {
        int32_t start;
        int32_t end;
        Reading reading;
        Reading heard;
        bool slashUnheard = false; // the file never sounds its slash bass as the lowest note
        Reading heardWithTails; // the same, counting tails and pushes as sounding under it
        bool slashUnheardWithTails = false;
        // Neither its root nor its third sounds under it: nobody hearing the file can tell it
        // from the chord before going on.
        bool unheard = false;
        bool unheardWithTails = false;
        // The notes of the chord, its bass among them, that sound under it, where its root does
        // not: what a musician hearing the file names (0 where the root sounds).
        uint16_t rootless = 0;
        uint16_t rootlessWithTails = 0;
        const Event* before = nullptr;
        // The notes that tell it from the chord before: those it has and that lacks; its bass
        // where only the bass changes; all of its notes where it only leaves notes out.
        uint16_t telling = 0;
    };
    std::vector<Event> events;
    const int32_t pieceEnd = int32_t(chart.bars.size()) * barTicks;
    for (size_t bar = 0; bar < chart.bars.size(); ++bar) {
        for (const auto& [beat, symbol] : chart.bars[bar]) {
            Reading reading;
            if (symbol != "-" && !ParseChord(symbol, beginner, reading))
                reading.kind = Reading::Notes; // unknown to the scorer: never right
            if (!events.empty() && events.back().reading == reading)
                continue;
            const int32_t start = int32_t(bar) * barTicks + beat * beatTicks;
            if (events.empty() && start > 0)
                events.push_back({ 0, start, Reading(), Reading(), false, Reading(), false });
            if (!events.empty())
                events.back().end = start;
            events.push_back({ start, pieceEnd, reading, reading, false, reading, false });
        }
    }
    for (size_t e = 1; e < events.size(); ++e)
        if (events[e - 1].reading.kind == Reading::Chord)
            events[e].before = &events[e - 1];
    for (Event& event : events) {
        const Reading& chord = event.reading;
        const uint16_t before = event.before != nullptr ? event.before->reading.Sound() : 0;
        event.telling = uint16_t(chord.Sound() & ~before);
        if (event.telling == 0)
            event.telling = event.before != nullptr && event.before->reading.bass != chord.bass
                ? uint16_t(1u << chord.bass)
                : chord.Sound();
    }
    for (Event& event : events) {
        if (event.reading.kind != Reading::Chord)
            continue;
        for (const bool tails : { false, true }) {
            Reading& heard = tails ? event.heardWithTails : event.heard;
            const uint16_t sounding = SoundingNotes(*import.section, event.start, event.end, tails);
            if ((sounding & event.reading.seventh) == 0)
                heard.core = uint16_t(heard.core & ~heard.seventh);
            (tails ? event.unheardWithTails : event.unheard) = (sounding & event.reading.defining) == 0;
            (tails ? event.rootlessWithTails : event.rootless)
                = (sounding & (1u << event.reading.root)) == 0 ? uint16_t(event.reading.Sound() & sounding) : 0;
            (tails ? event.slashUnheardWithTails : event.slashUnheard)
                = (SoundingBass(*import.section, event.start, event.end, tails) & (1u << event.reading.bass)) == 0;
        }
    }
    // A cell's reading is the chart chord's when it is the chord as written or as heard (its
    // triad where its seventh never sounds), over the chart's bass or, where that bass never
    // sounds as the lowest note, over its root; where neither the chord's root nor its third
    // sounds under it, the chord before going on is right as well.
    const auto acceptsAsWritten = [](const Event& event, const Reading& got, bool slashRule, bool tails) {
        if (got.kind != Reading::Chord || event.reading.kind != Reading::Chord)
            return got == event.reading;
        const Reading& heard = tails ? event.heardWithTails : event.heard;
        if (got.bass == event.reading.bass)
            return got.Sound() == event.reading.Sound() || got.Sound() == heard.Sound();
        const bool unheard = tails ? event.slashUnheardWithTails : event.slashUnheard;
        return slashRule && unheard && got.bass == got.root
            && (got.core == event.reading.core || got.core == heard.core);
    };
    const auto accepts = [&](const Event& event, const Reading& got, bool slashRule, bool tails, bool unheardRule,
                             bool rootlessRule = true) {
        if (acceptsAsWritten(event, got, slashRule, tails))
            return true;
        const uint16_t rootless = tails ? event.rootlessWithTails : event.rootless;
        if (rootlessRule && rootless != 0 && got.kind == Reading::Chord && got.bass == event.reading.bass
            && got.Sound() == rootless)
            return true;
        const bool unheard = tails ? event.unheardWithTails : event.unheard;
        return unheardRule && unheard && event.before != nullptr
            && acceptsAsWritten(*event.before, got, slashRule, tails);
    };
    for (size_t bar = 0; bar < chart.bars.size(); ++bar) {
        const int32_t from = int32_t(bar) * barTicks;
        std::string wantText;
        for (const auto& [beat, symbol] : chart.bars[bar])
            wantText += " " + symbol + "@" + std::to_string(beat * beatTicks);
        if (wantText.empty())
            wantText = " (held)";
        // The chart's chords in the bar, and the same where the file never sounds a chord's
        // seventh under it: a musician hearing the file writes the triad then, and either is right.
        std::vector<std::pair<int32_t, Reading>> want;
        std::vector<std::pair<int32_t, const Event*>> inBar;
        // A chord held over the bar line is written again in the bar where its bass changes: its
        // slash bass counts as unheard where it does not sound as the lowest note in this bar.
        std::vector<Event> clipped;
        clipped.reserve(events.size());
        for (const Event& event : events) {
            if (event.end <= from || event.start >= from + barTicks)
                continue;
            const int32_t at = std::max(event.start, from) - from;
            if (want.empty() || !(want.back().second == event.reading)) {
                want.emplace_back(at, event.reading);
                clipped.push_back(event);
                if (event.reading.kind == Reading::Chord && (event.start < from || event.end > from + barTicks)) {
                    const int32_t first = std::max(event.start, from);
                    const int32_t last = std::min(event.end, from + barTicks);
                    for (const bool tails : { false, true })
                        (tails ? clipped.back().slashUnheardWithTails : clipped.back().slashUnheard)
                            = (SoundingBass(*import.section, first, last, tails) & (1u << event.reading.bass)) == 0;
                }
                inBar.emplace_back(at, &clipped.back());
            }
        }
        const Event silence { from, from + barTicks, Reading(), Reading(), false, Reading(), false };
        if (want.empty()) {
            want.emplace_back(0, Reading());
            inBar.emplace_back(0, &silence);
        }
        ++score.total;
        bool audible = true;
        for (size_t w = 0; w < want.size(); ++w) {
            const int32_t to = w + 1 < want.size() ? from + want[w + 1].first : from + barTicks;
            const Reading& reading = want[w].second;
            if (reading.kind == Reading::Chord
                && (SoundingNotes(*import.section, from + want[w].first, to) & reading.core) != reading.core)
                audible = false;
        }
        score.audible += audible ? 1 : 0;
        // A chord changing in this bar that no listener can hear: nothing that tells it from the
        // chord before is struck before the bar ends or the chord does (a groove that strikes
        // once a bar never sounds a chord of its second half). Where the scorer takes the chord
        // before going on as right, a listener writing that is right, and the bar is not counted.
        bool unheard = false;
        for (const auto& [at, event] : inBar) {
            if (event->reading.kind != Reading::Chord || event->start < from || event->unheard)
                continue;
            const int32_t end = std::min(event->end, from + barTicks);
            if ((StruckNotes(*import.section, event->start, end) & event->telling) == 0)
                unheard = true;
        }
        score.unheard += unheard ? 1 : 0;
        std::string gotText;
        bool inside = false;
        const auto got = CellsIn(chords, from, from + barTicks, beginner, gotText, formulas, &inside);
        if (want.size() == 1 && want.front().second.kind == Reading::Chord) {
            ++score.oneChordBars;
            score.splitBars += inside ? 1 : 0;
        }
        // Each chart chord is met by a cell starting with it that reads it, or by the cell
        // before going on where that reads it too (C7 then C, its seventh never sounding).
        const auto matches = [&](bool slashRule, bool tails, bool unheardRule, bool rootlessRule = true) {
            size_t cell = 0;
            for (const auto& [at, event] : inBar) {
                if (cell < got.size() && got[cell].first == at
                    && accepts(*event, got[cell].second, slashRule, tails, unheardRule, rootlessRule))
                    ++cell;
                else if (!(cell > 0 && (cell == got.size() || got[cell].first > at)
                             && accepts(*event, got[cell - 1].second, slashRule, tails, unheardRule, rootlessRule)))
                    return false;
            }
            return cell == got.size();
        };
        const bool right = matches(true, false, true);
        score.unheardSlash += right && !matches(false, false, true) ? 1 : 0;
        score.rightWithTails += matches(true, true, true) ? 1 : 0;
        score.rightUnheardKept += matches(true, false, false) ? 1 : 0;
        score.rightRootKept += matches(true, false, true, false) ? 1 : 0;
        score.audibleRight += audible && right ? 1 : 0;
        if (right) {
            ++score.right;
        } else {
            const std::string kind = ErrorClass(want, got);
            ++score.classes[kind];
            score.misses += "[" + kind + "] " + std::string(unheard ? "(unheard) " : "")
                + std::string(audible ? "" : "(not heard whole) ")
                + std::to_string(bar + 1) + ":" + wantText + " |" + gotText + "\n";
        }
    }
    return score;
}

// Imports the chart's file as the Import Midi wizard does with its own choices (or with
// the bass as guide, or every track) and scores the extracted chords.
inline BarScore RunChart(const std::string& folder, const std::string& name, chord_chart::Input input,
    const CRynFormulaSettings& formulas, Chart* chartOut = nullptr, std::string* cells = nullptr)
{
    Chart chart;
    BarScore score;
    if (!ReadChart(folder + "/" + name + ".chart", chart))
        return score;
    chord_chart::Import import;
    std::string error;
    if (!chord_chart::ImportFile(folder + "/" + name + ".mid", import, error, input == chord_chart::Input::Wizard)) {
        score.total = int(chart.bars.size());
        score.misses = "import failed: " + error + "\n";
        return score;
    }
    chord_chart::Extract(import, input, formulas);
    score = ScoreBars(import, chart, formulas);
    if (chartOut != nullptr)
        *chartOut = chart;
    if (cells != nullptr)
        *cells = chord_chart::ChordCells(import, formulas);
    return score;
}

// The share of bars right over every chart of a folder (tools/chordgen's two sets, "tune" and
// "held", told apart by name), per set, in all and per meter and groove family, for each of
// four ways in: the Import Midi wizard's own choices at a new installation's Intermediate and
// Beginner levels, the bass as guide and every track at Intermediate. With misses, every
// wrong bar goes to the error output. The table's text; held gets the held-out share of the
// wizard at Intermediate.
// Only the charts whose names begin with only, and the first runs ways in, where given.
inline std::string CorpusTable(const std::string& folder, bool misses, double* held = nullptr, int* charts = nullptr,
    const std::string& only = "", size_t runCount = 4)
{
    struct Tally {
        int right = 0;
        int total = 0;
        int unheard = -1; // the bars no listener can read right, where counted
        std::string Text() const
        {
            const auto share = [this](int bars) { return total != 0 ? 100.0 * bars / total : 0.0; };
            char text[48];
            if (unheard >= 0)
                std::snprintf(text, sizeof text, "%5.1f%% %4d u%4.1f%%", share(right), total, share(unheard));
            else
                std::snprintf(text, sizeof text, "%5.1f%% %4d       ", share(right), total);
            return text;
        }
    };
    struct Run {
        const char* name;
        chord_chart::Input input;
        uint16_t level;
    };
    static const Run runs[] = {
        { "wizard-intermediate", chord_chart::Input::Wizard, 2 },
        { "wizard-beginner", chord_chart::Input::Wizard, 1 },
        { "bass-guide", chord_chart::Input::BassGuide, 2 },
        { "all-tracks", chord_chart::Input::AllTracks, 2 },
    };
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".chart" && entry.path().stem().string().rfind(only, 0) == 0)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    if (charts != nullptr)
        *charts = int(names.size());
    std::map<std::string, std::map<std::string, std::map<std::string, Tally>>> table;
    std::set<std::string> rows;
    runCount = std::min(runCount, std::size(runs));
    for (const Run& run : std::span(runs, runCount)) {
        CRynFormulaSettings formulas;
        formulas.Init(1, run.level);
        for (const std::string& name : names) {
            const std::string set = name.substr(0, 4);
            Chart chart;
            const BarScore score = RunChart(folder, name, run.input, formulas, &chart);
            for (const std::string& row : { std::string("all"), "meter " + chart.meter, "family " + chart.family }) {
                Tally& tally = table[run.name][set][row];
                tally.right += score.right;
                tally.total += score.total;
                tally.unheard = std::max(tally.unheard, 0) + score.unheard;
                rows.insert(row);
            }
            // The same without reading an unheard slash bass as root position, and the bars
            // of one chord whose cells change inside them (their share of such bars).
            Tally& strict = table[run.name][set]["all, slash kept"];
            strict.right += score.right - score.unheardSlash;
            strict.total += score.total;
            rows.insert("all, slash kept");
            // The same with a chord's tails and the next chord's pushes heard under it.
            Tally& tails = table[run.name][set]["all, tails heard"];
            tails.right += score.rightWithTails;
            tails.total += score.total;
            rows.insert("all, tails heard");
            // The same where a chord whose root and third never sound must be read as written.
            Tally& kept = table[run.name][set]["all, unheard kept"];
            kept.right += score.rightUnheardKept;
            kept.total += score.total;
            rows.insert("all, unheard kept");
            Tally& root = table[run.name][set]["all, root kept"];
            root.right += score.rightRootKept;
            root.total += score.total;
            rows.insert("all, root kept");
            Tally& split = table[run.name][set]["split in bar"];
            split.right += score.splitBars;
            split.total += score.oneChordBars;
            rows.insert("split in bar");
            // The bars whose chords the file sounds whole: what a musician can hear.
            Tally& heard = table[run.name][set]["heard whole"];
            heard.right += score.audibleRight;
            heard.total += score.audible;
            rows.insert("heard whole");
            for (const auto& [kind, bars] : score.classes) {
                Tally& wrong = table[run.name][set]["wrong " + kind];
                wrong.right += bars;
                rows.insert("wrong " + kind);
            }
            if (misses)
                std::fprintf(stderr, "%s %s %s %s %s %d/%d unheard-slash %d split %d/%d unheard %d heard-whole %d/%d\n%s",
                    run.name, name.c_str(), chart.meter.c_str(), chart.groove.c_str(), chart.family.c_str(),
                    score.right, score.total, score.unheardSlash, score.splitBars, score.oneChordBars, score.unheard,
                    score.audibleRight, score.audible, score.misses.c_str());
        }
    }
    // Wrong bars of each kind as a share of all the set's bars.
    for (auto& [run, sets] : table)
        for (auto& [set, tallies] : sets)
            for (auto& [row, tally] : tallies)
                if (row.rfind("wrong ", 0) == 0)
                    tally.total = tallies["all"].total;
    std::string text = "Bars right, bars, unheard (u: a chord no listener can hear): tuning set | held-out set\n";
    char cell[160];
    std::snprintf(cell, sizeof cell, "%-16s", "");
    text += cell;
    for (const Run& run : std::span(runs, runCount)) {
        std::snprintf(cell, sizeof cell, "| %-39s", run.name);
        text += cell;
    }
    text += "\n";
    for (const std::string& row : rows) {
        std::snprintf(cell, sizeof cell, "%-16s", row.c_str());
        text += cell;
        for (const Run& run : std::span(runs, runCount)) {
            std::snprintf(cell, sizeof cell, "| %s %s ", table[run.name]["tune"][row].Text().c_str(),
                table[run.name]["held"][row].Text().c_str());
            text += cell;
        }
        text += "\n";
    }
    if (held != nullptr) {
        const Tally& tally = table["wizard-intermediate"]["held"]["all"];
        *held = tally.total != 0 ? 100.0 * tally.right / tally.total : 0;
    }
    return text;
}

} // namespace generated_chart
