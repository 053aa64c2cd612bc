/*
 * Answers questions about a track made of consecutive cells, rewrites the fill mode of its cells
 * and prints them as text. A tick range is usually turned into a run of cell indexes by CellSpan,
 * and each cell is then asked in its own ticks, which are track ticks minus the cell's start. A
 * cell's fill mode decides whether its own events count or those of another cell, and
 * ResolveSegment makes that choice for rendering, conversion and text. The simpler counts and
 * searches look only at what a cell itself stores. Methods that change cells build a new one,
 * store it in place of the old and return the track range affected, including the repeats that
 * follow.
 */
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3119;

// The cells from the one holding the range's first tick to the one holding its last.
bool CellSpan(const CRynSegmentArray& array, const KepRange& range, int& first, int& last) {
    CVrxTraceScope trace(kFileId, 13);
    if (array.IsEmpty())
        return false;
    // KEP_NONE leaves that side open, and other values are clamped to the track. With a total of
    // 7680, the range 1000 to 9000 becomes 1000 to 7680; a range wholly outside ends up empty and
    // gives false, with first and last untouched.
    const int32_t from = range.first == KEP_NONE ? 0 : std::max(range.first, 0);
    const int32_t to = range.last == KEP_NONE ? array.GetTotalLength() : std::min(range.last, array.GetTotalLength());
    if (from >= to)
        return false;
    first = array.IndexAt(from);
    // The end is exclusive: with cells of 1920 ticks, 0 to 1920 touches cell 0 alone, while 0 to
    // 1921 also takes in cell 1.
    last = array.IndexAt(to - 1);
    return first != KEP_NONE && last != KEP_NONE;
}

// A copy of the source narrowed to [from, to) of its own ticks. Harmony cells keep their
// events where they are; other cells keep only the events inside, moved to the new start.
std::unique_ptr<CRynSegment> CutCell(const CRynSegmentArray& array, const CRynSegment& source, int32_t from,
                                     int32_t to, bool harmony) {
    CVrxTraceScope trace(kFileId, 18);
    std::unique_ptr<CRynSegment> cut = array.CreateSegment();
    if (harmony || (from == 0 && to == source.GetLength())) {
        cut->Copy(source, true);
    } else {
        // The cell has its full length while events go in and is shortened at the end. Cutting 480
        // to 960 moves an event at 600 to 120 and leaves out one at 960.
        cut->SetLength(source.GetLength(), source.GetResolution());
        cut->SetFillMode(source.GetFillMode());
        for (int k = 0; k < source.GetCount(); ++k) {
            const int32_t tick = source.GetTime(k);
            if (tick >= from && tick < to)
                cut->Insert(tick - from, source.GetEvent(k), false);
        }
    }
    cut->SetLength(to - from, source.GetResolution());
    return cut;
}
}  // namespace

// Returns a borrowed pointer to the cell whose events stand for this one, or null for a bad index
// or an unknown mode. A cell at the same index in the array passed in wins; without one, a repeat
// looks back in this track and an autostyle cell stands for itself.
const CRynSegment* CRynSegmentArray::ResolveSegment(int index, const CRynSegmentArray* repeats,
                                                    const CRynSegmentArray* autostyles) const {
                                                        CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= GetCount()) {
        AssertFail(1393);
        return nullptr;
    }
    const CRynSegment* cell = m_segments[size_t(index)].get();
    switch (cell->GetFillMode()) {
    case CRynSegment::kFillEvents:
        return cell;
    case CRynSegment::kFillRepeat:
        if (repeats != nullptr && index < repeats->GetCount())
            return repeats->GetAt(index);
        // The source is not resolved again, so the result may itself be an autostyle cell, or cell
        // 0 in repeat mode. Callers that need plain events must check its mode.
        return m_segments[size_t(FindRepeatSource(index))].get();
    case CRynSegment::kFillAutostyle:
        if (autostyles != nullptr && index < autostyles->GetCount())
            return autostyles->GetAt(index);
        return cell;
    default:
        AssertFail(1415);
        return nullptr;
    }
}

// Walks back to the nearest cell that is not a repeat; a cell that is no repeat is its own source.
// The loop stops before cell 0, which is returned whatever its mode. With modes events, repeat,
// repeat, autostyle, repeat, index 2 gives 0 and index 4 gives 3.
int CRynSegmentArray::FindRepeatSource(int index) const {
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetCount()) {
        AssertFail(1488);
        return 0;
    }
    for (int i = index; i > 0; --i) {
        if (m_segments[size_t(i)]->GetFillMode() != CRynSegment::kFillRepeat)
            return i;
    }
    return 0;
}

// The range a change to this cell can affect: the cell plus the unbroken run of repeats after it.
// With cells of 1920 ticks and cells 2 and 3 repeating cell 1, index 1 gives 1920 to 7680.
KepRange CRynSegmentArray::GetRepeatRange(int index) const {
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetCount()) {
        AssertFail(620);
        return KepNoneRange;
    }
    KepRange range = GetRange(index);
    for (int i = index + 1; i < GetCount() && m_segments[size_t(i)]->GetFillMode() == CRynSegment::kFillRepeat; ++i)
        range.last += m_segments[size_t(i)]->GetLength();
    return range;
}

KepRange CRynSegmentArray::GetRepeatSpan(const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 1);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, range, first, last))
        return KepNoneRange;
    KepRange span = GetRepeatRange(first);
    // Joining the two outer ranges is enough: a run of repeats begun by a cell in between either
    // stops before the last cell or passes through it and ends where that cell's own run ends.
    span.Union(GetRepeatRange(last));
    return span;
}

void CRynSegmentArray::GetBoundaries(CKepSortIndex& index) const {
    CVrxTraceScope trace(kFileId, 2);
    std::vector<int32_t> values;
    values.reserve(m_segments.size() + 1);
    for (int i = 0; i < GetCount(); ++i) {
        // An autostyle cell adds no boundary of its own, except at the start of the track, so it
        // merges with what precedes it. Three cells of 1920 ticks with autostyle in the middle
        // give 0, 3840 and 5760.
        if (i == 0 || m_segments[size_t(i)]->GetFillMode() != CRynSegment::kFillAutostyle)
            values.push_back(GetStart(i));
    }
    // The track end closes the list, unless the last value already equals it, as with a last cell
    // of length zero. An empty array yields the total alone.
    if (values.empty() || values.back() != m_total)
        values.push_back(m_total);
    index.CopyFrom(values);
}

// Looks at stored events only, so a repeat cell is not matched through its source. The caller must
// supply count readable entries; with a count of zero the result is KEP_NONE.
int CRynSegmentArray::FindFirstWithKinds(const uint32_t* kinds, int count) const {
    CVrxTraceScope trace(kFileId, 14);
    for (int i = 0; i < GetCount(); ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        for (int e = 0; e < cell.GetCount(); ++e) {
            if (std::find(kinds, kinds + count, cell.GetTypeAt(e)) != kinds + count)
                return i;
        }
    }
    return KEP_NONE;
}

int CRynSegmentArray::CountEmptyOfMode(uint16_t fillMode) const {
    CVrxTraceScope trace(kFileId, 15);
    return int(std::count_if(m_segments.begin(), m_segments.end(), [fillMode](const auto& cell) {
        return cell->GetFillMode() == fillMode && cell->IsEmpty();
    }));
}

bool CRynSegmentArray::GetUniformFillMode(const KepRange& range, uint16_t& mode) const {
    CVrxTraceScope trace(kFileId, 16);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, range, first, last))
        return false;
    // The output is written before the other cells are compared: on a mixed range it holds the
    // first cell's mode although the result is false. It stays untouched when the range meets no
    // cell.
    mode = m_segments[size_t(first)]->GetFillMode();
    for (int i = first + 1; i <= last; ++i) {
        if (m_segments[size_t(i)]->GetFillMode() != mode)
            return false;
    }
    return true;
}

bool CRynSegmentArray::HasFillMode(uint16_t mode, const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 17);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, range, first, last))
        return false;
    for (int i = first; i <= last; ++i) {
        if (m_segments[size_t(i)]->GetFillMode() == mode)
            return true;
    }
    return false;
}

int CRynSegmentArray::CountEvents(const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 3);
    // CellSpan copes with KEP_NONE itself, but the subtraction below needs real ticks, so the
    // range is resolved first.
    const KepRange span = ResolveRange(range.first, range.last);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, span, first, last))
        return 0;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        const int32_t start = GetStart(i);
        // The bounds may reach outside the cell: for a cell starting at 1920, the span 1000 to
        // 3000 becomes -920 to 1080.
        count += m_segments[size_t(i)]->CountRange(span.first - start, span.last - start);
    }
    return count;
}

// Adds to what the caller passes in, so several tracks can share one set of totals. Start with
// lowest and highest at 128, which means no value yet, and sum at 0. Velocities 90, 0 and 64 then
// give 64, 90 and 154, and the result is 2, since zero velocities are skipped. The returned count
// covers this call alone.
int CRynSegmentArray::GetVelocityStats(uint8_t& lowest, uint8_t& highest, int32_t& sum, const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 4);
    const KepRange span = ResolveRange(range.first, range.last);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, span, first, last))
        return 0;
    int count = 0;
    std::vector<int> indices;
    for (int i = first; i <= last; ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const int32_t start = GetStart(i);
        cell.GetIndicesStarting(indices, std::max(0, span.first - start), std::min(cell.GetLength(), span.last - start));
        for (int k : indices) {
            const CKepEventKernel& event = *cell.GetEvent(k);
            if (!RynHasVelocity(event.GetType()))
                continue;
            const int32_t v = RynGetValue(event, RYN_ATTR_VELOCITY);
            if (v == 0)
                continue;
            if (lowest == 128 || v < lowest)
                lowest = uint8_t(v);
            // Without the test for 128, no ordinary velocity could ever replace the starting
            // value.
            if (highest == 128 || v > highest)
                highest = uint8_t(v);
            sum += v;
            ++count;
        }
    }
    return count;
}

void CRynSegmentArray::CollectUsedNotes(CKepMidiMap& notes, const KepRange& range) const {
    CVrxTraceScope trace(kFileId, 5);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, range, first, last))
        return;
    const KepRange span = ResolveRange(range.first, range.last);
    for (int i = first; i <= last; ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const int32_t start = GetStart(i);
        // The notes are added to the caller's map, which is not cleared here. Repeat cells
        // contribute their own stored events, not those of their source.
        cell.CollectValues(notes, std::max(0, span.first - start), std::min(cell.GetLength(), span.last - start));
    }
}

// Adds the sounding ticks of each pitch class to the map and returns a velocity level. The level
// is 0 for a kind without notes, and 127 when no weighting is asked for or no note counts.
int CRynSegmentArray::CollectPitchClasses(CKepValueMap& map, const KepRange& range, bool weighted) const {
    CVrxTraceScope trace(kFileId, 6);
    if (!KindHasNotes(GetTraits()))
        return 0;
    const KepRange span = ResolveRange(range.first, range.last);
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, span, first, last))
        return 127;
    int64_t plain = 0;
    int64_t scaled = 0;
    std::vector<int> indices;
    for (int i = first; i <= last; ++i) {
        const CRynSegment* cell = m_segments[size_t(i)].get();
        std::unique_ptr<CRynSegment> filled;
        if (cell->GetFillMode() == CRynSegment::kFillRepeat) {
            // A repeat cell sounds its source tiled to its own length.
            filled = CreateSegment();
            filled->SetLength(cell->GetLength(), cell->GetResolution());
            filled->FillFrom(ResolveSegment(i, nullptr, nullptr), false);
            // The filled cell belongs to this pass of the loop and replaces the stored one for
            // everything below, so length and events come from the same cell.
            cell = filled.get();
        }
        const int32_t start = GetStart(i);
        const int32_t from = std::max(0, span.first - start);
        const int32_t to = std::min(cell->GetLength(), span.last - start);
        cell->GetIndicesSounding(indices, from, to);
        for (int k : indices) {
            const CKepEventKernel& event = *cell->GetEvent(k);
            if (!RynKindHas(event.GetType(), RYN_ATTR_PITCH) || !RynHasDuration(event.GetType()))
                continue;
            const int32_t pitch = RynGetValue(event, RYN_ATTR_PITCH);
            const int32_t velocity = RynGetValue(event, RYN_ATTR_VELOCITY);
            // 128 is the note without a pitch. A pitch above it comes from a file that no reader
            // refuses for it: the note has no pitch class and is passed over, not reported as
            // an internal fault.
            if (pitch >= 128 || pitch < 0 || velocity == 0)
                continue;
            const int32_t tick = cell->GetTime(k);
            // Only the part of a note inside the window counts. A note at 100 lasting 500 ticks in
            // a window from 240 to 480 adds 240. The end is computed in 64 bits because tick plus
            // duration may exceed 32.
            const int64_t begin = std::max<int64_t>(tick, from);
            const int64_t end = std::min<int64_t>(int64_t(tick) + RynGetDuration(event), to);
            if (end <= begin)
                continue;
            const int32_t ticks = int32_t(end - begin);
            // Keys run from 1 to 12: pitch 60 goes to 1 and pitch 71 to 12.
            map.Add(uint32_t(pitch % 12 + 1), ticks);
            plain += ticks;
            scaled += MulDiv(ticks, velocity, 127);
        }
    }
    if (!weighted || plain == 0)
        return 127;
    // The average velocity weighted by duration, with half the divisor added to round to nearest.
    // Two notes of 127 ticks at velocities 127 and 64 give scaled 191 and plain 254, so 24384 /
    // 254 = 96.
    return int(std::clamp<int64_t>((127 * scaled + plain / 2) / plain, 0, 127));
}

// Flattens the track into one new cell owned by the caller, with repeats and autostyle cells
// written out as events. Harmony kinds get null.
std::unique_ptr<CRynSegment> CRynSegmentArray::RenderWhole(int32_t resolution, const CRynSegmentArray* repeats,
                                                           const CRynSegmentArray* autostyles) const {
    CVrxTraceScope trace(kFileId, 7);
    if (KindIsHarmony(GetTraits()))
        return nullptr;
    auto whole = CreateSegment();
    whole->SetLength(m_total, resolution);
    auto scratch = CreateSegment();
    for (int i = 0; i < GetCount(); ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const CRynSegment* sounding = ResolveSegment(i, repeats, autostyles);
        if (sounding == nullptr)
            continue;
        // One scratch cell serves all passes, so its events, mode and length are reset before each
        // fill.
        scratch->RemoveAll();
        scratch->SetFillMode(CRynSegment::kFillEvents);
        scratch->SetLength(cell.GetLength(), cell.GetResolution());
        scratch->FillFrom(sounding, false);
        // The flag lets a reader of the result tell events of repeat and autostyle cells from
        // those of plain event cells.
        if (cell.GetFillMode() != CRynSegment::kFillEvents)
            scratch->SetFlagsAll(0x8000, true);
        whole->InsertRange(*scratch, KEP_NONE, KEP_NONE, GetStart(i));
    }
    return whole;
}

// A fromMode of -1 accepts every mode. Cells already in the target mode are left alone, and
// KepNoneRange comes back when the kind does not support the target mode or no cell changes.
KepRange CRynSegmentArray::ConvertFillMode(const KepRange& range, int fromMode, uint16_t toMode,
                                           const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) {
    CVrxTraceScope trace(kFileId, 8);
    const uint32_t traits = GetTraits();
    if ((toMode == CRynSegment::kFillAutostyle && !KindHasAutostyle(traits)) ||
        (toMode == CRynSegment::kFillRepeat && !KindHasRepeat(traits)))
        return KepNoneRange;
    int first = 0;
    int last = 0;
    if (!CellSpan(*this, range, first, last))
        return KepNoneRange;
    const bool harmony = KindIsHarmony(traits);
    KepRange changed = KepNoneRange;
    for (int i = first; i <= last; ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const uint16_t mode = cell.GetFillMode();
        if ((fromMode != -1 && mode != fromMode) || mode == toMode)
            continue;
        auto copy = CreateSegment();
        copy->SetLength(cell.GetLength(), cell.GetResolution());
        // Turning a cell into a repeat or autostyle cell keeps its length and resolution but drops
        // its events.
        if (toMode != CRynSegment::kFillEvents) {
            copy->SetFillMode(toMode);
        } else {
            // Earlier cells are already converted here. With events, repeat, repeat and no repeats
            // array, cell 1 is filled from cell 0, and cell 2 then finds cell 1, which now holds
            // events.
            const CRynSegment* sounding = ResolveSegment(i, repeats, autostyles);
            if (sounding != nullptr && sounding != &cell)
                copy->FillFrom(sounding, harmony);
            copy->SetFillMode(CRynSegment::kFillEvents);
        }
        // The source is read and the mode compared before this point, because storing replaces the
        // cell that both may refer to.
        StoreAt(i, std::move(copy));
        changed.Union(GetRepeatRange(i));
    }
    return changed;
}

KepRange CRynSegmentArray::MakeAutostyle(bool emptyPlain, bool repeat) {
    CVrxTraceScope trace(kFileId, 9);
    KepRange changed = KepNoneRange;
    for (int i = 0; i < GetCount(); ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const bool plainEmpty = cell.GetFillMode() == CRynSegment::kFillEvents && cell.IsEmpty();
        // Each switch selects its own group: empty cells in events mode, and repeat cells whatever
        // they hold. A cell in events mode that has events is never replaced.
        if (!(emptyPlain && plainEmpty) && !(repeat && cell.GetFillMode() == CRynSegment::kFillRepeat))
            continue;
        auto copy = CreateSegment();
        copy->SetLength(cell.GetLength(), cell.GetResolution());
        copy->SetFillMode(CRynSegment::kFillAutostyle);
        StoreAt(i, std::move(copy));
        changed.Union(GetRepeatRange(i));
    }
    return changed;
}

void CRynSegmentArray::GetTrackText(std::string& text, int32_t first, int32_t end, const CRynSegmentArray* repeats,
                                    const CRynSegmentArray* autostyles) const {
    CVrxTraceScope trace(kFileId, 19);
    text.clear();
    const int firstCell = IndexAt(first);
    const int lastCell = IndexAt(end - 1);
    if (firstCell == KEP_NONE || lastCell == KEP_NONE)
        return;
    const bool harmony = KindIsHarmony(GetTraits()) != 0;
    std::string line;
    for (int i = firstCell; i <= lastCell; ++i) {
        const CRynSegment& cell = *m_segments[size_t(i)];
        const KepRange range = GetRange(i);
        // Track ticks become cell ticks here. With cells of 1920, the range 2400 to 4000 prints
        // 480 to 1920 of cell 1 and 0 to 160 of cell 2.
        const int32_t from = std::max(first, range.first) - range.first;
        const int32_t to = std::min(end, range.last) - range.first;
        CutCell(*this, cell, from, to, harmony)->ToText(line);
        text += line;
        text += "\r\n";
        if (cell.GetFillMode() == CRynSegment::kFillEvents)
            continue;
        // A cell in another mode gets a second line showing what it stands for. That line is
        // written even if no usable source is found, then from an empty cell, so such a cell
        // always yields two lines.
        std::unique_ptr<CRynSegment> full = CreateSegment();
        full->SetLength(cell.GetLength(), cell.GetResolution());
        const CRynSegment* sounding = ResolveSegment(i, repeats, autostyles);
        if (sounding != nullptr && sounding != &cell && sounding->GetLength() > 0 &&
            sounding->GetFillMode() == CRynSegment::kFillEvents)
            full->FillFrom(sounding, harmony);
        full->SetFillMode(CRynSegment::kFillEvents);
        CutCell(*this, *full, from, to, harmony)->ToText(line);
        text += line;
        text += "\r\n";
    }
}
