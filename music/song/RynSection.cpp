/*
 * Gives checked access to a section's bars and tracks, and keeps what is computed from them in
 * step. The bar array feeds the timeline, markers, tempo map and factor curves; the chord track
 * feeds a derived scale track; autostyle and repeat renderings are updated after those, in that
 * order. Suspending empties all of this and resuming rebuilds it, so the getters for bar-derived
 * data assert in between. Time conversion uses the tempo map inside the section and the section's
 * own tempo outside it. The Record methods hand current cells to the undo manager.
 */
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepTempoArray.h"
#include "framework/foundation/KepValueArray.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSectionEdit.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynMarkerIndex.h"
#include "music/tracks/RynScaleArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2339;
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kScaleTrack = 0x0300;
} // namespace

CRynSection::CRynSection(CRynSectionRefex* refex, CRynUndoManager* undo)
    : m_refex(refex), m_undo(undo), m_parts(std::make_unique<CRynSongParts>()),
      m_bars(std::make_unique<CRynControlArray>()), m_timeline(std::make_unique<CRynTimeSigArray>()),
      m_markers(std::make_unique<CRynMarkerIndex>()), m_tempoMap(std::make_unique<CKepTempoArray>()),
      m_volumeCurve(std::make_unique<CKepValueArray>()), m_tempoCurve(std::make_unique<CKepValueArray>())
{
}

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// deleting them needs the complete types.
CRynSection::~CRynSection()
{
    CVrxTraceScope trace(kFileId, 60);
    ClearRenderings();
}

void CRynSection::Attach(CRynSectionRefex* refex, CRynUndoManager* undo)
{
    CVrxTraceScope trace(kFileId, 1);
    // The check comes before either assignment, so a rejected call leaves both old pointers in
    // place. A null undo manager is accepted: the Record methods then do nothing.
    if (refex == nullptr) {
        AssertFail(197);
        return;
    }
    m_refex = refex;
    m_undo = undo;
}

int CRynSection::GetTrackCount() const
{
    CVrxTraceScope trace(kFileId, 61);
    return int(m_tracks.size());
}

int CRynSection::GetBarCount() const
{
    CVrxTraceScope trace(kFileId, 62);
    return m_bars->GetCount();
}

int32_t CRynSection::GetLength() const
{
    CVrxTraceScope trace(kFileId, 63);
    return m_bars->GetTotalLength();
}

RynCellRange CRynSection::GetWholeRange(bool withBars) const
{
    CVrxTraceScope trace(kFileId, 64);
    // Row -1 stands for the bar array. With three tracks and a length of 7680 the range is {0, -1,
    // 7680, 2} with bars and {0, 0, 7680, 2} without.
    return {0, withBars ? -1 : 0, GetLength(), GetTrackCount() - 1};
}

int32_t CRynSection::GetPickupLength() const
{
    CVrxTraceScope trace(kFileId, 83);
    int32_t length = 0;
    // The descriptor may name more pickup bars than exist, so the count is capped: 2 pickup bars
    // in a one-bar section add up that one bar.
    const int pickups = std::min(int(m_descriptor.pickupBars), GetBarCount());
    for (int bar = 0; bar < pickups; ++bar)
        length += m_bars->GetLength(bar);
    return length;
}

int32_t CRynSection::GetBarTicks() const
{
    CVrxTraceScope trace(kFileId, 65);
    return ::GetBarTicks(m_meter, m_resolution);
}

// The check number goes to AssertFail and differs between callers, so it tells which one passed
// the bad index. Callers must still act on the false result, since execution continues after the
// assertion.
bool CRynSection::TrackOk(int track, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 53);
    if (track >= 0 && track < GetTrackCount())
        return true;
    AssertFail(check);
    return false;
}

CRynSegmentArray* CRynSection::TrackArray(int track) const
{
    CVrxTraceScope trace(kFileId, 66);
    // Unlike GetTrackArray, which asserts on -1, this accepts it as the bar row, so edits can
    // treat bars and tracks alike.
    if (track == -1)
        return m_bars.get();
    return TrackOk(track, 4526) ? m_tracks[size_t(track)].get() : nullptr;
}

const CRynSegmentArray* CRynSection::GetTrackArray(int track) const
{
    CVrxTraceScope trace(kFileId, 67);
    return TrackOk(track, 1576) ? m_tracks[size_t(track)].get() : nullptr;
}

const CRynSegmentArray* CRynSection::GetAutostyleArray(int track) const
{
    CVrxTraceScope trace(kFileId, 68);
    // The rendering list can be shorter than the track list, for instance empty after
    // ClearRenderings. A valid track without a rendering therefore gives null with no assertion.
    if (!TrackOk(track, 1587) || size_t(track) >= m_autostyles.size())
        return nullptr;
    return m_autostyles[size_t(track)].get();
}

const CRynSegmentArray* CRynSection::GetRepeatArray(int track) const
{
    CVrxTraceScope trace(kFileId, 69);
    if (!TrackOk(track, 1601) || size_t(track) >= m_repeats.size())
        return nullptr;
    return m_repeats[size_t(track)].get();
}

int CRynSection::GetSegmentCount(int track) const
{
    CVrxTraceScope trace(kFileId, 70);
    return TrackOk(track, 1511) ? m_tracks[size_t(track)]->GetCount() : 0;
}

const CRynSegment* CRynSection::GetSegment(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 54);
    if (!TrackOk(track, 1523))
        return nullptr;
    // A bad segment index asserts here, while the autostyle and repeat getters answer null
    // quietly, because a rendering may be absent or shorter than its track.
    if (segment < 0 || segment >= m_tracks[size_t(track)]->GetCount()) {
        AssertFail(1525);
        return nullptr;
    }
    return m_tracks[size_t(track)]->GetAt(segment);
}

const CRynSegment* CRynSection::GetAutostyleSegment(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 71);
    if (!TrackOk(track, 1536))
        return nullptr;
    const CRynSegmentArray* rendering = size_t(track) < m_autostyles.size() ? m_autostyles[size_t(track)].get() : nullptr;
    return rendering && segment >= 0 && segment < rendering->GetCount() ? rendering->GetAt(segment) : nullptr;
}

// Renders on demand: a cell still marked pending is filled the first time it is asked for. The
// method is const but changes the mutable pending flags and the rendering, so a plain read can do
// work.
const CRynSegment* CRynSection::GetRepeatSegment(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 72);
    if (!TrackOk(track, 1551))
        return nullptr;
    const CRynSegmentArray* rendering = size_t(track) < m_repeats.size() ? m_repeats[size_t(track)].get() : nullptr;
    if (!rendering || segment < 0 || segment >= rendering->GetCount())
        return nullptr;
    // Each index is tested against its own container before use, as the pending flags, the
    // rendering and the track may differ in length. The last test keeps the cell index within the
    // track before it is rendered.
    if (size_t(track) < m_repeatsPending.size() && size_t(segment) < m_repeatsPending[size_t(track)].size()
        && m_repeatsPending[size_t(track)][size_t(segment)] && segment < m_tracks[size_t(track)]->GetCount()) {
        // Clearing the flag makes this a one-time step; later calls return the stored rendering.
        // The search for the source starts at the cell before this one, so cell 5 searches from
        // cell 4.
        m_repeatsPending[size_t(track)][size_t(segment)] = false;
        RenderRepeatCell(track, segment, m_tracks[size_t(track)]->FindRepeatSource(segment - 1));
    }
    return rendering->GetAt(segment);
}

const CRynTimeSigArray& CRynSection::GetTimeline() const
{
    CVrxTraceScope trace(kFileId, 55);
    // Suspending empties the timeline, so a caller in that state would read no bars. The assertion
    // reports it, and the reference returned is still valid.
    if (m_suspended)
        AssertFail(1010);
    return *m_timeline;
}

const CKepTempoArray& CRynSection::GetTempoMap() const
{
    CVrxTraceScope trace(kFileId, 56);
    if (m_suspended)
        AssertFail(1076);
    return *m_tempoMap;
}

const CKepValueArray& CRynSection::GetFactorCurve(bool tempo) const
{
    CVrxTraceScope trace(kFileId, 57);
    if (m_suspended)
        AssertFail(1087);
    return tempo ? *m_tempoCurve : *m_volumeCurve;
}

bool CRynSection::HasMarker(int bar) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_suspended)
        AssertFail(1021);
    if (m_markers->FindExact(bar) != KEP_NONE)
        return true;
    // A bar counts as marked even without an index entry if its control cell carries a marker key
    // or substyle. The range test must come first because it guards both array reads.
    return bar >= 0 && bar < GetBarCount() && (m_bars->GetMarkerKey(bar) != 0 || m_bars->GetMarkerSubstyle(bar) != 0);
}

int CRynSection::GetMarkerText(std::string& text, int bar) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (m_suspended)
        AssertFail(1037);
    m_markers->ToText(text);
    // The text is filled in whatever bar is passed; the bar only selects which marker index is
    // returned, and KEP_NONE asks for the text alone.
    return bar == KEP_NONE ? KEP_NONE : m_markers->FindAtOrBefore(bar);
}

std::string CRynSection::GetMarkerLabelAt(int bar) const
{
    CVrxTraceScope trace(kFileId, 58);
    if (m_suspended)
        AssertFail(1049);
    const int index = m_markers->FindExact(bar);
    return index == KEP_NONE ? std::string() : m_markers->GetLabel(index);
}

std::string CRynSection::GetMarkerLabel(int bar) const
{
    CVrxTraceScope trace(kFileId, 59);
    if (m_suspended)
        AssertFail(1064);
    const int index = m_markers->FindAtOrBefore(bar);
    // Bars before the first marker have nothing to find, so both KEP_NONE and any other negative
    // index give an empty label.
    return index == KEP_NONE || index < 0 ? std::string() : m_markers->GetLabel(index);
}

CRynFormulaSettings* CRynSection::GetFormulaSet(bool chords) const
{
    CVrxTraceScope trace(kFileId, 73);
    return m_refex ? m_refex->GetFormulaSet(chords ? 1 : 3) : nullptr;
}

int CRynSection::FindTrack(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 74);
    // The position in the part list is also used as an index into m_tracks, so parts and track
    // arrays must stay in the same order.
    return m_parts->Find(trackId);
}

uint16_t CRynSection::GetTrackId(int track) const
{
    CVrxTraceScope trace(kFileId, 75);
    const RynPartRecord* part = track >= 0 && track < m_parts->GetCount() ? m_parts->GetAt(track) : nullptr;
    // Zero means no such track; RecordTrack and RecordSegment also use it as the id of the bar
    // array.
    return part ? part->trackId : 0;
}

// Volume is only stored, while tempo also feeds the tempo map, which is rebuilt on every tempo
// call. Style cells are refilled only if the value really changed, and after m_tempo and the map
// hold the new one.
void CRynSection::SetTempoOrVolume(bool tempo, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!tempo) {
        m_volume = value;
        return;
    }
    const bool changed = m_tempo != value;
    m_tempo = value;
    m_bars->BuildTempoMap(*m_tempoMap, m_resolution, m_tempo, m_timingStep);
    if (changed)
        RestyleForTempo();
}

void CRynSection::GetInitialState(CKepEventState& state) const
{
    CVrxTraceScope trace(kFileId, 5);
    state.RemoveAll();
    CRynMusicEvent event;
    state.SetEvent(event.SetTimeSig(m_meter));
    state.SetEvent(event.SetKeySig(m_key));
    state.SetEvent(event.SetTempo(m_tempo, m_tempo));
    state.SetEvent(event.SetMasterVolume(m_volume, m_volume));
}

// The three lists are dropped together because a pending flag refers to a cell in the repeat
// rendering of the same track.
void CRynSection::ClearRenderings()
{
    CVrxTraceScope trace(kFileId, 76);
    m_autostyles.clear();
    m_repeats.clear();
    m_repeatsPending.clear();
}

void CRynSection::ResetDerived()
{
    CVrxTraceScope trace(kFileId, 77);
    UpdateDerivedData(true);
    m_derivedScale.reset();
    ClearRenderings();
}

RynCellRange CRynSection::SetSuspendUpdates(bool suspend)
{
    CVrxTraceScope trace(kFileId, 6);
    // Suspension is a plain flag, not a counter: a second suspend, or a resume without one,
    // asserts and changes nothing, so calls must come in pairs.
    if (suspend == m_suspended) {
        AssertFail(618);
        return kRynNoneCellRange;
    }
    // The flag changes before the rebuild, so on resuming the getters that assert during
    // suspension can already be used by the steps below.
    m_suspended = suspend;
    if (suspend) {
        ResetDerived();
        return kRynNoneCellRange;
    }
    UpdateDerivedData(false);
    UpdateDerivedScale(false);
    UpdateAutostyles(nullptr, false);
    return UpdateRepeats(nullptr, false);
}

void CRynSection::SetBatchMode(bool batch)
{
    CVrxTraceScope trace(kFileId, 7);
    if (batch == m_batch) {
        AssertFail(654);
        return;
    }
    m_batch = batch;
}

void CRynSection::UpdateDerivedData(bool clear)
{
    CVrxTraceScope trace(kFileId, 8);
    if (clear) {
        // The resolution is KEP_NONE until the section is set up, and the timeline is then given 0
        // instead of that marker value.
        m_timeline->Reset(m_resolution == KEP_NONE ? 0 : m_resolution);
        m_markers->RemoveAll();
        m_tempoMap->RemoveAll();
        m_tempoCurve->RemoveAll();
        m_volumeCurve->RemoveAll();
        return;
    }
    m_bars->FillTimeSigArray(*m_timeline, m_resolution);
    m_bars->BuildMarkerIndex(*m_markers, m_descriptor.pickupBars);
    m_bars->BuildTempoMap(*m_tempoMap, m_resolution, m_tempo, m_timingStep);
    // The flag selects the factor as in GetFactorCurve: true for tempo, false for volume.
    m_bars->BuildFactorCurve(*m_tempoCurve, true);
    m_bars->BuildFactorCurve(*m_volumeCurve, false);
}

void CRynSection::UpdateDerivedScale(bool clear)
{
    CVrxTraceScope trace(kFileId, 9);
    const int chord = FindTrack(kChordTrack);
    const CRynFormulaSettings* scales = GetFormulaSet(false);
    // A scale track is derived only when there is a chord track to derive it from and no scale
    // track of the section's own. Adding a scale track therefore removes the derived one at the
    // next update.
    if (clear || chord == KEP_NONE || FindTrack(kScaleTrack) != KEP_NONE) {
        m_derivedScale.reset();
        return;
    }
    if (!m_derivedScale)
        m_derivedScale = std::make_unique<CRynScaleArray>();
    if (scales != nullptr) {
        m_derivedScale->ScalesFromChords(*m_tracks[size_t(chord)], *scales);
    } else {
        // Without a scale type set the derived track keeps the chord layout with no scales.
        m_derivedScale->ResetLike(*m_tracks[size_t(chord)], false, true);
    }
}

RynCellRange CRynSection::RefreshAll()
{
    CVrxTraceScope trace(kFileId, 10);
    // Nothing is lost by returning early, since resuming rebuilds everything.
    if (m_suspended)
        return kRynNoneCellRange;
    UpdateDerivedData(false);
    UpdateDerivedScale(false);
    // Both updates report the cells they changed, and the union lets the caller redraw them in one
    // go.
    RynCellRange result = UpdateAutostyles(nullptr, false);
    UnionCellRect(result, UpdateRepeats(nullptr, false));
    return result;
}

int32_t CRynSection::TicksToMilliseconds(int bar, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 11);
    const int n = GetBarCount();
    const int32_t barTicks = GetBarTicks();
    // Tempo is held in tenths of a beat per minute: 1200 is 120 beats and gives 500000
    // microseconds per quarter. A zero tempo gives 0, which avoids the division.
    const int32_t usPerQuarter = m_tempo == 0 ? 0 : 600000000 / m_tempo;
    // Bars before the start have no tempo map entry, so they run at the section tempo and meter.
    // At tempo 1200, resolution 480 and 1920 ticks a bar, bar -1 tick 0 is 500000 * -1920 / 480000
    // = -2000 ms.
    if (bar < 0)
        return MulDiv(usPerQuarter, tick + bar * barTicks, m_resolution * 1000);
    if (bar < n)
        return m_tempoMap->TickToMs(m_timeline->GetBarStart(bar) + tick);
    // Past the end the same rule continues from the map's total time: in a four-bar section with
    // the values above, bar 5 tick 0 lies 2000 ms after the total.
    return MulDiv(usPerQuarter, tick + barTicks * (bar - n), m_resolution * 1000) + m_tempoMap->GetTotalMs();
}

void CRynSection::MillisecondsToPosition(int32_t ms, int& bar, int32_t& tick) const
{
    CVrxTraceScope trace(kFileId, 12);
    const int32_t length = GetLength();
    const int32_t last = length > 0 ? m_tempoMap->TickToMs(length - 1) : 0;
    const int32_t barTicks = GetBarTicks();
    // Here the value is a divisor, so a zero tempo falls back to 1 where TicksToMilliseconds uses
    // 0.
    const int32_t usPerQuarter = m_tempo == 0 ? 1 : 600000000 / m_tempo;
    if (ms < 0) {
        const int32_t t = MulDiv(ms, m_resolution * 1000, usPerQuarter);
        // Division truncates towards zero, so the extra -1 moves to the bar that holds the tick.
        // With tempo 1200, resolution 480 and 1920 ticks a bar, -500 ms is t = -480, giving bar -1
        // and tick 1440.
        bar = t / barTicks - 1;
        tick = t - barTicks * bar;
    } else if (ms > last) {
        // Counts from the end of the map at the section tempo. With four bars totalling 8000 ms,
        // 10500 ms leaves 2500 ms or 2400 ticks, which is bar 5, tick 480.
        const int32_t t = MulDiv(ms - m_tempoMap->GetTotalMs(), m_resolution * 1000, usPerQuarter);
        bar = GetBarCount() + t / barTicks;
        tick = t - barTicks * (t / barTicks);
    } else {
        const int32_t t = m_tempoMap->MsToTick(ms);
        bar = m_timeline->FindBar(t);
        tick = t - m_timeline->GetBarStart(bar);
    }
}

// Hands over the array as it stands, so it has to run before the edit that overwrites it. The
// track must be -1 or a valid row, because it indexes m_tracks directly.
void CRynSection::RecordTrack(int track) const
{
    CVrxTraceScope trace(kFileId, 78);
    if (m_undo == nullptr)
        return;
    const CRynSegmentArray* array = track == -1 ? m_bars.get() : m_tracks[size_t(track)].get();
    m_undo->RecordTrackArray(m_descriptor.id, track == -1 ? 0 : GetTrackId(track), array);
}

void CRynSection::RecordBars() const
{
    CVrxTraceScope trace(kFileId, 79);
    RecordTrack(-1);
}

// Records one cell instead of the whole array, under the same rules as RecordTrack; the segment
// must exist in that array.
void CRynSection::RecordSegment(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 80);
    if (m_undo == nullptr)
        return;
    const CRynSegmentArray* array = track == -1 ? m_bars.get() : m_tracks[size_t(track)].get();
    m_undo->RecordSegment(m_descriptor.id, track == -1 ? 0 : GetTrackId(track), segment, array->GetAt(segment));
}

const CRynSegmentArray* CRynSection::HarmonySource() const
{
    CVrxTraceScope trace(kFileId, 81);
    // The section's own scale track takes precedence over the derived one. The result is null when
    // there is neither, as in a section without a chord track, so callers must test it.
    const int scale = FindTrack(kScaleTrack);
    if (scale != KEP_NONE)
        return m_tracks[size_t(scale)].get();
    return m_derivedScale.get();
}

bool CRynSection::IsHarmonyTrack(int track) const
{
    CVrxTraceScope trace(kFileId, 82);
    const int32_t kind = RynTrackKind(GetTrackId(track));
    // Kinds 1 and 3 are chords and scales, the same numbers GetFormulaSet uses to pick a set.
    return kind == 1 || kind == 3;
}
