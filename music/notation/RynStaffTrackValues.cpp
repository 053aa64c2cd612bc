/*
 * Turns the raw durations on a staff into written notes and rests, then works out how the heads
 * and accidentals of each chord sit side by side. SplitNoteValues cuts items at bar lines and
 * other split points and ties the pieces together, ArrangeChords sets head and accidental offsets
 * for notes that share a tick, and BuildColumns sums up each tick as a width and a vertical range.
 * They hand results on through the events in m_items, so columns built before the other two have
 * run would miss their values and offsets.
 */
#include "music/notation/RynStaffTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/notation/RynStaffEvent.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <array>
#include <set>

namespace {
constexpr uint16_t kFileId = 3105;

// Each entry is a fraction of the resolution, numerator in the high 16 bits and denominator in the
// low 16, so 0x30002 is 3/2. The order must stay longest to shortest, because FindNoteValue stops
// at the first plain value that fits.
constexpr std::array<int32_t, 19> kNoteValues = {0x60001, 0x40001, 0x30001, 0x20001, 0x30002, 0x40003, 0x10001,
                                                 0x30004, 0x20003, 0x10002, 0x30008, 0x10003, 0x10004, 0x30010,
                                                 0x10006, 0x10008, 0x1000C, 0x10010, 0x10018};
// Same form and order as the note table, but the longest entry is 2/1. A longer rest is therefore
// cut into pieces unless it fills a bar.
constexpr std::array<int32_t, 12> kRestValues = {0x20001, 0x40003, 0x10001, 0x20003, 0x10002, 0x10003,
                                                 0x10004, 0x10006, 0x10008, 0x1000C, 0x10010, 0x10018};
// The value given to a piece that no written value fits (shorter than a sixty-fourth).
constexpr int32_t kShortestValue = 0x10010;

bool IsPowerOfTwo(int32_t n) {
    CVrxTraceScope trace(kFileId, 4);
    // The n > 0 test is needed because 0 would pass the bit test.
    return n > 0 && (n & (n - 1)) == 0;
}

// Accepts fractions such as 4/1, 1/1 or 1/8 and refuses 3/2 or 1/3. Only plain values may serve as
// the first part of a duration that has to be cut.
bool IsPlainValue(int32_t value)
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t numerator = value >> 16;
    const int32_t denominator = value & 0xFFFF;
    return (numerator == 1 && IsPowerOfTwo(denominator)) || (denominator == 1 && IsPowerOfTwo(numerator));
}

bool IsNoteOrRest(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 6);
    return item->GetType() == RYN_STAFF_NOTE || item->GetType() == RYN_STAFF_REST;
}
} // namespace

// Returns true with the value that matches exactly. Otherwise it returns false with the longest
// plain value that fits, or 0 if none does. At resolution 480, a note of 720 ticks matches 3/2
// when dots are permitted; without them 3/2 is skipped, 4/3 (640) fits but is not plain, and the
// result is 1/1 (480) with false.
bool FindNoteValue(int32_t& value, int32_t duration, int32_t resolution, bool rest, bool permitDotted)
{
    CVrxTraceScope trace(kFileId, 7);
    value = 0;
    const int32_t* table = rest ? kRestValues.data() : kNoteValues.data();
    const size_t count = rest ? kRestValues.size() : kNoteValues.size();
    for (size_t i = 0; i < count; ++i) {
        const int32_t code = table[i];
        const int32_t ticks = ScaleByFraction(code, resolution);
        if (ticks > duration) continue;
        if (IsDottedValue(code) && !permitDotted) continue;
        if (ticks == duration) {
            value = code;
            return true;
        }
        // Values that are not plain count only when they match exactly, so the search goes on past
        // them to a shorter plain one.
        if (IsPlainValue(code)) {
            value = code;
            return false;
        }
    }
    return false;
}

// Tries to reserve five rows for an accidental in one column, where each bit of mask is a staff
// row. The mask changes only on success, so the caller can go on to the next column after a
// refusal.
bool FitAccidental(uint64_t& mask, int32_t position, int32_t accidental, int32_t acciSpace)
{
    CVrxTraceScope trace(kFileId, 9);
    const bool flat = accidental < 0;
    // Smaller positions are higher on the staff, so a flat reaches one row further up and one less
    // down than the others.
    const int32_t from = flat ? position - 3 : position - 2;
    const int32_t to = flat ? position + 1 : position + 2;
    // The number of rows two accidentals may share. Positions 0 and 4 without flats cover -2 to 2
    // and 2 to 6 and share one row, which is accepted for acciSpace 0 or below and refused above
    // it.
    const int allowed = acciSpace < 0 ? 2 : acciSpace == 0 ? 1 : 0;
    uint64_t bits = 0;
    for (int32_t p = from; p <= to; ++p) {
        // Rows outside -27 to 36 have no bit in the mask and are ignored, which also keeps the
        // shift in range.
        const int32_t bit = 36 - p;
        if (bit >= 0 && bit < 64) bits |= uint64_t(1) << bit;
    }
    const int overlap = __builtin_popcountll(bits & mask);
    if (overlap != 0 && (allowed == 0 || overlap > allowed)) return false;
    mask |= bits;
    return true;
}

// Works on each staff in three passes whose order matters: cutting at split points comes first so
// that a rest over several bars falls into bar-long pieces, and whole-bar rests are marked before
// the last pass would cut them into ordinary values.
void CRynStaffTrack::SplitNoteValues(const CRynControlArray& bars, int firstBar, bool permitDotted)
{
    CVrxTraceScope trace(kFileId, 1);
    const int32_t s0 = bars.GetStart(firstBar);
    CKepSortIndex barStarts;
    barStarts.Copy(bars.GetStartIndex());
    // Bar starts count from the start of the piece, item times from firstBar, so they are shifted
    // to match before merging.
    barStarts.OffsetFrom(0, -s0);
    CRynStaffEvent builder;
    for (int staff = 0; staff < m_staffCount; ++staff) {
        CKepEventArray& items = m_items[size_t(staff)];
        CKepSortIndex points;
        points.Copy(barStarts);
        points.Merge(m_times[size_t(staff)]);

        // Cut at every split point.
        for (int i = 0; i < items.GetCount(); ++i) {
            const int32_t g = items.GetTime(i);
            const CKepEventKernel* item = items.GetEvent(i);
            if (!IsNoteOrRest(item)) continue;
            const int32_t d = CRynStaffEvent::Duration(item);
            int32_t lower = 0;
            int32_t l = m_length;
            points.GetBounds(g, KEP_NONE, m_length, lower, l);
            // 64-bit: a note may be held for ~2^31 ticks; what is left past l always fits.
            const int64_t end = int64_t(g) + d;
            // An item that ends on or before the next split point needs no cut.
            if (end <= l) continue;
            const int32_t remainder = int32_t(end - l);
            builder.SetKernel(item);
            CKepEventKernel* piece = builder.GetOwnedKernel();
            const int32_t tieOut = CRynStaffEvent::Tie(piece, false);
            CRynStaffEvent::WriteDuration(piece, l - g);
            // Ties are stored as distances in ticks. A note at 360 lasting 600 with a split point
            // at 480 becomes 120 ticks tied forward by 120, then 480 ticks tied back by 120. At
            // the end of the track the rest is dropped and no tie goes out.
            CRynStaffEvent::WriteTies(piece, CRynStaffEvent::Tie(piece, true), l < m_length ? l - g : 0);
            items.SetAt(i, piece);
            if (l < m_length) {
                CRynStaffEvent::WriteDuration(piece, remainder);
                CRynStaffEvent::WriteTies(piece, l - g, tieOut != 0 ? remainder : 0);
                // The continuation is the same note still sounding, so the accidental is not
                // repeated.
                CRynStaffEvent::WriteAccidental(piece, 0);
                CRynStaffEvent::WriteAccidentalOffset(piece, 0);
                // The new piece starts later than the current one, so this loop reaches it too and
                // cuts it again if it crosses another split point.
                AddItem(staff, l, *piece, false);
            }
        }

        // Rests that fill a whole bar.
        for (int i = 0; i < items.GetCount(); ++i) {
            CKepEventKernel* item = items.GetEvent(i);
            if (item->GetType() != RYN_STAFF_REST) continue;
            const int32_t g = items.GetTime(i);
            const int bar = bars.IndexAt(g + s0, true);
            // Such a rest gets the whole value whatever the bar's length; g + s0 turns the item
            // time back into a bar time.
            if (bar != KEP_NONE && CRynStaffEvent::Duration(item) == bars.GetLength(bar))
                CRynStaffEvent::WriteNoteValue(item, RYN_VALUE_WHOLE);
        }

        // Written values, cutting what no single value fits.
        int i = 0;
        while (i < items.GetCount()) {
            const CKepEventKernel* item = items.GetEvent(i);
            // A note value of 0 marks an item as still to be written, so pieces that already have
            // their value are passed over.
            if (!IsNoteOrRest(item) || CRynStaffEvent::NoteValue(item) != 0) {
                ++i;
                continue;
            }
            const bool rest = item->GetType() == RYN_STAFF_REST;
            const int32_t g = items.GetTime(i);
            const int32_t d = CRynStaffEvent::Duration(item);
            int32_t value = 0;
            const bool exact = FindNoteValue(value, d, m_resolution, rest, permitDotted);
            builder.SetKernel(item);
            CKepEventKernel* piece = builder.GetOwnedKernel();
            // Either one value fits exactly or the item is too short for any plain value. The
            // latter takes the shortest value and keeps its duration.
            if (exact || value == 0) {
                CRynStaffEvent::WriteNoteValue(piece, value != 0 ? value : kShortestValue);
                items.SetAt(i, piece);
                ++i;
                continue;
            }
            const int32_t t = ScaleByFraction(value, m_resolution);
            // Decides whether the plain value t or the remainder r comes first. At resolution 480,
            // a note of 1200 ticks gives t = 960 and r = 240.
            const int32_t u = CRynControlArray::ChooseSplitPoint(g + s0, d, t, m_resolution) - s0;
            const int32_t r = d - t;
            const int32_t tieIn = CRynStaffEvent::Tie(piece, true);
            const int32_t tieOut = CRynStaffEvent::Tie(piece, false);
            if (u == g + t) {
                CRynStaffEvent::WriteDuration(piece, t);
                CRynStaffEvent::WriteNoteValue(piece, value);
                CRynStaffEvent::WriteTies(piece, tieIn, t);
                items.SetAt(i, piece);
                // The remainder goes second with value 0, so a later turn of the loop gives it a
                // value or cuts it again.
                CRynStaffEvent::WriteDuration(piece, r);
                CRynStaffEvent::WriteNoteValue(piece, 0);
                // The outgoing tie was measured from the old start and the new piece begins t
                // later. With d = 1200, r = 240 and a tie of 1200, the result is 240.
                CRynStaffEvent::WriteTies(piece, t, tieOut != 0 ? tieOut + r - d : 0);
                CRynStaffEvent::WriteAccidental(piece, 0);
                CRynStaffEvent::WriteAccidentalOffset(piece, 0);
                AddItem(staff, u, *piece, false);
                ++i;
            } else {
                // Here the remainder comes first and i does not advance, so the next turn looks at
                // it again. It is shorter than before, while the second piece already has its
                // value.
                CRynStaffEvent::WriteDuration(piece, r);
                CRynStaffEvent::WriteNoteValue(piece, 0);
                CRynStaffEvent::WriteTies(piece, tieIn, r);
                items.SetAt(i, piece);
                CRynStaffEvent::WriteDuration(piece, t);
                CRynStaffEvent::WriteNoteValue(piece, value);
                CRynStaffEvent::WriteTies(piece, r, tieOut != 0 ? tieOut + t - d : 0);
                CRynStaffEvent::WriteAccidental(piece, 0);
                CRynStaffEvent::WriteAccidentalOffset(piece, 0);
                AddItem(staff, u, *piece, false);
            }
        }
    }
}

// Handles each tick as one chord and ignores items that are not notes. Offsets are worked out for
// both stem directions, but accidental columns follow the up-stem offsets only.
void CRynStaffTrack::ArrangeChords(int32_t acciSpace)
{
    CVrxTraceScope trace(kFileId, 2);
    struct Head {
        int index;
        int32_t position;
        int32_t up = 0;
    };
    for (int staff = 0; staff < m_staffCount; ++staff) {
        CKepEventArray& items = m_items[size_t(staff)];
        int start = 0;
        while (start < items.GetCount()) {
            const int32_t tick = items.GetTime(start);
            int end = start;
            std::vector<Head> heads;
            while (end < items.GetCount() && items.GetTime(end) == tick) {
                if (items.GetTypeAt(end) == RYN_STAFF_NOTE)
                    heads.push_back({end, CRynStaffEvent::Position(items.GetEvent(end))});
                ++end;
            }
            start = end;
            if (heads.empty()) continue;

            // Up stems: from the lowest note upwards.
            std::vector<Head*> order;
            // The pointers refer into heads, which must not grow from here on.
            for (Head& head : heads) order.push_back(&head);
            std::stable_sort(order.begin(), order.end(),
                             [](const Head* a, const Head* b) { return a->position > b->position; });
            std::set<int32_t> offsets;
            bool anyUp = false;
            for (size_t k = 0; k < order.size(); ++k) {
                int32_t offset = 0;
                if (k > 0) {
                    const int32_t gap = order[k - 1]->position - order[k]->position;
                    const int32_t previous = order[k - 1]->up;
                    // Neighbours one step apart alternate sides, so positions 10, 9, 8 get offsets
                    // 0, 4, 0. Notes on the same position move 4 further each time, and a gap of
                    // two or more returns to 0.
                    offset = gap >= 2 ? 0 : gap == 1 ? (previous == 0 ? 4 : 0) : previous + 4;
                }
                order[k]->up = offset;
                offsets.insert(offset);
                if (offset != 0) {
                    anyUp = true;
                    CRynStaffEvent::WriteHeadOffset(items.GetEvent(order[k]->index), offset);
                }
            }
            // Down stems: from the highest note downwards, only where seconds occur.
            if (anyUp) {
                std::stable_sort(order.begin(), order.end(),
                                 [](const Head* a, const Head* b) { return a->position < b->position; });
                int32_t previous = 0;
                for (size_t k = 0; k < order.size(); ++k) {
                    // For down stems the normal side is 4 and a neighbour one step away goes to 0,
                    // so positions 8, 9, 10 get 4, 0, 4.
                    int32_t offset = 4;
                    if (k > 0) {
                        const int32_t gap = order[k]->position - order[k - 1]->position;
                        offset = gap >= 2 ? 4 : gap == 1 ? (previous != 0 ? 0 : 4) : 8 - previous;
                    }
                    previous = offset;
                    if (offset != 0) CRynStaffEvent::WriteHeadOffsetDown(items.GetEvent(order[k]->index), offset);
                }
            }
            // Accidental columns, heads moved aside first.
            std::array<uint64_t, 4> masks {};
            // Starts with the largest head offset, and the order matters because each accidental
            // takes the first column with room for it.
            for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
                for (const Head& head : heads) {
                    if (head.up != *it) continue;
                    CKepEventKernel* item = items.GetEvent(head.index);
                    const int32_t accidental = CRynStaffEvent::Accidental(item);
                    if (accidental == 0) continue;
                    // Columns lie at -4, -7, -10 and -13. An accidental that fits none of them
                    // goes to -16, where overlaps are no longer checked.
                    int32_t offset = -16;
                    for (int c = 0; c < 4; ++c) {
                        if (FitAccidental(masks[size_t(c)], head.position, accidental, acciSpace)) {
                            offset = -4 - 3 * c;
                            break;
                        }
                    }
                    CRynStaffEvent::WriteAccidentalOffset(item, offset);
                }
            }
        }
    }
}

// Builds one entry per time in m_times, with the same index, and discards earlier columns. Head
// offsets, accidentals and note values are read as they stand at the call.
void CRynStaffTrack::BuildColumns()
{
    CVrxTraceScope trace(kFileId, 3);
    for (int staff = 0; staff < m_staffCount; ++staff) {
        const CKepEventArray& items = m_items[size_t(staff)];
        const CKepSortIndex& times = m_times[size_t(staff)];
        auto& columns = m_columns[size_t(staff)];
        columns.clear();
        for (int t = 0; t < times.GetCount(); ++t) {
            const int32_t tick = times.GetAt(t);
            int first = items.FindTime(tick);
            // A time at which no item starts keeps a null entry so that the indexes stay aligned;
            // users of m_columns have to expect it.
            if (first >= items.GetCount() || items.GetTime(first) != tick) {
                columns.push_back(nullptr);
                continue;
            }
            auto column = std::make_unique<StaffColumn>();
            // Both limits start at 0, so the width includes the origin: a lone head at offset 4
            // spans 2 to 6 but gives a width of 6.
            int32_t left = 0;
            int32_t right = 0;
            for (int i = first; i < items.GetCount() && items.GetTime(i) == tick; ++i) {
                const CKepEventKernel* item = items.GetEvent(i);
                const uint32_t kind = item->GetType();
                // The first non-zero value at this tick stands for the whole column.
                if (column->value == 0) column->value = CRynStaffEvent::NoteValue(item);
                const int32_t h = CRynStaffEvent::HeadOffset(item);
                int32_t from = h - 2;
                int32_t to = h + 2;
                if (kind == RYN_STAFF_NOTE) {
                    column->hasNotes = true;
                    const int32_t value = CRynStaffEvent::NoteValue(item);
                    if (IsDottedValue(value)) to += MulDiv(4, 2, 3);
                    // An accidental at offset -4 moves the left edge to -6; with a head at 0 that
                    // makes the width 8 and the left extent 6.
                    if (CRynStaffEvent::Accidental(item) != 0) {
                        const int32_t offset = CRynStaffEvent::AccidentalOffset(item);
                        from = std::min(from, offset - 2);
                        to = std::max(to, offset + 2);
                    }
                    const int32_t p = CRynStaffEvent::Position(item);
                    // The highest note has the smallest position, hence min here and max for the
                    // lowest.
                    column->highest = column->highest == KEP_NONE ? p : std::min(column->highest, p);
                    column->lowest = column->lowest == KEP_NONE ? p : std::max(column->lowest, p);
                    if (h != 0) column->displaced = true;
                }
                if (kind == RYN_STAFF_NOTE || kind == RYN_STAFF_REST || kind == RYN_STAFF_TEXT) {
                    left = std::min(left, from);
                    right = std::max(right, to);
                }
            }
            column->width = right - left;
            column->leftExtent = -left;
            columns.push_back(std::move(column));
        }
        if (int(columns.size()) != times.GetCount()) AssertFail(1933);
    }
}
