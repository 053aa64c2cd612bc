#pragma once
// Chord charts with known chords and the MIDI files a peer accompaniment generator made
// of them (tests/data/chords, rendered by tools/chordcharts/render.sh): the chart's chord
// slots, the import of the file into a section, the extraction of its chords with the bass
// as guide or from all tracks, and the share of slots whose root and chord family come out
// right. The accuracy test and the accuracy benchmark share it.
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/events/RynSongParts.h"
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
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace chord_chart {

inline const char* const kCharts[] = {"pop",   "ballad",    "jazz",  "waltz",   "minorblues", "minorblues24",
                                     "ballad76", "bluesslow", "bluesfast", "bossa", "twostep", "ballad128"};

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
            slots.push_back(slot);
        }
        for (size_t s = firstSlot; s < slots.size(); ++s)
            slots[s].tokenCount = int(tokens.size());
    }
    return slots;
}

// A MIDI file imported as the Import Midi wizard does it: one source per chunk and channel,
// every source chosen, into a section.
struct Import {
    CRynSectionRefex refex;
    CRynUndoManager undo;
    std::vector<std::unique_ptr<MidiImportSource>> sources;
    std::unique_ptr<CRynSection> section;
    std::unique_ptr<CRynSection> extracted;
    std::vector<double> averagePitch;  // per section track; 128 for none
    std::vector<int> noteCount;
};

inline bool ImportFile(const std::string& path, Import& import, std::string& error)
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
    std::vector<const MidiImportSource*> list;
    for (const auto& source : import.sources)
        list.push_back(source.get());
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
    for (const auto& source : import.sources) {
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

// Extraction from every melody track; with the bass as guide the bass line that plays the
// most notes (a track below C3 on average) guides the bass and is no input, as a user would
// choose it.
inline int Extract(Import& import, bool bassGuide, const CRynFormulaSettings& formulas)
{
    CRynSection& source = *import.section;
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
    return importer.ExtractChords(*import.extracted, options, formulas);
}

struct Score {
    int right = 0;
    int total = 0;
    std::string misses;  // "bar.token want got" for every wrong slot
    std::string slots;   // the same for every slot, with "ok" or "MISS"
    int Percent() const { return total != 0 ? right * 100 / total : 0; }
};

// A slot is right when the chord sounding over most of its time has the chart's root and
// family.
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
        int32_t bestOverlap = 0;
        for (int i = 0; chords != nullptr && i < chords->GetCount(); ++i) {
            const int32_t overlap = std::min(to, chords->GetStart(i) + chords->GetLength(i))
                                    - std::max(from, chords->GetStart(i));
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = chords->GetAt(i)->GetPattern();
            }
        }
        const bool right = best != 0 && int(RynGetPatternRoot(best)) - 1 == slot.root
                           && FamilyOfPattern(best) == slot.family;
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

inline std::string DataPath(const std::string& folder, const std::string& name)
{
    return folder + "/chords/" + name;
}

// The chart's score in one of the two ways; total 0 when the file does not import.
inline Score RunChart(const std::string& dataFolder, const std::string& chart, bool bassGuide,
                      const CRynFormulaSettings& formulas, std::string* error = nullptr)
{
    Import import;
    std::string text;
    if (!ImportFile(DataPath(dataFolder, chart + ".mid"), import, text)) {
        if (error != nullptr)
            *error = text;
        return {};
    }
    Extract(import, bassGuide, formulas);
    return ScoreSlots(import, ReadChart(DataPath(dataFolder, chart + ".mma")), formulas);
}

} // namespace chord_chart
