// The renderings of repeat and autostyle cells kept beside each track.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynStyleLookup.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/events/SegmentEventKinds.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynHarmonyArray.h"
#include "music/tracks/RynScaleArray.h"
#include "music/tracks/RynTranslator.h"
#include "platform/core/MulDiv.h"

namespace {
// Keeps, beside each track's cells, parallel arrays with the events that autostyle and repeat
// cells play. UpdateAutostyles fills a style context per track and passes it to the installed
// renderer. UpdateRepeats lays out blank entries and fills the repeat cells through
// RenderRepeatCell, which takes the source cell's events and, for melodies, moves them to the
// harmony under the repeat. A repeat of an autostyle cell reads that cell's rendering, so
// autostyles have to be rendered before repeats. ResolveSegment, RenderTrack and FlattenAll hand
// both arrays to the track. In a style document (m_style not 0) neither kind is rendered.
constexpr uint16_t kFileId = 2162;

// Until the style layer installs its renderer, no style is known: one empty cell per cell.
void RenderNoStyle(CRynStyleManager*, CRynSegmentArray& rendering, const RynStyleContext& context, int32_t)
{
    CVrxTraceScope trace(kFileId, 8);
    rendering.RemoveAll();
    // Without a track there are no cells to mirror, so the rendering ends up empty instead of
    // keeping its former cells.
    if (context.track == nullptr)
        return;
    for (int i = 0; i < context.track->GetCount(); ++i) {
        std::unique_ptr<CRynSegment> cell = rendering.CreateSegment();
        cell->SetLength(context.track->GetLength(i), context.resolution);
        rendering.Add(*cell);
    }
}

// One renderer serves every section. It is never null, because RynSetAutostyleRenderer turns a
// null into RenderNoStyle, so RynRenderAutostyles can call it without a test.
RynAutostyleRenderer g_renderer = RenderNoStyle;

uint32_t Traits(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 9);
    return GetKindTraits(RynTrackKind(trackId));
}

// A setting missing from the controller state reads as 0, just like one set to 0. Reharmonized
// counts on this: a part without a repeat mode keeps its notes as they are.
uint16_t PartSetting(const RynPartRecord& part, uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 10);
    const CKepEventKernel* event = part.controllerState.Find(kind);
    return event != nullptr ? event->GetWord(0) : 0;
}

// A melody repeat played over other harmony: the notes moved from the harmony under the
// source cell to the harmony under the repeat cell; null when they stay as they are.
std::unique_ptr<CRynSegment> Reharmonized(const CRynSegment& filled, const CRynSegmentArray& cells,
                                          const RynPartRecord& part, const CRynSegmentArray& harmony,
                                          const KepRange& sourceSpan, const KepRange& targetSpan)
{
    CVrxTraceScope trace(kFileId, 11);
    const auto* source = dynamic_cast<const CRynHarmonyArray*>(&harmony);
    if (source == nullptr || part.rangeSetting.GetType() != RYN_SEG_NOTE_RANGE)
        return nullptr;
    const uint16_t repeatMode = PartSetting(part, RYN_MUSIC_REPEAT_MODE);
    if (repeatMode == 0)
        return nullptr;
    const int32_t length = filled.GetLength();
    CRynScaleArray before;
    CRynScaleArray after;
    // Both harmonies are asked for over the length of the repeat cell, so that the translator
    // compares them on the same offsets, 0 to length, even where the source cell is shorter or
    // longer.
    if (!source->FillFrom(before, sourceSpan.first, sourceSpan.last, length, false) ||
        !source->FillFrom(after, targetSpan.first, targetSpan.last, length, false))
        return nullptr;
    const uint8_t low = part.rangeSetting.GetByte(0);
    const uint8_t high = part.rangeSetting.GetByte(1);
    CRynTranslator translator;
    // The same low and high limits go in on both sides, so only the harmony differs between them.
    translator.Build(0, length, before, low, high, after, low, high);
    std::unique_ptr<CRynSegment> moved = cells.CreateSegment();
    moved->SetLength(length, filled.GetResolution());
    translator.Apply(*moved, 0, filled, PartSetting(part, RYN_MUSIC_CHANGE_MODE), repeatMode == 1, false);
    return moved;
}
} // namespace

void RynSetAutostyleRenderer(RynAutostyleRenderer renderer)
{
    CVrxTraceScope trace(kFileId, 12);
    g_renderer = renderer ? renderer : RenderNoStyle;
}

void RynRenderAutostyles(CRynStyleManager* manager, CRynSegmentArray& rendering, const RynStyleContext& context,
                         int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 13);
    g_renderer(manager, rendering, context, pickupBars);
}

// Renders the given tracks, or all of them for a null list, and returns the range affected. A null
// manager or a style document drops every rendering and reports the whole section, even if only
// some tracks were named. With clear, the result is the whole section if entries were held,
// otherwise the none range.
RynCellRange CRynSection::UpdateAutostyles(const std::vector<int>* tracks, bool clear)
{
    CVrxTraceScope trace(kFileId, 1);
    const RynCellRange whole = GetWholeRange(false);
    if (clear) {
        const bool any = !m_autostyles.empty();
        m_autostyles.clear();
        return any ? whole : kRynNoneCellRange;
    }
    RynCellRange result = kRynNoneCellRange;
    CRynStyleManager* manager = m_refex ? m_refex->GetStyleManager() : nullptr;
    std::vector<int> all;
    if (tracks == nullptr || manager == nullptr || m_style != 0) {
        m_autostyles.clear();
        m_autostyles.resize(size_t(GetTrackCount()));
        for (int i = 0; i < GetTrackCount(); ++i)
            all.push_back(i);
        tracks = &all;
        result = whole;
    }
    // Needed for a named list too: after a clear the vector is empty, and the loop below indexes
    // it by track.
    m_autostyles.resize(size_t(GetTrackCount()));
    std::vector<std::string> names;
    if (manager == nullptr || m_style != 0 || m_parts->GetStyleNames(names) == 0)
        return result;
    for (int track : *tracks) {
        UnionCellRect(result, {0, track, GetLength(), track});
        const RynPartRecord& part = *m_parts->GetAt(track);
        // A null entry keeps a rendering from an earlier style from being played once the part has
        // no style.
        if (!KindHasAutostyle(Traits(part.trackId)) || part.styleName.empty()) {
            m_autostyles[size_t(track)].reset();
            continue;
        }
        if (!m_autostyles[size_t(track)])
            m_autostyles[size_t(track)] = m_tracks[size_t(track)]->CreateLike();
        RynStyleContext context;
        FillStyleContext(context, track);
        RynRenderAutostyles(manager, *m_autostyles[size_t(track)], context, m_descriptor.pickupBars);
    }
    return result;
}

// Redoes only tracks that hold a rendering and whose style depends on the tempo. The context takes
// its tempo from m_tempo, so the new value must be stored before this call. After a clear
// m_autostyles is shorter than the track list, hence the second bound of the loop.
void CRynSection::RestyleForTempo()
{
    CVrxTraceScope trace(kFileId, 7);
    CRynStyleManager* manager = m_refex ? m_refex->GetStyleManager() : nullptr;
    if (m_suspended || manager == nullptr || m_style != 0)
        return;
    std::vector<int> tracks;
    for (int i = 0; i < GetTrackCount() && size_t(i) < m_autostyles.size(); ++i) {
        if (m_autostyles[size_t(i)] && RynStyleFollowsTempo(manager, m_parts->GetAt(i)->styleName))
            tracks.push_back(i);
    }
    if (!tracks.empty())
        UpdateAutostyles(&tracks, false);
}

// Leaves one entry per cell on tracks whose kind has repeats, and a null entry on other tracks and
// on harmony tracks. A style document gets null entries alone and returns before any cell is
// rendered.
RynCellRange CRynSection::UpdateRepeats(const std::vector<int>* tracks, bool clear)
{
    CVrxTraceScope trace(kFileId, 2);
    const RynCellRange whole = GetWholeRange(false);
    if (clear) {
        const bool any = !m_repeats.empty();
        m_repeats.clear();
        m_repeatsPending.clear();
        return any ? whole : kRynNoneCellRange;
    }
    RynCellRange result = kRynNoneCellRange;
    std::vector<int> all;
    if (tracks == nullptr || m_style != 0) {
        m_repeats.clear();
        m_repeats.resize(size_t(GetTrackCount()));
        m_repeatsPending.clear();
        for (int i = 0; i < GetTrackCount(); ++i)
            all.push_back(i);
        tracks = &all;
        result = whole;
        if (m_style != 0)
            return result;
    }
    m_repeats.resize(size_t(GetTrackCount()));
    m_repeatsPending.resize(size_t(GetTrackCount()));
    for (int track : *tracks) {
        UnionCellRect(result, {0, track, GetLength(), track});
        std::vector<bool>& pending = m_repeatsPending[size_t(track)];
        pending.clear();
        const uint32_t traits = Traits(GetTrackId(track));
        if (!KindHasRepeat(traits) || KindIsHarmony(traits)) {
            m_repeats[size_t(track)].reset();
            continue;
        }
        const CRynSegmentArray& cells = *m_tracks[size_t(track)];
        std::unique_ptr<CRynSegmentArray>& entry = m_repeats[size_t(track)];
        if (!entry)
            entry = cells.CreateLike();
        entry->RemoveAll();
        // All false at first; true marks a cell whose entry is still blank. Cell 0 stays false, as
        // it has no cell before it to repeat.
        pending.resize(size_t(cells.GetCount()));
        // Every cell gets its entry, but only repeat cells are rendered now: the others are
        // never played from theirs, and rendering them (a melody part reharmonized at every
        // bar) was most of a styled song's load. The source is carried along the track: a
        // search back from every cell would make a long run of repeats quadratic.
        int source = 0;
        for (int j = 0; j < cells.GetCount(); ++j) {
            std::unique_ptr<CRynSegment> blank = cells.CreateSegment();
            blank->SetLength(cells.GetLength(j), m_resolution);
            entry->Add(std::move(blank));
            if (j == 0)
                continue;
            // The source moves on only past a cell that is not a repeat. For events, repeat,
            // repeat, events, repeat it is 0 for cells 1 to 3 and 3 for cell 4, so a chain of
            // repeats reads the original cell each time.
            if (cells.GetAt(j - 1)->GetFillMode() != CRynSegment::kFillRepeat)
                source = j - 1;
            if (cells.GetAt(j)->GetFillMode() == CRynSegment::kFillRepeat)
                RenderRepeatCell(track, j, source);
            else
                pending[size_t(j)] = true;
        }
    }
    return result;
}

// Entry j must already exist with its length set, as UpdateRepeats leaves it. A source that is
// itself a repeat passes no events on.
void CRynSection::RenderRepeatCell(int track, int j, int source) const
{
    CVrxTraceScope trace(kFileId, 5);
    const CRynSegmentArray& cells = *m_tracks[size_t(track)];
    CRynSegmentArray& entry = *m_repeats[size_t(track)];
    const CRynSegmentArray* autostyles = GetAutostyleArray(track);
    const CRynSegmentArray* harmony = HarmonySource();
    // Filled in place: filling a cell of its own and adding it would copy every repeated
    // event once more.
    CRynSegment& filled = *entry.GetAt(j);
    const CRynSegment* content = cells.GetAt(source);
    // The events of an autostyle cell lie in its rendering. If there is none, content stays in
    // autostyle mode, fails the next test and the repeat remains blank.
    if (content->GetFillMode() == CRynSegment::kFillAutostyle && autostyles != nullptr &&
        source < autostyles->GetCount())
        content = autostyles->GetAt(source);
    if (content->GetFillMode() == CRynSegment::kFillEvents && content->GetLength() > 0)
        filled.FillFrom(content, false);
    // Only kind 4 is moved to other harmony; other kinds repeat literally. The filled reference
    // must not be used after SetAt replaces the entry.
    if (harmony != nullptr && RynTrackKind(GetTrackId(track)) == 4 && !filled.IsEmpty()) {
        if (const auto moved = Reharmonized(filled, cells, *m_parts->GetAt(track), *harmony,
                                            cells.GetRange(source), cells.GetRange(j)))
            entry.SetAt(j, *moved);
    }
}

// The context only borrows: its pointers lead into the section's bars, tracks and parts, so it
// must not outlive an edit of them.
void CRynSection::FillStyleContext(RynStyleContext& context, int track) const
{
    CVrxTraceScope trace(kFileId, 3);
    const RynPartRecord& part = *m_parts->GetAt(track);
    context.resolution = m_resolution;
    // Bit 14 as 0 or 1: flags of 0x4000 give 1, flags of 0x3FFF give 0.
    context.compoundFlag = (m_styleFlags >> 14) & 1;
    context.bars = m_bars.get();
    context.harmony = HarmonySource();
    context.track = m_tracks[size_t(track)].get();
    const CKepEventKernel* linked = m_parts->GetLinkedRange(part.trackId);
    // The part's own range wins, and the linked one serves only when the own one is null. With
    // neither, the pointer still leads to the part's null setting, so range itself is never null.
    context.range = !part.rangeSetting.IsNull() || linked == nullptr ? &part.rangeSetting : linked;
    context.part = &part;
    context.tempo = m_tempo;
}

const CRynSegment* CRynSection::ResolveSegment(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (!TrackOk(track, 3997))
        return nullptr;
    // The renderings go along because the events of repeat and autostyle cells are kept there and
    // not in the cells.
    return m_tracks[size_t(track)]->ResolveSegment(segment, GetRepeatArray(track), GetAutostyleArray(track));
}

std::unique_ptr<CRynSegment> CRynSection::RenderTrack(int track) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (!TrackOk(track, 4011))
        return nullptr;
    return m_tracks[size_t(track)]->RenderWhole(m_resolution, GetRepeatArray(track), GetAutostyleArray(track));
}

// Each track is flattened from its renderings, so both kinds must be up to date when this is
// called.
void CRynSection::FlattenAll(bool autostyleToEvents, bool join, int32_t value1, int32_t value2, bool velocity,
                             uint8_t highest, uint8_t lowest)
{
    CVrxTraceScope trace(kFileId, 4);
    for (int track = 0; track < GetTrackCount(); ++track)
        m_tracks[size_t(track)]->Flatten(autostyleToEvents, join, value1, value2, velocity, highest, lowest,
                                         GetRepeatArray(track), GetAutostyleArray(track));
}
