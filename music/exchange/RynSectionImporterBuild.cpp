// The Import Midi and Exchange Tracks previews: song settings and a section built from
// the request's rows.
#include "music/exchange/RynSectionImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/tracks/RynKindArrays.h"
#include "music/tracks/RynMelodyArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2160;
constexpr int32_t kChordKind = 1;
constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;
constexpr int32_t kDrumKind = 5;
constexpr int32_t kLyricKind = 6;

// RebuildFromSettings and FinishBuild both take their setup from here. The setup points into the
// settings' part list and first section descriptor, so it must not outlive them; the fallback
// descriptor is static for the same reason.
RynSectionSetup SetupFrom(const CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 53);
    static const RynSectionDescriptor kNoDescriptor;
    RynSectionSetup setup;
    setup.parts = &settings.GetParts();
    setup.descriptor =
        settings.GetSections().GetCount() > 0 ? settings.GetSections().GetAt(0) : &kNoDescriptor;
    setup.resolution = settings.resolution;
    setup.timingStep = settings.GetTimingTicks(false);
    setup.meter = settings.GetMeter();
    setup.key = settings.GetKeySignature();
    setup.tempo = uint16_t(settings.GetTempo());
    setup.volume = settings.GetVolume();
    setup.style = settings.isStyle ? 1 : 0;
    setup.styleFlags = int16_t(settings.styleFlags);  // "StyleFlags" is a signed 16-bit value
    return setup;
}

// The lowest and highest pitch the notes use, at least an octave apart; 48 to 72 without notes.
CKepEventKernel MelodyRange(const CRynSegmentArray& array)
{
    CVrxTraceScope trace(kFileId, 54);
    CKepMidiMap used;
    used.Fill(0);
    array.CollectUsedNotes(used, array.GetWholeRange());
    int lowest = 128;
    int highest = -1;
    for (int pitch = 0; pitch < 128; ++pitch) {
        if (used.GetAt(uint8_t(pitch)) == 1) {
            lowest = std::min(lowest, pitch);
            highest = std::max(highest, pitch);
        }
    }
    if (highest < 0) {
        lowest = 48;
        highest = 72;
    } else if (highest - lowest < 12) {
        // Widening goes upward first: 60 to 64 becomes 60 to 72. Near the top the upper end stops
        // at 127 and the lower end moves down instead, so 120 to 122 becomes 115 to 127.
        highest = lowest >= 116 ? 127 : lowest + 12;
        if (highest - lowest < 12)
            lowest = highest - 12;
    }
    CRynSegmentEvent builder;
    return *builder.MakeNoteRange(lowest, highest);
}

// The part setting a track of the kind gets from its content.
CKepEventKernel RangeOf(int32_t kind, const CRynSegmentArray& array)
{
    CVrxTraceScope trace(kFileId, 55);
    CRynSegmentEvent builder;
    switch (kind) {
    case kMelodyKind:
        return MelodyRange(array);
    case kDrumKind: {
        CKepMidiMap used;
        used.Fill(0);
        array.CollectUsedNotes(used, array.GetWholeRange());
        CRynDrumKitIndex kit;
        kit.Build(nullptr, &used);
        return *builder.MakeDrumKit(kit.GetCount(), kit.GetPitches().data());
    }
    case kLyricKind:
        // The layout a lyric track gets when it is imported.
        return *builder.MakeLyricLayout(7, RynGetLyricStep(0), 1, 15);
    default:
        return CKepEventKernel();
    }
}
} // namespace

void CRynSectionImporter::Step(int position) const
{
    CVrxTraceScope trace(kFileId, 56);
    // Both a null pointer and an empty function mean that nobody listens, and calling an empty
    // std::function would throw.
    if (m_progress != nullptr && *m_progress)
        (*m_progress)(position);
}

// Walks the layout in order and makes the part list agree with the request. With layout A, B, C,
// destinations A and C, and a list holding B and C, A is inserted at 0, B is removed and C is
// kept, leaving A, C. Parts already present keep their record.
void CRynSectionImporter::SetUpPartList(CRynSongSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 40);
    CRynSongParts& parts = settings.GetParts();
    int linkCount = 0;
    const RynLinkEntry* links = settings.GetLinkTable(linkCount);
    int position = 0;
    for (int i = 0; i < settings.GetLayoutCount(); ++i) {
        RynPartRecord record;
        const uint16_t id = settings.GetLayoutEntry(i, &record);
        const int present = parts.Find(id);
        if (FindAssignment(id, false) != KEP_NONE) {
            if (present == KEP_NONE) {
                // position counts the destinations passed so far, which is where the next one
                // belongs; the clamp keeps the insert within the list. Links are applied only
                // after the part is in it.
                parts.InsertAt(std::min(position, parts.GetCount()), record);
                parts.ApplyLinks(links, linkCount, id);
            }
            ++position;
        } else if (present != KEP_NONE) {
            parts.RemoveAt(present);
            parts.ClearLinksTo(id);
        }
    }
}

// Callers must have checked m_sourceSection, which is dereferenced here. The call opens a bracket
// that FinishBuild closes, so a path that leaves in between would keep updates suspended and batch
// mode on.
void CRynSectionImporter::RebuildFromSettings(CRynSection& destination, const CRynSongSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 41);
    destination.Init(SetupFrom(settings), m_sourceSection->GetBarArray());
    if (destination.GetTrackCount() > 0)
        destination.JoinRange(destination.GetWholeRange(false), false);
    destination.SetSuspendUpdates(true);
    destination.SetBatchMode(true);
}

void CRynSectionImporter::FinishBuild(CRynSection& destination, const CRynSongSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 42);
    destination.SetBatchMode(false);
    destination.SetSuspendUpdates(false);
    // The builders write controller states and range settings into the part list after Init has
    // read it, so the settings are handed over again once the tracks are filled.
    destination.ApplySongSettings(SetupFrom(settings));
}

// Collects pointers to the arrays to overlay and merges them in one call at the end. Sources that
// can be used as they are go in directly; repeat cells and rhythms first become temporary arrays.
// A source missing from the section is reported with missingCheck and skipped.
void CRynSectionImporter::ComposeMelody(CRynSegmentArray& melody, const std::vector<ComposeSource>& sources,
                                        const CRynFormulaSettings& formulas, bool stateOfSkipped,
                                        CKepEventState& state, uint8_t* channel, uint16_t missingCheck)
{
    CVrxTraceScope trace(kFileId, 43);
    const CRynSection& section = *m_sourceSection;
    const int32_t length = melody.GetTotalLength();
    const int32_t resolution = melody.IsEmpty() ? section.GetTicksPerQuarter() : melody.GetAt(0)->GetResolution();
    // Owns the temporary arrays until MergeFrom has read them. They sit behind unique_ptr, so
    // growth of this vector does not invalidate the raw pointers in list.
    std::vector<std::unique_ptr<CRynSegmentArray>> made;
    std::vector<const CRynSegmentArray*> list;
    for (const ComposeSource& item : sources) {
        const int track = section.FindTrack(item.source);
        if (track == KEP_NONE) {
            AssertFail(missingCheck);
            continue;
        }
        const RynPartRecord& part = *section.GetParts().GetAt(track);
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        const int32_t kind = RynTrackKind(item.source);
        const CRynSegmentArray* taken = nullptr;
        if (kind == melody.GetKind() && array.GetKind() == melody.GetKind()) {
            taken = &array;
            if (array.HasFillMode(CRynSegment::kFillRepeat, array.GetWholeRange())) {
                // Repeat cells become plain cells with what they play.
                made.push_back(array.CreateLike());
                made.back()->CopyFrom(array);
                made.back()->ConvertFillMode(array.GetWholeRange(), CRynSegment::kFillRepeat,
                                             CRynSegment::kFillEvents, nullptr, nullptr);
                taken = made.back().get();
            }
        } else if (kind == kRhythmKind && melody.GetKind() == kMelodyKind && item.chord != 0) {
            const int chordTrack = section.FindTrack(item.chord);
            if (chordTrack != KEP_NONE && RynTrackKind(item.chord) == kChordKind && !array.IsEmpty()) {
                // The hits, as one plain segment, played on the chords they follow.
                std::unique_ptr<CRynSegmentArray> hits = array.CreateLike();
                hits->CopyFrom(array);
                hits->ConvertFillMode(array.GetWholeRange(), CRynSegment::kFillRepeat, CRynSegment::kFillEvents,
                                      nullptr, nullptr);
                // RenderRhythm takes a single segment, so all segments are joined into the one at
                // index 0; otherwise only the first segment's hits would sound.
                if (hits->GetCount() > 1)
                    hits->MergeSegments(0, hits->GetCount() - 1);
                auto notes = std::make_unique<CRynMelodyArray>();
                notes->ResetSingle(length, resolution, CRynSegment::kFillEvents);
                RenderRhythm(*notes, *section.GetTrackArray(chordTrack),
                             section.GetParts().GetAt(chordTrack)->rangeSetting, *hits->GetAt(0),
                             part.controllerState, formulas);
                made.push_back(std::move(notes));
                taken = made.back().get();
            }
        }
        // With stateOfSkipped a rhythm without a chord track still adds its controller state,
        // though no notes; without it the source leaves no trace.
        if (taken == nullptr && !stateOfSkipped)
            continue;
        if (taken != nullptr)
            list.push_back(taken);
        state.Append(part.controllerState);
        // Each source overwrites the value before it, so the channel is that of the last source
        // that got this far.
        if (channel != nullptr)
            *channel = part.channel;
    }
    melody.MergeFrom(list, KEP_NONE, KEP_NONE, 0);
}

// Settings come first, since RebuildFromSettings creates the tracks from them; then each track is
// filled and its part record written back. The defaults are restored before the checks, so a
// return without source section or track layout leaves default settings and an untouched
// destination.
void CRynSectionImporter::BuildImport(CRynSection& destination, CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 44);
    settings.ResetDefaults();
    if (m_report != nullptr)
        m_report->clear();
    if (m_sourceSection == nullptr) {
        AssertFail(238);
        return;
    }
    if (!settings.HasTrackLayout()) {
        AssertFail(708);
        return;
    }
    SetUpPartList(settings);
    const CRynSection& source = *m_sourceSection;
    if (settings.GetSections().GetCount() > 0) {
        // The pickup bars must be in the descriptor before RebuildFromSettings, which hands the
        // first descriptor to Init.
        RynSectionDescriptor descriptor = *settings.GetSections().GetAt(0);
        descriptor.pickupBars = source.GetDescriptor().pickupBars;
        settings.GetSections().SetAt(0, descriptor);
    }
    settings.SetMeter(source.GetMeter(), false);
    settings.SetKeySignature(source.GetKey());
    settings.SetTempo(source.GetTempo());
    settings.SetMasterVolume(source.GetVolume());
    settings.metronome = false;
    settings.styleFlags = 0;
    settings.streamPrefix = 0;
    settings.countOff = 1;
    settings.lineLength = 16;
    settings.resolution = source.GetTicksPerQuarter();
    RebuildFromSettings(destination, settings);

    const int32_t length = destination.GetLength();
    CRynSongParts& parts = settings.GetParts();
    for (int j = 0; j < destination.GetTrackCount(); ++j) {
        const uint16_t id = destination.GetTrackId(j);
        const int index = parts.Find(id);
        if (index == KEP_NONE)
            continue;
        // Works on a copy that SetAt stores at the end of the pass; a continue before that drops
        // the changes and leaves the stored record as it was.
        RynPartRecord part = *parts.GetAt(index);
        const int32_t kind = RynTrackKind(id);
        if (kind == kChordKind || kind == kRhythmKind) {
            if (m_chordSection == nullptr) {
                AssertFail(784);
                continue;
            }
            // The part index is used directly as the track index below, which relies on parts and
            // tracks sharing one order.
            const int from = m_chordSection->GetParts().FindKind(kind);
            if (from == KEP_NONE) {
                AssertFail(786);
                continue;
            }
            const RynPartRecord& extracted = *m_chordSection->GetParts().GetAt(from);
            destination.SetTrackArray(j, *m_chordSection->GetTrackArray(from));
            part.controllerState.Append(extracted.controllerState);
            part.rangeSetting = extracted.rangeSetting;
        } else {
            if (kind < kMelodyKind || kind > kLyricKind)
                AssertFail(797);
            std::unique_ptr<CRynSegmentArray> array = RynCreateKindArray(kind);
            if (!array)
                continue;
            array->ResetSingle(length, settings.resolution, CRynSegment::kFillEvents);
            std::vector<const CRynSegmentArray*> sources;
            // Rows are taken from last to first, so three rows run 2, 1, 0. The smaller size
            // bounds the loop, because a destination without an item, or the reverse, is no
            // complete row.
            for (size_t r = std::min(m_destinations.size(), m_items.size()); r-- > 0;) {
                if ((m_destinations[r] & 0xFFFF) != id)
                    continue;
                const int track = source.FindTrack(uint16_t(m_items[r] & 0xFFFF));
                if (track == KEP_NONE) {
                    AssertFail(805);
                    continue;
                }
                // A source of another kind has nothing this track can hold.
                if (source.GetTrackArray(track)->GetKind() == array->GetKind())
                    sources.push_back(source.GetTrackArray(track));
                // Appended even when the kinds differ and no events are taken.
                part.controllerState.Append(source.GetParts().GetAt(track)->controllerState);
            }
            array->MergeFrom(sources, KEP_NONE, KEP_NONE, 0);
            part.rangeSetting = RangeOf(kind, *array);
            destination.SetTrackArray(j, *array);
        }
        parts.SetAt(index, part);
    }
    FinishBuild(destination, settings);
}

// Unlike BuildImport, it checks both sources before touching the settings, then starts from a copy
// of the song's own. A track is then filled from the extraction, by copying a single source of the
// same kind, or by composing its sources.
void CRynSectionImporter::BuildExchange(CRynSection& destination, CRynSongSettings& settings,
                                        const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 45);
    if (m_sourceSettings == nullptr) {
        AssertFail(896);
        return;
    }
    if (m_sourceSection == nullptr) {
        AssertFail(238);
        return;
    }
    settings.CopyFrom(*m_sourceSettings, true);
    if (m_report != nullptr)
        m_report->clear();
    if (!settings.HasTrackLayout()) {
        AssertFail(895);
        return;
    }
    SetUpPartList(settings);
    RebuildFromSettings(destination, settings);

    const CRynSection& source = *m_sourceSection;
    const int32_t length = destination.GetLength();
    CRynSongParts& parts = settings.GetParts();
    // Assigns the state and range where the composing path appends and measures, because the track
    // is taken over whole. The caller must still store part with SetAt.
    const auto copyTrack = [&](int j, int from, RynPartRecord& part) {
        const RynPartRecord& original = *source.GetParts().GetAt(from);
        destination.SetTrackArray(j, *source.GetTrackArray(from));
        part.controllerState = original.controllerState;
        part.rangeSetting = original.rangeSetting;
    };
    for (int j = 0; j < destination.GetTrackCount(); ++j) {
        const uint16_t id = destination.GetTrackId(j);
        const int index = parts.Find(id);
        if (index == KEP_NONE)
            continue;
        RynPartRecord part = *parts.GetAt(index);
        const int32_t kind = RynTrackKind(id);
        if (kind == kChordKind || kind == kRhythmKind) {
            if (m_chordSection != nullptr) {
                // The extraction's Chords and Rhythm are its last two parts.
                const CRynSongParts& extracted = m_chordSection->GetParts();
                int from = KEP_NONE;
                // With five parts this looks at indexes 3 and 4, so a chord track that joined the
                // section earlier is not mistaken for the extracted one. The lower bound keeps a
                // list shorter than two from starting below 0.
                for (int k = std::max(0, extracted.GetCount() - 2); k < extracted.GetCount() && from == KEP_NONE; ++k)
                    if (RynTrackKind(extracted.GetAt(k)->trackId) == kind)
                        from = k;
                if (from == KEP_NONE) {
                    AssertFail(965);
                    continue;
                }
                destination.SetTrackArray(j, *m_chordSection->GetTrackArray(from));
                part.controllerState = extracted.GetAt(from)->controllerState;
                part.rangeSetting = extracted.GetAt(from)->rangeSetting;
            } else {
                // Without an extraction, a chord or rhythm track gets its content back only when
                // the row's item names the same id in either half; otherwise it stays as
                // RebuildFromSettings left it.
                const int row = FindAssignment(id, false);
                if (row != KEP_NONE && size_t(row) < m_items.size() &&
                    ((m_items[size_t(row)] & 0xFFFF) == id || (m_items[size_t(row)] >> 16) == id)) {
                    const int from = source.FindTrack(id);
                    if (from == KEP_NONE)
                        AssertFail(980);
                    else
                        copyTrack(j, from, part);
                }
            }
            parts.SetAt(index, part);
            continue;
        }

        std::vector<ComposeSource> sources;
        for (size_t r = 0; r < m_destinations.size() && r < m_items.size(); ++r) {
            // A track whose content leaves and is cleared has a row with no source: nothing moves in.
            if ((m_destinations[r] & 0xFFFF) != id || (m_items[r] & 0xFFFF) == 0)
                continue;
            ComposeSource item;
            item.source = uint16_t(m_items[r] & 0xFFFF);
            // A rhythm plays on the chord track it follows.
            const RynPartRecord* sourcePart = source.GetParts().Lookup(item.source);
            // firstLink counts as the chord track only under this flag. Otherwise chord stays 0
            // and ComposeMelody gets no notes from the rhythm.
            if (sourcePart != nullptr && (sourcePart->linkFlags & RYN_LINK_RANGE) != 0)
                item.chord = sourcePart->firstLink;
            sources.push_back(item);
        }
        // One source of the same kind is copied with its segments as they are. Composing instead
        // would put everything into one plain segment.
        if (sources.size() == 1 && RynTrackKind(sources[0].source) == kind) {
            const int from = source.FindTrack(sources[0].source);
            if (from == KEP_NONE)
                AssertFail(980);
            else
                copyTrack(j, from, part);
        } else {
            if (kind != kMelodyKind)
                AssertFail(1020);
            std::unique_ptr<CRynSegmentArray> array = RynCreateKindArray(kind);
            if (!array)
                continue;
            // A melody without sources also lands here: it gets one segment of the section's
            // length, and MergeFrom receives an empty list.
            array->ResetSingle(length, settings.resolution, CRynSegment::kFillEvents);
            ComposeMelody(*array, sources, formulas, true, part.controllerState, nullptr, 980);
            part.rangeSetting = RangeOf(kind, *array);
            destination.SetTrackArray(j, *array);
        }
        parts.SetAt(index, part);
    }
    FinishBuild(destination, settings);
}
