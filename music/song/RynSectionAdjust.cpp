// The adjust operations over a span of bars: transpose, velocity, quantize, humanize,
// swing, shift, stretch and normalize.
#include "music/song/RynSection.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/foundation/KepSoundTrack.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSectionEdit.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr uint16_t kFileId = 2167;

uint32_t TickCount()
{
    CVrxTraceScope trace(kFileId, 3);
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A nonzero trackId narrows the list to that one track without consulting the operation, and an id
// missing from parts gives an empty list. Zero asks parts for the ids that the operation can
// adjust.
std::vector<uint16_t> EligibleTracks(const CRynSongParts& parts, uint16_t operation, uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<uint16_t> ids;
    if (trackId != 0) {
        if (parts.Find(trackId) != KEP_NONE)
            ids.push_back(trackId);
    } else {
        parts.GetAdjustableParts(ids, operation);
    }
    return ids;
}
} // namespace

// The stats are reset before the bars are checked, so an invalid span hands back the defaults.
// Transposing fills only the two limits and velocity only the event figures; other operations
// leave the defaults as they are.
void CRynSection::GetAdjustStats(RynAdjustStats& stats, uint16_t operation, uint16_t trackId, int firstBar,
                                 int lastBar) const
{
    CVrxTraceScope trace(kFileId, 1);
    stats = RynAdjustStats();
    if (firstBar < 0 || lastBar < firstBar || lastBar >= GetBarCount())
        return;
    const KepRange span = m_bars->GetSpan(firstBar, lastBar);
    // Kind 1 tracks take part in the limits only when the span runs from tick 0 to the section's
    // end, since their limit comes from a setting of the part and not from events inside the span.
    const bool whole = span.first == 0 && span.last == GetLength();
    int32_t sum = 0;
    // The smallest value over the tracks wins, so a transposition within the limit suits each
    // track that set one. KEP_NONE means no limit yet and is replaced by the first value.
    const auto lower = [](int32_t& limit, int32_t value) {
        if (limit == KEP_NONE || value < limit)
            limit = value;
    };
    for (uint16_t id : EligibleTracks(*m_parts, operation, trackId)) {
        const int track = FindTrack(id);
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        const int32_t kind = RynTrackKind(id);
        if (operation == RYN_ADJUST_TRANSPOSE) {
            if (kind == 1 && whole) {
                // A base of 76 allows 64 down and 8 up; the cap after the loop then cuts the 64 to
                // 12.
                const int32_t base = m_parts->GetAt(track)->rangeSetting.GetByte(1);
                lower(stats.downLimit, base - 12);
                lower(stats.upLimit, 84 - base);
            } else if (kind == 4) {
                CKepMidiMap used;
                used.Fill(0);
                array.CollectUsedNotes(used, span);
                int lowest = -1;
                int highest = -1;
                // The map is scanned upwards, so lowest is set once while highest is overwritten
                // until the last used note. Notes 40 to 120 give limits of 40 down and 7 up, which
                // keeps shifted notes within 0 to 127.
                for (int v = 0; v < 128; ++v) {
                    if (used.GetAt(uint8_t(v)) == 0)
                        continue;
                    if (lowest < 0)
                        lowest = v;
                    highest = v;
                }
                // A track without notes in the span puts no limit on the others.
                if (lowest < 0)
                    continue;
                lower(stats.downLimit, lowest);
                lower(stats.upLimit, 127 - highest);
            }
        } else if (operation == RYN_ADJUST_VELOCITIZE) {
            // Lowest, highest and sum carry over from track to track, so the mean weighs each
            // event equally, not each track.
            stats.eventCount += array.GetVelocityStats(stats.lowest, stats.highest, sum, span);
        }
    }
    if (operation == RYN_ADJUST_TRANSPOSE) {
        // A limit that no track has set becomes 12, and a wider one is cut to 12.
        if (stats.upLimit == KEP_NONE || stats.upLimit > 12)
            stats.upLimit = 12;
        if (stats.downLimit == KEP_NONE || stats.downLimit > 12)
            stats.downLimit = 12;
    }
    // Without events there is nothing to divide by, and mean keeps its default. The division drops
    // the fraction: a sum of 250 over 3 events gives 83.
    if (operation == RYN_ADJUST_VELOCITIZE && stats.eventCount != 0)
        stats.mean = uint8_t(sum / stats.eventCount);
}

// Returns the cells that were changed, including those touched by the follow-up updates. An
// invalid bar span returns the none range before anything is recorded or edited.
RynCellRange CRynSection::Adjust(const RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 2);
    RynCellRange result = kRynNoneCellRange;
    const int firstBar = params.rangeStart;
    const int lastBar = params.rangeEnd;
    if (firstBar < 0 || lastBar < firstBar || lastBar >= GetBarCount())
        return result;
    const std::vector<uint16_t> ids = EligibleTracks(*m_parts, params.operation, params.option);
    const KepRange span = m_bars->GetSpan(firstBar, lastBar);
    EditScope scope;
    if (!ids.empty()) {
        // BeginEdit takes one unbroken run of tracks, so ids at indexes 5, 2 and 9 are passed as 2
        // to 9. The extreme start values are always replaced because ids is not empty here.
        int first = INT32_MAX;
        int last = INT32_MIN;
        for (uint16_t id : ids) {
            first = std::min(first, FindTrack(id));
            last = std::max(last, FindTrack(id));
        }
        BeginEdit(scope, first, last);
    }
    // Seeding happens once, ahead of the track loop, so the tracks do not each restart the same
    // random sequence.
    if (params.operation == RYN_ADJUST_HUMANIZE || (params.operation == RYN_ADJUST_VELOCITIZE && params.value2 == 4))
        KepSeedRandom(TickCount());
    // The keys in the bars move only when all tracks are addressed; transposing a single track
    // leaves them alone.
    if (params.operation == RYN_ADJUST_TRANSPOSE && params.option == 0) {
        RecordBars();
        m_bars->TransposeKeys(firstBar, lastBar, params.value1, m_key);
    }
    RynAdjustStats stats;
    // The stats are taken before the loop edits anything, so each track is scaled against the same
    // highest and lowest velocity. Taken inside the loop, they would drift with the tracks already
    // done.
    GetAdjustStats(stats, params.operation, params.option, firstBar, lastBar);
    for (uint16_t id : ids) {
        const int track = FindTrack(id);
        scope.excluded.push_back(id);
        const RynPartRecord& part = *m_parts->GetAt(track);
        const CKepSortIndex* linkedStarts = nullptr;
        // The start index belongs to the linked track itself and is not a copy. If that track came
        // earlier in ids, it has already been adjusted and the index reflects its new state.
        // Without the flag, a link or a matching track the pointer stays null.
        if ((part.linkFlags & RYN_LINK_RANGE) != 0 && part.firstLink != 0) {
            const int source = FindTrack(part.firstLink);
            if (source != KEP_NONE)
                linkedStarts = &m_tracks[size_t(source)]->GetStartIndex();
        }
        RecordTrack(track);
        CRynSegmentArray& array = *m_tracks[size_t(track)];
        const CRynSegmentArray* repeats = GetRepeatArray(track);
        const CRynSegmentArray* autostyles = GetAutostyleArray(track);
        KepRange changed = KepNoneRange;
        switch (params.operation) {
        case RYN_ADJUST_TRANSPOSE:
            changed = array.TransposeRange(span.first, span.last, params.value1);
            break;
        case RYN_ADJUST_VELOCITIZE:
            changed = array.VelocitizeRange(span.first, span.last, params.value2, params.value3, params.value4,
                                            stats.highest, stats.lowest);
            break;
        case RYN_ADJUST_QUANTIZE:
            changed = array.QuantizeRange(span.first, span.last, params, repeats, autostyles);
            break;
        case RYN_ADJUST_HUMANIZE:
            changed = array.HumanizeRange(span.first, span.last, params, repeats, autostyles, linkedStarts);
            break;
        case RYN_ADJUST_SWINGIZE:
            changed = array.SwingizeRange(span.first, span.last, params.value6 != 0, *m_timeline);
            break;
        case RYN_ADJUST_SHIFT:
            changed = array.ShiftRange(span.first, span.last, params, repeats, autostyles);
            break;
        case RYN_ADJUST_STRETCH:
            changed = array.StretchRange(span.first, span.last, params, repeats, autostyles);
            break;
        case RYN_ADJUST_NORMALIZE:
            changed = array.NormalizeRange(span.first, span.last, params);
            break;
        default:
            break;
        }
        // An unknown operation also ends here, since the default case leaves changed at none.
        if (changed.IsNone())
            continue;
        RynSectionEdit::AddOnce(scope.repeatTracks, track);
        IncludeSpanOnTrack(result, changed, track);
        if (IsHarmonyTrack(track))
            scope.harmonyChanged = true;
    }
    if (!IsNoneRange(result))
        FinishFollowUp(scope, result.firstPosition, result.lastPosition, result);
    scope.chords.reset();
    scope.scales.reset();
    if (!m_suspended) {
        // New harmony can affect kind 4 tracks that were not adjusted themselves, so they all join
        // both update lists, after the derived scale has been refreshed.
        if (scope.harmonyChanged) {
            UpdateDerivedScale(false);
            for (int i = 0; i < GetTrackCount(); ++i) {
                if (RynTrackKind(GetTrackId(i)) == 4) {
                    RynSectionEdit::AddOnce(scope.autostyleTracks, i);
                    RynSectionEdit::AddOnce(scope.repeatTracks, i);
                }
            }
        }
        UnionCellRect(result, UpdateAutostyles(&scope.autostyleTracks, false));
        UnionCellRect(result, UpdateRepeats(&scope.repeatTracks, false));
    }
    m_modified = true;
    return result;
}
