#pragma once
// Chord charts with known chords and the MIDI files a peer accompaniment generator made
// of them (tests/data/chords, rendered by tools/chordcharts/render.sh): the chart's chord
// slots, the import of the file into a section, the extraction of its chords with the bass
// as guide, from all tracks or as the Import Midi wizard sets it up, and the share of slots
// whose root and chord family come out right. The accuracy test and the accuracy benchmark
// share it.
#include "app/product/SongSettings.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/exchange/ImportAutoselect.h"
#include "music/exchange/MidiSourceTracks.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynMidiFile.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/DiskFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace chord_chart {

inline const char* const kCharts[] = {
    "pop",       "ballad",       "jazz",         "waltz",    "minorblues",  "minorblues24", "ballad76",
    "bluesslow", "bluesfast",    "bossa",        "twostep",  "ballad128",   "sevens44",     "sevens44arp",
    "sevens44walk", "sevens34",  "sevens34arp",  "sevens34walk", "sevens128", "sevens128arp"};

// What feeds the extraction: every melody with the bass line as guide, every melody, or what
// the Import Midi wizard chooses by itself for a new song (its sources, destinations and
// options).
enum class Input { BassGuide, AllTracks, Wizard };

inline const char* InputName(Input input)
{
    static const char* const names[] = {"bass-guide", "all-tracks", "wizard"};
    return names[int(input)];
}

enum class Family { Major, Minor, Dominant, Diminished, Augmented, Suspended, None };

inline const char* FamilyName(Family family)
{
    static const char* const names[] = {"major", "minor", "dominant", "diminished", "augmented", "suspended", "none"};
    return names[int(family)];
}

// One chord of the chart: tokens [first, first + count) of a bar of tokenCount tokens.
struct Slot {
    int bar = 0;
    int first = 0;
    int count = 1;
    int tokenCount = 1;
    int root = 0;  // pitch class, C = 0
    Family family = Family::Major;
    int bass = -1;  // pitch class of the note after "/", -1 for none
    std::string symbol;
};

// The family of a chart symbol's quality (the text after the root, before any "/bass").
inline Family FamilyOfQuality(const std::string& quality)
{
    if (quality.find("dim") != std::string::npos || quality.find("m7b5") != std::string::npos)
        return Family::Diminished;
    if (quality.find("aug") != std::string::npos || quality.find('+') != std::string::npos)
        return Family::Augmented;
    if (quality.find("sus") != std::string::npos)
        return Family::Suspended;
    if (quality.rfind("maj", 0) == 0 || quality.rfind("M", 0) == 0)
        return Family::Major;
    if (quality.rfind("m", 0) == 0)
        return Family::Minor;
    if (quality.find_first_of("79") != std::string::npos || quality.find("13") != std::string::npos
        || quality.find("11") != std::string::npos)
        return Family::Dominant;
    return Family::Major;
}

inline bool ParseSymbol(const std::string& symbol, int& root, Family& family)
{
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    if (symbol.empty() || symbol[0] < 'A' || symbol[0] > 'G')
        return false;
    root = letters[symbol[0] - 'A'];
    size_t at = 1;
    if (at < symbol.size() && (symbol[at] == '#' || symbol[at] == 'b')) {
        root = (root + (symbol[at] == '#' ? 1 : 11)) % 12;
        ++at;
    }
    family = FamilyOfQuality(symbol.substr(at, symbol.find('/') == std::string::npos ? std::string::npos
                                                                                     : symbol.find('/') - at));
    return true;
}

// The family of a recognized chord, from the intervals above its root.
inline Family FamilyOfPattern(uint32_t pattern)
{
    if (pattern == 0)
        return Family::None;
    const uint32_t mask = RynGetPatternMask(pattern);
    const auto has = [mask](int semitones) { return (mask & (0x80000000u >> semitones)) != 0; };
    if (has(4)) {
        if (has(10))
            return Family::Dominant;
        if (has(8) && !has(7))
            return Family::Augmented;
        return Family::Major;
    }
    if (has(3))
        return has(6) && !has(7) ? Family::Diminished : Family::Minor;
    return Family::Suspended;
}

// What the first playing level, which offers only major and minor chords, can write for a
// family: a dominant, major seventh, sixth, suspended or augmented chord is major, a minor,
// half-diminished or diminished one minor.
inline Family BeginnerFamily(Family family)
{
    return family == Family::Minor || family == Family::Diminished ? Family::Minor : Family::Major;
}

// The chart's bar lines: "N chord chord ...", "/" repeating the chord before it; other
// lines (comments, tempo, groove) are left out.
inline std::vector<Slot> ReadChart(const std::string& path)
{
    std::vector<Slot> slots;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string number;
        if (!(words >> number) || !std::isdigit(static_cast<unsigned char>(number[0])))
            continue;
        std::vector<std::string> tokens;
        for (std::string token; words >> token;)
            tokens.push_back(token);
        const size_t firstSlot = slots.size();
        for (size_t t = 0; t < tokens.size(); ++t) {
            if (tokens[t] == "/" && slots.size() > firstSlot) {
                ++slots.back().count;
                continue;
            }
            Slot slot;
            slot.bar = std::stoi(number) - 1;
            slot.first = int(t);
            slot.symbol = tokens[t];
            if (!ParseSymbol(slot.symbol, slot.root, slot.family))
                continue;
            Family ignored;
            const size_t slash = slot.symbol.find('/');
            if (slash != std::string::npos && !ParseSymbol(slot.symbol.substr(slash + 1), slot.bass, ignored))
                slot.bass = -1;
            slots.push_back(slot);
        }
        for (size_t s = firstSlot; s < slots.size(); ++s)
            slots[s].tokenCount = int(tokens.size());
    }
    return slots;
}

// A MIDI file imported as the Import Midi wizard does it: one source per chunk and channel,
// every source chosen or the wizard's own choice for the new song's tracks, into a section.
struct Import {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    std::vector<std::unique_ptr<MidiImportSource>> sources;
    std::unique_ptr<CRynSection> section;
    std::unique_ptr<CRynSection> extracted;
    std::vector<double> averagePitch;  // per section track; 128 for none
    std::vector<int> noteCount;
};

// The new song's tracks as the product lays them out, each with its key and a Melody track's
// middle pitch, as the wizard offers them as destinations.
inline std::vector<RynImportDestination> SongDestinations(int* sourceQuota = nullptr)
{
    const CSongSettings settings;
    CRynSongParts layout;
    for (int i = 0; i < settings.GetLayoutCount(); ++i) {
        RynPartRecord record;
        settings.GetLayoutEntry(i, &record);
        layout.Add(record);
    }
    int linkCount = 0;
    const RynLinkEntry* links = settings.GetLinkTable(linkCount);
    layout.ApplyLinks(links, linkCount, 0);
    std::vector<RynImportDestination> destinations;
    int quota = 0;
    for (int i = 0; i < layout.GetCount(); ++i) {
        const RynPartRecord& part = *layout.GetAt(i);
        const int32_t kind = RynTrackKind(part.trackId);
        quota += kind == 2 || kind == 4 ? 1 : 0;
        if (kind != 2 && (kind < 4 || kind > 6))
            continue;
        RynImportDestination destination;
        destination.key = part.trackId;
        if (kind == 2 && part.firstLink != 0)
            destination.key |= uint32_t(part.firstLink) << 16;
        if (kind == 4 && part.rangeSetting.GetType() == RYN_SEG_NOTE_RANGE)
            destination.middlePitch = uint8_t((part.rangeSetting.GetByte(0) + part.rangeSetting.GetByte(1)) / 2);
        destinations.push_back(destination);
    }
    if (sourceQuota != nullptr)
        *sourceQuota = quota;
    return destinations;
}

inline bool ImportFile(const std::string& path, Import& import, std::string& error, bool wizardSources = false)
{
    CDiskFile file;
    CRynMidiFile midi;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        error = "cannot open " + path;
        return false;
    }
    if (!midi.Read(file, error))
        return false;
    std::vector<CKepMidiTrack> chunks(size_t(std::max(1, midi.CountTrackChunks())));
    const int32_t end = midi.ReadTracks(int(chunks.size()), chunks.data(), 4256, false, nullptr, nullptr);
    BuildMidiSourceTracks(chunks, midi.GetFormat(), MidiSourceLabels(), import.sources);
    std::vector<bool> chosen(import.sources.size(), true);
    if (wizardSources) {
        int quota = 0;
        SongDestinations(&quota);
        chosen = AutoselectMidiSources(import.sources, quota);
    }
    std::vector<const MidiImportSource*> list;
    for (size_t i = 0; i < import.sources.size(); ++i)
        if (chosen[i])
            list.push_back(import.sources[i].get());
    CRynMidiImporter importer;
    importer.SetSources(list, midi.GetDivision(), end);
    MidiImportOptions options;
    std::string text;
    std::string copyright;
    import.section = std::make_unique<CRynSection>(&import.refex, &import.undo);
    if (importer.ImportIntoSection(*import.section, text, copyright, options, error) < 0)
        return false;
    // The sources with a channel became the section's tracks, in order.
    import.averagePitch.clear();
    import.noteCount.clear();
    for (const auto* source : list) {
        if (source->channel > 15)
            continue;
        double sum = 0;
        int count = 0;
        for (int i = 0; i < source->events.GetCount(); ++i) {
            const CKepEventKernel* event = source->events.GetEvent(i);
            if (event->GetType() == KEP_MIDI_NOTE_ON && event->GetByte(2) != 0) {
                sum += event->GetByte(1);
                ++count;
            }
        }
        import.averagePitch.push_back(count != 0 ? sum / count : 128);
        import.noteCount.push_back(count);
    }
    return true;
}

// The extraction into the import's result; with KES_CHORD_SLOTS=3 its report goes to the
// output, to see how each slice was read.
inline int RunExtraction(CRynSectionImporter& importer, Import& import, ChordExtractOptions& options,
                         const CRynFormulaSettings& formulas)
{
    const char* slots = std::getenv("KES_CHORD_SLOTS");
    const bool report = slots != nullptr && slots[0] == '3';
    importer.SetLogging(report, 4256, false);
    const int dropped = importer.ExtractChords(*import.extracted, options, formulas);
    if (report && importer.GetLog() != nullptr)
        std::fputs(importer.GetLog()->c_str(), stdout);
    return dropped;
}

// Extraction from every melody track; with the bass as guide the bass line that plays the
// most notes (a track below C3 on average) guides the bass and is no input, as a user would
// choose it. As the wizard sets it up: its destinations for the new song's tracks, the
// tracks sent to the Rhythm track as input, and its default options.
inline int Extract(Import& import, Input input, const CRynFormulaSettings& formulas)
{
    CRynSection& source = *import.section;
    if (input == Input::Wizard) {
        const std::vector<uint32_t> values = RynAutoselectDestinations(source, SongDestinations());
        CRynImportRequest request;
        request.section = &source;
        for (int t = 0; t < source.GetTrackCount() && size_t(t) < values.size(); ++t) {
            if (values[size_t(t)] == 0)
                continue;
            request.items.push_back(source.GetTrackId(t));
            request.destinations.push_back(values[size_t(t)]);
        }
        CRynSectionImporter importer;
        importer.Setup(&request, nullptr);
        ChordExtractOptions options;
        InitChordExtractOptions(options, request);
        import.extracted = std::make_unique<CRynSection>(&import.refex, &import.undo);
        return RunExtraction(importer, import, options, formulas);
    }
    const bool bassGuide = input == Input::BassGuide;
    int guide = -1;
    for (int t = 0; t < source.GetTrackCount() && t < int(import.averagePitch.size()); ++t) {
        if ((source.GetTrackId(t) >> 8) == 4 && import.averagePitch[size_t(t)] < 48
            && (guide < 0 || import.noteCount[size_t(t)] > import.noteCount[size_t(guide)]))
            guide = t;
    }
    CRynImportRequest request;
    request.section = &source;
    for (int t = 0; t < source.GetTrackCount(); ++t) {
        if ((source.GetTrackId(t) >> 8) != 4)
            continue;
        request.items.push_back(source.GetTrackId(t));
        request.destinations.push_back(bassGuide && t == guide ? 0x0400u : 0x0200u | 0x0100u << 16);
    }
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    ChordExtractOptions options;
    InitChordExtractOptions(options, request);
    import.extracted = std::make_unique<CRynSection>(&import.refex, &import.undo);
    return RunExtraction(importer, import, options, formulas);
}

struct Score {
    int right = 0;
    int total = 0;
    int slashRight = 0;  // chart chords over another bass ("C/E") read with that bass
    int slashTotal = 0;
    std::string misses;  // "bar.token want got" for every wrong slot
    std::string slots;   // the same for every slot, with "ok" or "MISS"
    std::string cells;   // the extracted chord track (ChordCells)
    int Percent() const { return total != 0 ? right * 100 / total : 0; }
};

// A slot is right when the chord sounding over most of its time has the chart's root and
// family (at the first level, the family reduced to major or minor).
inline Score ScoreSlots(const Import& import, const std::vector<Slot>& slots, const CRynFormulaSettings& formulas)
{
    Score score;
    const CRynSection& section = *import.extracted;
    const int chordTrack = section.FindTrack(0x01FF);
    const CRynSegmentArray* chords = chordTrack != KEP_NONE ? section.GetTrackArray(chordTrack) : nullptr;
    const CRynSegmentArray& bars = section.GetBarArray();
    for (const Slot& slot : slots) {
        if (slot.bar >= bars.GetCount())
            continue;
        ++score.total;
        const int32_t barStart = bars.GetStart(slot.bar);
        const int32_t barLength = bars.GetLength(slot.bar);
        const int32_t from = barStart + barLength * slot.first / slot.tokenCount;
        const int32_t to = barStart + barLength * (slot.first + slot.count) / slot.tokenCount;
        uint32_t best = 0;
        int bestBass = 128;
        int32_t bestOverlap = 0;
        for (int i = 0; chords != nullptr && i < chords->GetCount(); ++i) {
            const int32_t overlap = std::min(to, chords->GetStart(i) + chords->GetLength(i))
                                    - std::max(from, chords->GetStart(i));
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = chords->GetAt(i)->GetPattern();
                const auto* cell = dynamic_cast<const CRynChordSegment*>(chords->GetAt(i));
                bestBass = cell != nullptr ? cell->GetBass() : 128;
            }
        }
        if (slot.bass >= 0) {
            ++score.slashTotal;
            score.slashRight += bestBass < 128 && bestBass % 12 == slot.bass ? 1 : 0;
        }
        // At the first level a chord is right with the family that level can name.
        const bool beginner = formulas.GetLevel() <= 1;
        const Family got = beginner ? BeginnerFamily(FamilyOfPattern(best)) : FamilyOfPattern(best);
        const bool right = best != 0 && int(RynGetPatternRoot(best)) - 1 == slot.root
                           && got == (beginner ? BeginnerFamily(slot.family) : slot.family);
        const std::string line = std::to_string(slot.bar + 1) + "." + std::to_string(slot.first + 1) + " "
                                 + slot.symbol + " got "
                                 + (best != 0 ? formulas.FormatChordSymbol(best, 4256, true) : std::string("-"));
        score.slots += line + (right ? "  ok\n" : "  MISS\n");
        if (right)
            ++score.right;
        else
            score.misses += line + "\n";
    }
    return score;
}

// The extracted chord track, one cell a line: "bar.beat+ticks label length", the label as the
// grid shows it (prefix, name and suffix; "-" for a cell without chord or voicing).
inline std::string ChordCells(const Import& import, const CRynFormulaSettings& formulas)
{
    std::string text;
    const CRynSection& section = *import.extracted;
    const int chordTrack = section.FindTrack(0x01FF);
    const CRynSegmentArray* chords = chordTrack != KEP_NONE ? section.GetTrackArray(chordTrack) : nullptr;
    const CRynSegmentArray& bars = section.GetBarArray();
    for (int i = 0; chords != nullptr && i < chords->GetCount(); ++i) {
        const auto* cell = dynamic_cast<const CRynChordSegment*>(chords->GetAt(i));
        const int32_t start = chords->GetStart(i);
        int bar = 0;
        while (bar + 1 < bars.GetCount() && bars.GetStart(bar + 1) <= start)
            ++bar;
        std::string label = "-";
        if (cell != nullptr && (cell->GetPattern() != 0 || cell->GetVoicing() != nullptr))
            label = cell->GetLabelPrefix() + cell->GetLabelName(formulas, 4256)
                    + cell->GetLabelSuffix(formulas, 4256, 0, 0);
        text += std::to_string(bar + 1) + "+" + std::to_string(start - bars.GetStart(bar)) + " " + label + " "
                + std::to_string(chords->GetLength(i)) + "\n";
    }
    return text;
}

inline std::string DataPath(const std::string& folder, const std::string& name)
{
    return folder + "/chords/" + name;
}

// The chart's score in one of the three ways; total 0 when the file does not import.
inline Score RunChart(const std::string& dataFolder, const std::string& chart, Input input,
                      const CRynFormulaSettings& formulas, std::string* error = nullptr)
{
    Import import;
    std::string text;
    if (!ImportFile(DataPath(dataFolder, chart + ".mid"), import, text, input == Input::Wizard)) {
        if (error != nullptr)
            *error = text;
        return {};
    }
    Extract(import, input, formulas);
    Score score = ScoreSlots(import, ReadChart(DataPath(dataFolder, chart + ".mma")), formulas);
    score.cells = ChordCells(import, formulas);
    return score;
}

} // namespace chord_chart
