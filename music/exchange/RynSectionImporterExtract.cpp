#include "music/exchange/RynSectionImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/BarLabel.h"
#include "music/basics/NoteNames.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/exchange/ImportBeatStrength.h"
#include "music/exchange/ImportHarmony.h"
#include "music/exchange/ImportMapFill.h"
#include "music/exchange/RynImportMap.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2160;

std::string Centred(const char* title, int width)
{
    CVrxTraceScope trace(kFileId, 57);
    const int length = int(std::string_view(title).size());
    std::string line(size_t(std::max(0, (width - length) / 2)), ' ');
    line += title;
    return line;
}

// The nearest pitch above (or below) whose note is in the mask; any pitch for mask 0;
// 128 past the end of the range.
uint8_t NextChordTone(uint16_t mask, int pitch, bool upward)
{
    CVrxTraceScope trace(kFileId, 58);
    for (int p = pitch + (upward ? 1 : -1); p >= 0 && p <= 127; p += upward ? 1 : -1) {
        if (mask == 0 || (mask & (0x8000u >> (p % 12))) != 0)
            return uint8_t(p);
    }
    return 128;
}

// The bar as the song labels it: pickup bars by their roman numerals.
std::string FormatTick(int32_t tick, const CRynTimeSigArray& bars, int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 59);
    char text[64];
    if (bars.GetBarCount() == 0 || tick < 0) {
        std::snprintf(text, sizeof text, "%d", tick);
        return text;
    }
    const int32_t bar = bars.FindBar(tick);
    const int32_t beatTicks = std::max(1, bars.GetBeatTicks(bar));
    const int32_t inBar = tick - bars.GetBarStart(bar);
    std::snprintf(text, sizeof text, "%s.%d.%03d", GetBarLabel(bar, pickupBars).c_str(), inBar / beatTicks + 1,
                  inBar % beatTicks);
    return text;
}

int32_t FractionTicks(int32_t resolution, uint32_t fraction)
{
    CVrxTraceScope trace(kFileId, 60);
    const int32_t denominator = int32_t(fraction & 0xFFFF);
    if (denominator == 0)
        return 0;
    return MulDiv(resolution, int32_t(fraction >> 16), denominator);
}

} // namespace

CRynSectionImporter::~CRynSectionImporter()
{
    CVrxTraceScope trace(kFileId, 1);
}

void CRynSectionImporter::SetLogging(bool on, uint16_t preference, bool lowerOctave)
{
    CVrxTraceScope trace(kFileId, 2);
    m_report.reset(on ? new std::string : nullptr);
    m_preference = preference;
    m_lowerOctave = lowerOctave;
}

void CRynSectionImporter::ClearLog()
{
    CVrxTraceScope trace(kFileId, 3);
    m_report.reset();
    m_preference = 4256;
    m_lowerOctave = false;
}

void CRynSectionImporter::Report(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 61);
    if (m_report != nullptr)
        *m_report += text;
}

std::string CRynSectionImporter::ReportBanner(const char* title)
{
    CVrxTraceScope trace(kFileId, 62);
    const std::string rule(80, '=');
    return rule + "\r\n" + Centred(title, 80) + "\r\n" + rule + "\r\n";
}

int CRynSectionImporter::ExtractFromMelody(const CRynMelodyArray& melody, const CRynSegmentArray* guide,
                                           const CRynTimeSigArray& bars, int32_t resolution,
                                           ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                                           CRynChordArray& chords, CKepEventKernel& chordRange,
                                           CRynRhythmSegment& rhythm)
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_report != nullptr)
        m_report->clear();
    Report(ReportBanner("COMMENTS"));
    CRynImportMap map;
    // The notes are read as they sound, with every chord type; where the user's level offers
    // fewer, each chord is then named with the active type a musician would write for it (G7
    // as G), rather than the notes of a type it does not offer being left a list of notes.
    CRynFormulaSettings everyType;
    const bool fewer = formulas.GetActiveCount() < formulas.GetCount();
    if (fewer) {
        everyType.CopyFrom(formulas, true);
        for (int i = 0; i < everyType.GetCount(); ++i)
            everyType.SetActive(i, true);
    }
    options.chordTones = BuildChordMap(map, melody, options, fewer ? everyType : formulas, guide, bars, resolution);
    // No chord has more tones than Chord Tones: one read with more is named with the type
    // of fewer a musician would write for it (G9 as G7 with four, as G with three).
    CRynFormulaSettings named;
    named.CopyFrom(formulas, true);
    bool limited = false;
    for (int i = 0; i < named.GetCount(); ++i) {
        const CRynFormula* type = named.GetAt(i);
        if (type != nullptr && type->IsActive() && type->GetNoteCount() > options.chordTones) {
            named.SetActive(i, false);
            limited = true;
        }
    }
    if (fewer || limited)
        map.NameWithActiveTypes(named);
    std::vector<ExtractedChord> extracted;
    BuildChordTrack(extracted, chordRange, map, options.chordTones, formulas);
    Step(80);
    const int dropped = ExtractRhythm(rhythm, chordRange, extracted, melody, options, formulas, bars,
                                      melody.GetTotalLength(), resolution);
    Step(90);
    FixInversions(extracted, chordRange, formulas, options);
    WriteChordArray(chords, extracted, resolution);
    return dropped;
}

int CRynSectionImporter::BuildChordMap(CRynImportMap& map, const CRynMelodyArray& melody,
                                       const ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                                       const CRynSegmentArray* guide, const CRynTimeSigArray& bars, int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t grid = std::max(1, resolution / 6);
    const int32_t minimum = FractionTicks(resolution, options.minimumDuration);
    Step(15);
    CRynImportMap notes;
    FillImportMap(melody, notes);
    // A chord still sounding where the next one is struck, for less than the shortest
    // chord, is the tail of the one before and no part of the next.
    notes.DropOverhangs(minimum);
    ImportMapStatistics statistics;
    notes.GetStatistics(statistics);
    // The harmony is read over the whole piece at once, beat by beat in the file's own meter;
    // each chord becomes one slice holding the pitches that sound its tones, with the bass
    // note it is written over.
    const int32_t end = notes.GetEndTick();
    const std::vector<ImportHarmonySpan> spans = ReadImportHarmony(melody, guide, bars, end);
    // Left to choose, the chords need as many tones as the largest one read and as many
    // voices as the most pitches one plays, however few notes sound at once (an arpeggio, a
    // bass alternating under a chord): the choice never takes a tone from what was read.
    int largest = 0;
    for (const ImportHarmonySpan& span : spans) {
        if (const CRynFormula* type = formulas.FindById(RynGetPatternMask(span.chord)))
            largest = std::max(largest, type->GetNoteCount());
        if (span.chord != 0)
            largest = std::max(largest, int(span.pitches.size()));
    }
    const int tones = options.chordTones != 0 ? options.chordTones
                                              : std::clamp(std::max(statistics.maximumPolyphony, largest), 3, 8);
    Step(24);
    // A chord read with more pitches than it has voices loses the highest of them.
    const bool crowded = std::any_of(spans.begin(), spans.end(),
        [tones](const ImportHarmonySpan& span) { return span.chord != 0 && int(span.pitches.size()) > tones; });
    if (notes.LimitNotes(tones) || crowded) {
        char text[96];
        std::snprintf(text, sizeof text, "* More than %d chord tones needed in places.  Dropped notes expected.\r\n",
                      tones);
        Report(text);
    }
    map.Clear(end);
    for (const ImportHarmonySpan& span : spans) {
        if (span.start >= end)
            break;
        CRynPitchArray pitches;
        pitches.SetBytes(span.pitches);
        map.AddSlice(span.start, pitches, CRynPitchArray());
        // Without a bass line the lowest tone played is the chord's bass, as the inversions
        // step reads it, unless the reading hears the chord over another of its notes.
        map.SetReading(map.GetCount() - 1, span.chord, guide != nullptr || span.bassUnder ? span.bass : -1);
    }
    if (options.mergeSubtriads == 0) {
        // Left apart, a fragment of one or two notes that the chord around it does not hold
        // is named by what it sounds alone.
        notes.RemoveEmpty();
        notes.MergeSubsets(false);
        notes.MergeSubsets(true);
        notes.DropHeldNotes(minimum);
        notes.MergeSubsets(true);
        map.KeepSubtriadsApart(notes);
        CKepValueMap weights;
        for (int i = 0; i < map.GetCount(); ++i) {
            if (map.GetSlice(i).noteCount == 0 || map.GetFirstCandidate(i) != 0)
                continue;
            weights.RemoveAll();
            if (guide != nullptr) {
                const KepRange range = map.GetRange(i);
                const int32_t velocity = CollectNoteWeights(*guide, weights, range.first, range.last, true);
                int32_t threshold = range.Length() * 16 / 100;
                if (velocity != 0)
                    threshold = threshold * velocity / 100;
                weights.RemoveBelow(threshold);
                weights.KeepCount(4, true);
            }
            map.ChooseChord(i, formulas, weights);
        }
    }
    Step(75);
    // Chords start on the grid and last the shortest chord at least; Snap To Beat moves them
    // to the beat. The reading's chords start on beats: what moves or goes is a first chord
    // struck late in its beat and the fragments kept apart.
    map.Quantize(grid, minimum, options.snapToBeat != 0, bars);
    for (int i = 1; i < map.GetCount();) {
        if (map.GetRange(i).Length() < minimum) {
            Report("* Following item deleted, too short.  Dropped notes expected.\r\n");
            Report(map.FormatSlice(i, &bars, &formulas));
            map.RemoveSlice(i);
        } else {
            ++i;
        }
    }
    map.Quantize(grid, minimum, options.snapToBeat != 0, bars);
    map.MoveOffGridStarts(grid, minimum);
    for (int i = 1; i < map.GetCount();) {
        if (map.GetSlice(i).start % grid != 0) {
            Report("* Following item deleted, could not be quantized.  Dropped notes expected.\r\n");
            Report(map.FormatSlice(i, &bars, &formulas));
            map.RemoveSlice(i);
        } else {
            ++i;
        }
    }
    return tones;
}

void CRynSectionImporter::BuildChordTrack(std::vector<ExtractedChord>& chords, CKepEventKernel& chordRange,
                                          const CRynImportMap& map, int chordTones, const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 6);
    (void)formulas;
    const int t = std::max(1, chordTones);
    int64_t lowestSum = 0;
    int withNotes = 0;
    int64_t spreadSum = 0;
    int spreadCount = 0;
    for (int i = 0; i < map.GetCount(); ++i) {
        const ImportSlice& slice = map.GetSlice(i);
        if (slice.noteCount == 0)
            continue;
        lowestSum += slice.pitches[0];
        ++withNotes;
        const int n = slice.noteCount;
        if (n >= 2 && t > 1) {
            spreadSum += MulDiv(slice.pitches[n - 1] - slice.pitches[0], t - 1, n - 1);
            ++spreadCount;
        }
    }
    const int32_t bass = withNotes != 0 ? int32_t(lowestSum / withNotes) : 60;
    const int32_t spacing = spreadCount != 0 ? int32_t(spreadSum / (int64_t(spreadCount) * (t - 1))) : 5;
    CRynSegmentEvent builder;
    chordRange.Copy(*builder.MakeChordRange(t, bass, spacing, 0, 0));

    chords.clear();
    for (int i = 0; i < map.GetCount(); ++i) {
        const ImportSlice& slice = map.GetSlice(i);
        const KepRange range = map.GetRange(i);
        ExtractedChord chord;
        chord.start = range.first;
        chord.length = range.Length();
        chord.guideBass = slice.guideBass != 0 ? slice.guideBass - 1 : -1;
        const uint32_t candidate = slice.candidates.empty() ? 0 : slice.candidates.front();
        // A chord's voicing holds only its own tones: notes the recognition left out (a bass
        // line's passing notes) are no voice of it, and its bass is its lowest tone played.
        const uint16_t mask = candidate != 0 ? CRynPattern(candidate).GetPitchClasses() : 0;
        std::vector<uint8_t> tones;
        for (int n = 0; n < slice.noteCount && int(tones.size()) < t; ++n) {
            if (candidate == 0 || (mask & (0x8000u >> (slice.pitches[n] % 12))) != 0)
                tones.push_back(slice.pitches[n]);
        }
        const int count = int(tones.size());
        if (candidate != 0 && slice.noteCount > 0) {
            // Without a tone of its own played the chord is voiced automatically.
            chord.empty = false;
            chord.pattern = candidate;
            chord.bass = count > 0 ? tones.front() : 128;
            chord.voicing = tones;
            while (count > 0 && int(chord.voicing.size()) < t) {
                const uint8_t next = NextChordTone(mask, chord.voicing.back(), true);
                if (next > 127)
                    break;
                chord.voicing.push_back(next);
            }
        } else if (count > 0) {
            chord.empty = false;
            chord.voicing = tones;
            chord.voicing.resize(size_t(t), 128);
        }
        chords.push_back(std::move(chord));
    }
}

int CRynSectionImporter::ExtractRhythm(CRynRhythmSegment& rhythm, const CKepEventKernel& chordRange,
                                       const std::vector<ExtractedChord>& chords, const CRynSegmentArray& melody,
                                       const ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                                       const CRynTimeSigArray& bars, int32_t length, int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 7);
    if (m_report != nullptr) {
        Report("\r\n\r\n\r\n");
        Report(ReportBanner("DROPPED EVENTS"));
        Report("      Tick    Pitch     Duration\r\n");
        Report(std::string(80, '=') + "\r\n");
    }
    const int32_t pickupBars = m_sourceSection != nullptr ? m_sourceSection->GetPickupBars() : 0;
    std::vector<std::vector<uint8_t>> voicings(chords.size());
    CRynInverter inverter;
    inverter.Setup(&formulas, &chordRange);
    for (size_t c = 0; c < chords.size(); ++c) {
        if (chords[c].empty)
            continue;
        inverter.VoicePattern(chords[c].pattern, chords[c].bass, chords[c].voicing.data(), int(chords[c].voicing.size()));
        voicings[c] = inverter.GetVoicing().GetByteArray();
    }
    rhythm.RemoveAll();
    rhythm.SetLength(length, resolution);
    int dropped = 0;
    CRynSegmentEvent reader;
    CRynSegmentEvent hit;
    size_t chordIndex = 0;
    for (int s = 0; s < melody.GetCount(); ++s) {
        const CRynSegment* segment = melody.GetAt(s);
        const int32_t segmentStart = melody.GetStart(s);
        for (int e = 0; e < segment->GetCount(); ++e) {
            const int32_t tick = segmentStart + segment->GetTime(e);
            const uint32_t kind = segment->GetTypeAt(e);
            reader.AttachKernel(segment->GetEvent(e));
            while (chordIndex + 1 < chords.size() && chords[chordIndex + 1].start <= tick)
                ++chordIndex;
            while (chordIndex > 0 && chords[chordIndex].start > tick)
                --chordIndex;
            const bool inside = tick >= 0 && tick < length;
            if (inside && (chords.empty() || chords[chordIndex].start > tick))
                AssertFail(1701);
            int voice = -1;
            if (inside && IsMelodyNoteKind(kind) && !chords.empty()) {
                const std::vector<uint8_t>& voicing = voicings[chordIndex];
                const auto at = std::find(voicing.begin(), voicing.end(), uint8_t(reader.GetPitch()));
                if (at != voicing.end())
                    voice = int(at - voicing.begin());
            }
            if (voice >= 0) {
                const int32_t duration = reader.GetDuration();
                const int32_t velocity = reader.GetVelocity();
                const CKepEventKernel* made = nullptr;
                if (kind == RYN_SEG_SUSTAIN_NOTE) {
                    made = hit.MakeSustainChord(duration, voice, voice, velocity, 0, 0, reader.GetSustain());
                } else if (kind == RYN_SEG_BEND_NOTE) {
                    CKepEventKernel* bend = hit.MakeBendChord(duration, voice, voice, velocity, 0, 0,
                                                              reader.GetBendLimit(), reader.GetPrecision(), nullptr);
                    bend->SetDataArray(segment->GetEvent(e)->GetDataArray());
                    made = bend;
                } else if (kind == RYN_SEG_VIBRATO_NOTE) {
                    made = hit.MakeVibratoChord(duration, voice, voice, velocity, 0, 0, reader.GetDynamic(),
                                                reader.GetDynDepth());
                } else {
                    made = hit.MakeChordHit(duration, voice, voice, velocity, 0, 0);
                }
                rhythm.Insert(tick, made, false);
                continue;
            }
            ++dropped;
            if (m_report != nullptr) {
                std::string line = KepRightAlignText(FormatTick(tick, bars, pickupBars), 10);
                line = KepLeftAlignText(line, 14);
                if (IsMelodyNoteKind(kind)) {
                    line += KepLeftAlignText(FormatPitch(reader.GetPitch(), m_preference, m_lowerOctave), 10);
                    line += std::to_string(reader.GetDuration());
                } else {
                    line += "Not a melody event";
                }
                Report(line + "\r\n");
            }
        }
        reader.AttachKernel(nullptr);
    }
    if (options.multitoneEvents != 0)
        rhythm.MergeHits();
    return dropped;
}

void CRynSectionImporter::FixInversions(std::vector<ExtractedChord>& chords, const CKepEventKernel& chordRange,
                                        const CRynFormulaSettings& formulas, const ChordExtractOptions& options)
{
    CVrxTraceScope trace(kFileId, 8);
    for (ExtractedChord& chord : chords) {
        if (chord.empty || chord.pattern == 0)
            continue;
        CRynInverter inverter;
        inverter.Setup(&formulas, &chordRange);
        inverter.VoicePattern(chord.pattern, chord.bass, nullptr, 0);
        const std::vector<uint8_t> automatic = inverter.GetVoicing().GetByteArray();
        if (options.chordInversions == 2) {
            const bool all = std::all_of(chord.voicing.begin(), chord.voicing.end(), [&](uint8_t p) {
                return p > 127 || std::find(automatic.begin(), automatic.end(), p) != automatic.end();
            });
            if (!all)
                continue;
        }
        chord.voicing.clear();
        CRynInverter bassless;
        bassless.Setup(&formulas, &chordRange);
        bassless.VoicePattern(chord.pattern, 128, nullptr, 0);
        const CRynPitchArray& without = bassless.GetVoicing();
        const bool keepBass = options.chordInversions == 1 && !(without.GetCount() > 0 && without.GetLowest() == chord.bass);
        if (!keepBass)
            chord.bass = 128;
        // Under a bass line the chord's written bass is the note the bass plays where the chord
        // begins, not the lowest voice of the accompaniment: its root gives the chord in root
        // position, another of its notes the inversion (C over E is C/E). A passing note of a
        // walk names none.
        const uint16_t tones = RynGetPatternPitchClasses(chord.pattern);
        const int root = int(RynGetPatternRoot(chord.pattern)) - 1;
        if (options.chordInversions != 0 && chord.guideBass >= 0 && (tones & (0x8000u >> chord.guideBass)) != 0) {
            if (chord.guideBass == root || without.GetCount() == 0) {
                chord.bass = 128;
            } else {
                int pitch = without.GetLowest() - 1;
                while (pitch > 0 && pitch % 12 != chord.guideBass)
                    --pitch;
                chord.bass = uint8_t(pitch);
            }
        }
    }
    for (size_t i = 1; i < chords.size();) {
        ExtractedChord& previous = chords[i - 1];
        const ExtractedChord& current = chords[i];
        if (previous.voicing.empty() && current.voicing.empty() && previous.empty == current.empty
            && previous.pattern == current.pattern && previous.bass == current.bass) {
            previous.length += current.length;
            chords.erase(chords.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void CRynSectionImporter::WriteChordArray(CRynChordArray& array, const std::vector<ExtractedChord>& chords,
                                          int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 9);
    array.RemoveAll();
    for (const ExtractedChord& chord : chords) {
        CRynChordSegment segment;
        segment.SetLength(chord.length, resolution);
        segment.SetFillMode(CRynSegment::kFillEvents);
        if (!chord.empty) {
            CRynPitchArray voicing;
            voicing.SetBytes(chord.voicing);
            CRynSegmentEvent builder;
            segment.Insert(0, builder.MakeChord(int32_t(chord.pattern), 0, chord.bass,
                                                chord.voicing.empty() ? nullptr : &voicing), false);
        }
        array.Add(segment);
    }
}
