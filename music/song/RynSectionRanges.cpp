// Commands on a selected range: join, split, clear, fill modes, and autostyle conversion.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSectionEdit.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2168;

uint32_t Traits(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 7);
    return GetKindTraits(RynTrackKind(trackId));
}
} // namespace

// Joins, in each track, the cells the range touches into one. With test set, it returns the given
// range at the first track with something to join and writes nothing. Otherwise it follows the
// order the edits here share: snapshot, record, change, follow-up, rebuild.
RynCellRange CRynSection::JoinRange(const RynCellRange& range, bool test)
{
    CVrxTraceScope trace(kFileId, 1);
    if (IsNoneRange(range)) {
        AssertFail(2910);
        return kRynNoneCellRange;
    }
    EditScope scope;
    if (!test)
        BeginEdit(scope, range.firstTrack, range.lastTrack);
    RynCellRange result = kRynNoneCellRange;
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (!TrackOk(track, 2910))
            break;
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        const int first = array.IndexAt(range.firstPosition);
        // The end is exclusive. With cells at 0, 960 and 1920, a range of 0 to 1920 looks up tick
        // 1919 and joins the first two cells only.
        const int last = array.IndexAt(range.lastPosition - 1);
        // A track where both ends lie in the same cell has nothing to join.
        if (first == KEP_NONE || last == KEP_NONE || first == last)
            continue;
        if (test)
            return range;
        RecordTrack(track);
        // The merge takes whole cells, so the span runs from the start of the first to the end of
        // the last, even where the range begins or ends inside them.
        const KepRange span {array.GetStart(first), array.GetRange(last).last};
        uint16_t mode = 0;
        // A merged cell can have just one fill mode. When the cells differ, the repeat and
        // autostyle ones are turned into plain events before the merge.
        if (!array.GetUniformFillMode(span, mode)) {
            array.ConvertFillMode(span, CRynSegment::kFillRepeat, CRynSegment::kFillEvents, GetRepeatArray(track),
                                  GetAutostyleArray(track));
            array.ConvertFillMode(span, CRynSegment::kFillAutostyle, CRynSegment::kFillEvents, GetRepeatArray(track),
                                  GetAutostyleArray(track));
        }
        IncludeSpanOnTrack(result, array.MergeSegments(first, last), track);
        // A harmony track only sets the flag here, because RebuildAfter then adds the melody
        // tracks that depend on it. Other tracks need just their own renderings rebuilt.
        if (IsHarmonyTrack(track)) {
            scope.harmonyChanged = true;
        } else {
            RynSectionEdit::AddOnce(scope.autostyleTracks, track);
            RynSectionEdit::AddOnce(scope.repeatTracks, track);
        }
    }
    if (!IsNoneRange(result)) {
        m_modified = true;
        FinishFollowUp(scope, result.firstPosition, result.lastPosition, result);
        RebuildAfter(scope, result);
    }
    return result;
}

// Splits in up to four stages and stops after the first one that cuts something: the start of the
// range, its end, the bar starts inside it, then the middles of harmony cells. Repeating the
// command therefore cuts finer. With one cell from 0 to 3840, bars of 1920 and a range of 960 to
// 2880, the first call cuts at 960, the second at 2880 and the third at 1920.
RynCellRange CRynSection::SplitRange(const RynCellRange& range, bool test)
{
    CVrxTraceScope trace(kFileId, 2);
    if (IsNoneRange(range)) {
        AssertFail(3011);
        return kRynNoneCellRange;
    }
    EditScope scope;
    if (!test)
        BeginEdit(scope, range.firstTrack, range.lastTrack);
    RynCellRange result = kRynNoneCellRange;
    // Set only in a test run. It ends the loop over the tracks and makes the stage report success,
    // so the later stages are not tried.
    bool wouldChange = false;
    const auto split = [&](int track, const std::vector<int32_t>& ticks) {
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        bool recorded = false;
        for (int32_t tick : ticks) {
            // Ticks on an existing boundary or at the ends of the track cut nothing. This is how a
            // stage that is already done falls through to the next.
            if (tick <= 0 || tick >= array.GetTotalLength() || array.IsBoundary(tick))
                continue;
            if (test) {
                wouldChange = true;
                return;
            }
            // The track is recorded once, before its first cut; recording it again would take in a
            // state that is already partly split.
            if (!recorded)
                RecordTrack(track);
            recorded = true;
            IncludeSpanOnTrack(result, array.SplitAt(tick), track);
        }
        if (recorded) {
            if (IsHarmonyTrack(track)) {
                scope.harmonyChanged = true;
            } else {
                RynSectionEdit::AddOnce(scope.autostyleTracks, track);
                RynSectionEdit::AddOnce(scope.repeatTracks, track);
            }
        }
    };
    // Runs one stage over the selected tracks. The ticks of a track are listed in full before
    // split runs, so the cuts cannot disturb the walk over its cells.
    const auto stage = [&](const auto& ticksOf) {
        for (int track = range.firstTrack; track <= range.lastTrack && !wouldChange; ++track) {
            if (track >= 0 && track < GetTrackCount())
                split(track, ticksOf(track));
        }
        // A later stage starts only while result is still none, so a range found here comes from
        // the current stage.
        return wouldChange || !IsNoneRange(result);
    };
    bool done = stage([&](int) { return std::vector<int32_t> {range.firstPosition}; });
    if (!done)
        done = stage([&](int) { return std::vector<int32_t> {range.lastPosition}; });
    if (!done) {
        done = stage([&](int) {
            std::vector<int32_t> ticks;
            for (int bar = 0; bar < GetBarCount(); ++bar) {
                const int32_t start = m_bars->GetStart(bar);
                if (start > range.firstPosition && start < range.lastPosition - 1)
                    ticks.push_back(start);
            }
            return ticks;
        });
    }
    if (!done) {
        stage([&](int track) {
            std::vector<int32_t> ticks;
            // Only harmony tracks are halved; other tracks return an empty list. A cell must lie
            // wholly inside the range to be cut.
            if (!IsHarmonyTrack(track))
                return ticks;
            const CRynSegmentArray& array = *m_tracks[size_t(track)];
            for (int i = 0; i < array.GetCount(); ++i) {
                const KepRange cell = array.GetRange(i);
                const int32_t middle = GetMiddleSplit(track, i);
                if (cell.first >= range.firstPosition && cell.last <= range.lastPosition && middle != KEP_NONE)
                    ticks.push_back(middle);
            }
            return ticks;
        });
    }
    if (test)
        return wouldChange ? range : kRynNoneCellRange;
    if (!IsNoneRange(result)) {
        m_modified = true;
        FinishFollowUp(scope, result.firstPosition, result.lastPosition, result);
        RebuildAfter(scope, result);
    }
    return result;
}

// Gives the tick at which a cell is halved, rounded down to a grid of one sixth of the resolution.
// With a resolution of 480 the grid is 80, so a cell from 0 to 400 has its middle at 200 and is
// cut at 160. A bad index or a cell that is too short gives KEP_NONE.
int32_t CRynSection::GetMiddleSplit(int track, int segment) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (track < 0 || track >= GetTrackCount() || segment < 0 || segment >= GetSegmentCount(track))
        return KEP_NONE;
    const int32_t grid = MulDiv(m_resolution, 1, 6);
    const KepRange cell = m_tracks[size_t(track)]->GetRange(segment);
    // Two grid steps is the least length: the middle is then at least one step past the start, and
    // rounding down takes off less than a step, so the cut never lands on the start of the cell.
    if (grid <= 0 || cell.Length() < 2 * grid)
        return KEP_NONE;
    const int32_t middle = cell.first + cell.Length() / 2;
    return middle - middle % grid;
}

// Clears the range on the selected tracks and returns the changed cells together with those of the
// followers and renderings. It stops at the first row that TrackOk refuses, but still finishes the
// follow-up for the rows before it.
RynCellRange CRynSection::EraseRange(const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 3);
    EditScope scope;
    BeginEdit(scope, range.firstTrack, range.lastTrack);
    RynCellRange result = kRynNoneCellRange;
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (!TrackOk(track, 4526))
            break;
        RecordTrack(track);
        const KepRange changed = m_tracks[size_t(track)]->EraseRange(range.firstPosition, range.lastPosition, true);
        if (!changed.IsNone()) {
            IncludeSpanOnTrack(result, changed, track);
            if (IsHarmonyTrack(track))
                scope.harmonyChanged = true;
        }
        // Each row goes on the repeat list, even when the erase reported no change in it.
        RynSectionEdit::AddOnce(scope.repeatTracks, track);
    }
    // Only what the clear itself changed counts: the rebuilt renderings always report a range,
    // and an empty range cleared must not ask the user to save.
    const bool cleared = !IsNoneRange(result);
    // The given range is used here because result can still be none when nothing was erased.
    FinishFollowUp(scope, range.firstPosition, range.lastPosition, result);
    RebuildAfter(scope, result);
    if (cleared)
        m_modified = true;
    return result;
}

// Answers two questions for SetFillMode: whether the command can do something in the range, and
// whether the mode is already there. For kClear, applicable means that a repeat or autostyle cell
// exists and present stays false. A mode other than the three accepted ones leaves both false.
void CRynSection::CanSetFillMode(const RynCellRange& range, RynFillMode mode, bool& applicable,
                                 bool& present) const
{
    CVrxTraceScope trace(kFileId, 4);
    applicable = false;
    present = false;
    if (mode != RynFillMode::kRepeat && mode != RynFillMode::kAutostyle && mode != RynFillMode::kClear) {
        AssertFail(3383);
        return;
    }
    const KepRange span {range.firstPosition, range.lastPosition};
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (track < 0 || track >= GetTrackCount())
            continue;
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        if (mode == RynFillMode::kClear) {
            if (array.HasFillMode(CRynSegment::kFillRepeat, span) || array.HasFillMode(CRynSegment::kFillAutostyle, span))
                applicable = true;
            continue;
        }
        const uint32_t traits = Traits(GetTrackId(track));
        // Only tracks whose kind supports the mode count, so a selection without one is not
        // applicable.
        const bool counts = mode == RynFillMode::kRepeat ? KindHasRepeat(traits) != 0 : KindHasAutostyle(traits) != 0;
        if (!counts)
            continue;
        applicable = true;
        if (array.HasFillMode(uint16_t(mode), span))
            present = true;
    }
}

// Switches a fill mode on or off over the range, or clears both special modes. One cell with the
// mode on a supporting track is enough to switch it off everywhere: if only the second of two
// selected tracks repeats, the command makes that one plain and does not add a repeat to the
// first.
RynCellRange CRynSection::SetFillMode(const RynCellRange& range, RynFillMode mode)
{
    CVrxTraceScope trace(kFileId, 5);
    bool applicable = false;
    bool present = false;
    CanSetFillMode(range, mode, applicable, present);
    if (!applicable)
        return kRynNoneCellRange;
    // Clearing turns both special modes plain; a mode already present is switched off.
    const bool clearing = mode == RynFillMode::kClear;
    // The value -1 stands for no particular source mode and is used when the mode is being
    // switched on. When switching off, only cells in that mode are turned into plain events.
    const int fromMode = !clearing && present ? int(mode) : -1;
    const uint16_t toMode = !clearing && !present ? uint16_t(mode) : CRynSegment::kFillEvents;
    EditScope scope;
    BeginEdit(scope, range.firstTrack, range.lastTrack);
    RynCellRange result = kRynNoneCellRange;
    const KepRange span {range.firstPosition, range.lastPosition};
    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        if (!TrackOk(track, 4526))
            break;
        RecordTrack(track);
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        // Gathers what the cuts and the conversions change in this track, so a cut counts even if
        // the conversion after it reports nothing.
        KepRange changed = KepNoneRange;
        if (clearing) {
            changed = array.ConvertFillMode(span, CRynSegment::kFillRepeat, CRynSegment::kFillEvents,
                                            GetRepeatArray(track), GetAutostyleArray(track));
            changed.Union(array.ConvertFillMode(span, CRynSegment::kFillAutostyle, CRynSegment::kFillEvents,
                                                GetRepeatArray(track), GetAutostyleArray(track)));
        } else {
            // A cell that reaches past the range is cut at its ends first, as Split cuts it:
            // the new mode takes only the chosen bars, and the events of the others stay.
            const uint32_t traits = Traits(GetTrackId(track));
            // False when switching off, since toMode is then plain events, and also for tracks
            // whose kind lacks the mode; in both cases no cells are cut.
            const bool counts = toMode == CRynSegment::kFillRepeat ? KindHasRepeat(traits) != 0
                              : toMode == CRynSegment::kFillAutostyle ? KindHasAutostyle(traits) != 0
                                                                      : false;
            if (counts) {
                for (const int32_t tick : {range.firstPosition, range.lastPosition}) {
                    // A cell from 0 to 3840 with a range of 960 to 1920 is cut at both ticks, so
                    // only its middle part takes the mode. Ends that already lie on a boundary, or
                    // at the limits of the track, need no cut.
                    if (tick > 0 && tick < array.GetTotalLength() && !array.IsBoundary(tick)) {
                        changed.Union(array.SplitAt(tick));
                        RynSectionEdit::AddOnce(scope.autostyleTracks, track);
                    }
                }
            }
            changed.Union(array.ConvertFillMode(span, fromMode, toMode, GetRepeatArray(track), GetAutostyleArray(track)));
        }
        if (changed.IsNone())
            continue;
        RynSectionEdit::AddOnce(scope.repeatTracks, track);
        IncludeSpanOnTrack(result, changed, track);
        if (IsHarmonyTrack(track))
            scope.harmonyChanged = true;
    }
    // The follow-up runs over the chosen range, not over the cells that changed, which may reach
    // further or be none.
    FinishFollowUp(scope, range.firstPosition, range.lastPosition, result);
    RebuildAfter(scope, result);
    m_modified = true;
    return result;
}

// Turns empty cells of one track into autostyle cells: plain selects those in events mode, repeat
// those in repeat mode. A track whose kind has no autostyle is refused with an assert. It takes no
// harmony snapshot and rebuilds no renderings itself.
void CRynSection::MakeAutostyle(int track, bool plain, bool repeat)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!TrackOk(track, 3666))
        return;
    CRynSegmentArray& array = *m_tracks[size_t(track)];
    if (!KindHasAutostyle(array.GetTraits())) {
        AssertFail(3667);
        return;
    }
    // The empty cells are counted first, so the track is recorded only when at least one will be
    // converted.
    if ((plain && array.CountEmptyOfMode(CRynSegment::kFillEvents) > 0) ||
        (repeat && array.CountEmptyOfMode(CRynSegment::kFillRepeat) > 0)) {
        RecordTrack(track);
        array.MakeAutostyle(plain, repeat);
    }
}
