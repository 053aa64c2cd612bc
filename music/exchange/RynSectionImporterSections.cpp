// Chord and rhythm extraction over the tracks of a section: the sources sent to the
// Rhythm destination become one melody, whose chords and rhythm join them in a new section.
#include "music/exchange/RynSectionImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionSetup.h"
#include "music/theory/RynMusicEvent.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRhythmArray.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2160;
constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;
constexpr uint16_t kChordsId = 0x01FF;
constexpr uint16_t kRhythmId = 0x02FF;

// The range setting is what ExtractFromMelody writes into chordRange, so this part can be built
// only after that call. The Rhythm part below links to this one through kChordsId.
RynPartRecord ChordsPart(const CKepEventKernel& chordRange)
{
    CVrxTraceScope trace(kFileId, 63);
    RynPartRecord part;
    part.trackId = kChordsId;
    part.name = "Chords";
    part.channel = kRynNoChannel;
    part.stylePart = kRynNoStylePart;
    part.rangeSetting = chordRange;
    return part;
}

// The Rhythm part follows the Chords part and plays on the channel of the last source.
RynPartRecord RhythmPart(const CKepEventState& sourceStates, uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 64);
    RynPartRecord part;
    part.trackId = kRhythmId;
    part.name = "Rhythm";
    part.channel = channel;
    part.firstLink = kChordsId;
    part.secondLink = kChordsId;
    part.linkFlags = 0x8008;
    part.stylePart = kRynNoStylePart;
    part.controllerState = sourceStates;
    // Both modes are put to 0 after the sources' state has been copied, so whatever ComposeMelody
    // left there for them does not reach the new part.
    CRynMusicEvent event;
    part.controllerState.SetEvent(event.SetSustMode(0));
    part.controllerState.SetEvent(event.SetChangeMode(0));
    return part;
}
} // namespace

int CRynSectionImporter::ExtractChords(CRynSection& destination, ChordExtractOptions& options,
                                       const CRynFormulaSettings& formulas, const Progress& progress)
{
    CVrxTraceScope trace(kFileId, 50);
    return Extract(destination, options, formulas, progress, false);
}

int CRynSectionImporter::ExtractChordsAndRhythm(CRynSection& destination, ChordExtractOptions& options,
                                                const CRynFormulaSettings& formulas, const Progress& progress)
{
    CVrxTraceScope trace(kFileId, 51);
    return Extract(destination, options, formulas, progress, true);
}

// Shared body of the two public extractions. withRhythms decides whether the chord track ids in
// the rows are used and which assertion numbers are reported. Returns what ExtractFromMelody gives
// back, or 0 when there is no source section.
int CRynSectionImporter::Extract(CRynSection& destination, ChordExtractOptions& options,
                                 const CRynFormulaSettings& formulas, const Progress& progress, bool withRhythms)
{
    CVrxTraceScope trace(kFileId, 52);
    const uint16_t missingCheck = withRhythms ? 515 : 328;
    if (m_sourceSection == nullptr) {
        AssertFail(missingCheck);
        return 0;
    }
    // Points at the caller's object, so it is set for this call alone and cleared again before the
    // return, after the last Step.
    m_progress = &progress;
    const CRynSection& source = *m_sourceSection;
    const int32_t length = source.GetLength();
    const int32_t resolution = source.GetTicksPerQuarter();

    // The rows sent to the Rhythm destination, from the last to the first.
    std::vector<ComposeSource> sources;
    // Row r pairs m_items[r] with m_destinations[r], so the shorter vector bounds the walk. An
    // item holds the source id in its low 16 bits and the chord track id in the high 16:
    // 0x00050003 is source 3 following chord track 5.
    for (size_t r = std::min(m_items.size(), m_destinations.size()); r-- > 0;) {
        if (RynTrackKind(uint16_t(m_destinations[r] & 0xFFFF)) != kRhythmKind)
            continue;
        ComposeSource item;
        item.source = uint16_t(m_items[r] & 0xFFFF);
        if (withRhythms)
            item.chord = uint16_t(m_items[r] >> 16);
        sources.push_back(item);
    }
    CRynMelodyArray composed;
    composed.ResetSingle(length, resolution, CRynSegment::kFillEvents);
    CKepEventState rhythmState(false);
    uint8_t channel = kRynNoChannel;
    // Besides the melody, this call is handed rhythmState and channel, which go into the Rhythm
    // part further down. The channel stays kRynNoChannel if nothing is written to it.
    ComposeMelody(composed, sources, formulas, false, rhythmState, &channel, missingCheck);
    Step(10);

    const CRynSegmentArray* guide = nullptr;
    // A guide that is out of range or not a melody is reported and dropped; the extraction then
    // goes on with a null guide.
    if (options.bassGuideTrack != KEP_NONE) {
        if (options.bassGuideTrack < 0 || options.bassGuideTrack >= source.GetTrackCount())
            AssertFail(1397);
        else if ((guide = source.GetTrackArray(options.bassGuideTrack))->GetKind() != kMelodyKind) {
            AssertFail(1400);
            guide = nullptr;
        }
    }
    // The guide is the bass line as the new song plays it: every source sent to the same track
    // as the guide plays there too (a groove's walking bass and its bass that takes over in
    // other bars), so the bass is read from all of them.
    CRynMelodyArray guideLine;
    if (guide != nullptr) {
        const uint16_t guideId = source.GetTrackId(options.bassGuideTrack);
        // 0 stands for no row found. The loop does not stop at a match, so if the guide's id
        // occurs in several rows, the destination of the last one counts.
        uint16_t sharedDestination = 0;
        for (size_t r = 0; r < m_items.size() && r < m_destinations.size(); ++r)
            if (uint16_t(m_items[r] & 0xFFFF) == guideId)
                sharedDestination = uint16_t(m_destinations[r] & 0xFFFF);
        std::vector<ComposeSource> sharing;
        for (size_t r = std::min(m_items.size(), m_destinations.size()); r-- > 0;) {
            const uint16_t item = uint16_t(m_items[r] & 0xFFFF);
            // Sources bound for Rhythm are already part of composed, so a guide sent there gathers
            // no companions and is read from its own track.
            if (sharedDestination != 0 && RynTrackKind(sharedDestination) != kRhythmKind
                && uint16_t(m_destinations[r] & 0xFFFF) == sharedDestination && RynTrackKind(item) == kMelodyKind
                && source.FindTrack(item) != KEP_NONE) {
                ComposeSource shared;
                shared.source = item;
                sharing.push_back(shared);
            }
        }
        // With a single source the guide's own track is already the whole line. guideLine is
        // declared outside this block because guide points to it until ExtractFromMelody has run.
        if (sharing.size() > 1) {
            guideLine.ResetSingle(length, resolution, CRynSegment::kFillEvents);
            // A throwaway state and a null channel pointer keep the bass sources from altering
            // rhythmState and channel, which belong to the Rhythm part.
            CKepEventState unused(false);
            ComposeMelody(guideLine, sharing, formulas, false, unused, nullptr, missingCheck);
            guide = &guideLine;
        }
    }
    CRynChordArray chords;
    CKepEventKernel chordRange;
    CRynRhythmSegment rhythm;
    const int dropped = ExtractFromMelody(composed, guide, source.GetTimeline(), resolution, options, formulas,
                                          chords, chordRange, rhythm);
    // A length mismatch is reported but does not stop the extraction.
    if (chords.GetTotalLength() != length)
        AssertFail(withRhythms ? 566 : 353);

    // The sources (after the chord tracks they follow), then Chords and Rhythm.
    CRynSongParts parts;
    std::vector<const CRynSegmentArray*> arrays;
    // Adds a part and its array together or not at all, so arrays[i] belongs to part i. The second
    // Find lets a chord track that two sources follow be added once.
    const auto take = [&](uint16_t id) {
        const int track = source.FindTrack(id);
        if (track == KEP_NONE || parts.Find(id) != KEP_NONE)
            return;
        parts.Add(*source.GetParts().GetAt(track));
        arrays.push_back(source.GetTrackArray(track));
    };
    // Rows run forward here, unlike the composing order, so the new section keeps the order of the
    // request.
    for (size_t r = 0; r < m_items.size() && r < m_destinations.size(); ++r) {
        if (RynTrackKind(uint16_t(m_destinations[r] & 0xFFFF)) != kRhythmKind)
            continue;
        if (withRhythms && (m_items[r] >> 16) != 0)
            take(uint16_t(m_items[r] >> 16));
        take(uint16_t(m_items[r] & 0xFFFF));
    }
    // These two come last and in this order because the arrays are stored below by running index:
    // after three source tracks, Chords is track 3 and Rhythm track 4.
    parts.Add(ChordsPart(chordRange));
    parts.Add(RhythmPart(rhythmState, channel));

    RynSectionSetup setup;
    setup.parts = &parts;
    setup.descriptor = &source.GetDescriptor();
    setup.resolution = resolution;
    setup.timingStep = source.GetTimingTicks();
    setup.meter = source.GetMeter();
    setup.key = source.GetKey();
    setup.tempo = source.GetTempo();
    setup.volume = source.GetVolume();
    destination.Init(setup, source.GetBarArray());
    // Both switches stay on while the tracks receive their arrays, and are released in reverse
    // order.
    destination.SetSuspendUpdates(true);
    destination.SetBatchMode(true);
    int track = 0;
    for (const CRynSegmentArray* array : arrays)
        destination.SetTrackArray(track++, *array);
    destination.SetTrackArray(track++, chords);
    CRynRhythmArray rhythmArray;
    rhythmArray.Add(rhythm);
    destination.SetTrackArray(track, rhythmArray);
    destination.SetBatchMode(false);
    destination.SetSuspendUpdates(false);
    Step(100);
    m_progress = nullptr;
    return dropped;
}
