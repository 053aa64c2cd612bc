/*
 * Decides which columns of a bar share a beam and which way their stems point, then paints stems,
 * beams, flags and triplet marks. Begin sets the mode and the beat points, AddColumn takes the
 * columns in time order and at once puts each into the last group or a new one, and Draw paints
 * the groups and empties the lists. A group stores its first column and ends where the next group
 * begins, so the groups cover the columns without gaps. Note positions count half spaces downwards
 * from the staff's top, so a smaller sum means higher notes.
 */
#include "music/staff/RynStaffBeamer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffTrack.h"
#include "music/staff/RynStaffDC.h"
#include "music/staff/RynStaffGraphics.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3113;

void Fill(CRynStaffDC& dc, const KepRect& rect, KepColor color)
{
    CVrxTraceScope trace(kFileId, 10);
    const KepColor bk = dc.SetBkColor(color);
    dc.FillRect(rect, color);
    dc.SetBkColor(bk);
}
} // namespace

// The graphics object is borrowed, not owned, and must outlive the beamer; Draw paints nothing
// without it.
CRynStaffBeamer::CRynStaffBeamer(const CRynStaffGraphics* graphics)
    : m_graphics(graphics)
{
    CVrxTraceScope trace(kFileId, 4);
    if (graphics == nullptr) AssertFail(71);
}

CRynStaffBeamer::~CRynStaffBeamer() = default;

// Mode and beat points stay as they are; Begin is what replaces them. Pointers from GetColumnEntry
// and GetGroup are invalid afterwards.
void CRynStaffBeamer::Clear()
{
    CVrxTraceScope trace(kFileId, 11);
    m_entries.clear();
    m_groups.clear();
}

// Beat points are needed in mode 1 alone, so in the other modes the list stays empty. They count
// from the bar's start, and the ticks given to AddColumn must do the same.
void CRynStaffBeamer::Begin(uint16_t mode, uint16_t timeSig, int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    m_mode = mode;
    m_beats.RemoveAll();
    if (mode != 1) return;
    const uint16_t mask = GetNotationGroups(timeSig);
    const int32_t numerator = TimeSigNumerator(timeSig);
    const int32_t denominator = TimeSigDenominator(timeSig);
    if (denominator <= 0) return;
    // The highest bit of the 16-bit mask stands for beat 0, the next for beat 1, hence the limit
    // of 16. With resolution 480 and denominator 8, beat 3 lies at 4 * 480 * 3 / 8 = 720 ticks.
    for (int32_t beat = 0; beat < numerator && beat < 16; ++beat)
        if (mask & (0x8000 >> beat)) m_beats.Insert(MulDiv(4 * resolution, beat, denominator));
}

// Returns the index of the group the column went into. The column is kept as a pointer and read
// again when drawing, so it must live until Draw or Clear. A column without notes is added too, as
// a group of its own with no stem, and so it interrupts a beam.
int CRynStaffBeamer::AddColumn(const StaffColumn* column, int32_t x, int32_t tick, int32_t valueLength)
{
    CVrxTraceScope trace(kFileId, 2);
    int index = 0;
    const bool onBeat = m_beats.Find(tick, index);
    Entry entry;
    entry.column = column;
    // The last beat point at or before the tick: off a beat, Find gives the place where the tick
    // would be inserted, one past that point.
    entry.beatIndex = onBeat ? index : index - 1;
    entry.x = x;
    const bool hasNotes = column != nullptr && column->hasNotes && column->highest != KEP_NONE &&
                          column->lowest != KEP_NONE;
    if (hasNotes) {
        entry.hasStem = ValueHasStem(column->value);
        entry.flags = ValueFlagCount(column->value);
        entry.triplet = IsTripletValue(column->value);
        entry.positionSum = column->highest + column->lowest;
    }
    const bool hasPrevious = !m_entries.empty();
    // A copy, not a reference, because the push_back that follows may move the entries.
    const Entry previous = hasPrevious ? m_entries.back() : Entry {};
    m_entries.push_back(entry);
    const int self = int(m_entries.size()) - 1;

    // Both neighbours need at least one flag, so a group of two or more columns has mostFlags of 1
    // or higher, which DrawBeamed relies on.
    bool join = hasNotes && !m_groups.empty() && entry.hasStem && entry.flags >= 1 && hasPrevious &&
                previous.flags >= 1;
    if (join) {
        if (m_mode == 0) {
            join = false;
        } else if (m_mode == 1) {
            const int32_t end = tick + valueLength;
            int inside = 0;
            const bool endOnBeat = m_beats.Find(end, inside);
            int afterStart = 0;
            m_beats.Find(tick, afterStart);
            if (onBeat) ++afterStart;
            const bool beatInside = afterStart < m_beats.GetCount() && m_beats.GetAt(afterStart) < end;
            // A column on a beat point opens a group, and so does one that sounds across a beat
            // point without ending on one. With points at 0, 480 and 960, a column at 240 of
            // length 360 ends at 600 and stands alone; with length 240 it ends on 480 and may
            // join.
            if (onBeat || (!endOnBeat && beatInside)) join = false;
            // A beat point lies between the two columns even though neither need stand on it.
            if (previous.beatIndex < entry.beatIndex) join = false;
        }
    }
    // Sums 6 to 10 allow both directions; higher notes allow only down, lower ones only up.
    const bool up = entry.hasStem && entry.positionSum > 5;
    const bool down = entry.hasStem && entry.positionSum < 11;
    if (join) {
        Group& last = m_groups.back();
        // The group keeps the directions that suit all its columns. After sums 8 and 12 only up is
        // left; a following sum 4 allows only down, so it falls through and opens a new group.
        if ((last.upAllowed && up) || (last.downAllowed && down)) {
            last.upAllowed = last.upAllowed && up;
            last.downAllowed = last.downAllowed && down;
            last.mostFlags = std::max(last.mostFlags, entry.flags);
            return int(m_groups.size()) - 1;
        }
    }
    m_groups.push_back({self, up, down, entry.flags});
    return int(m_groups.size()) - 1;
}

const CRynStaffBeamer::Entry* CRynStaffBeamer::GetColumnEntry(int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= int(m_entries.size())) {
        AssertFail(361);
        return nullptr;
    }
    return &m_entries[size_t(index)];
}

const CRynStaffBeamer::Group* CRynStaffBeamer::GetGroup(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= int(m_groups.size())) {
        AssertFail(382);
        return nullptr;
    }
    return &m_groups[size_t(index)];
}

// Groups are ordered by first column, so searching from the back, the first one that starts at or
// before the column holds it.
int CRynStaffBeamer::FindGroup(int column) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (column < 0 || column >= int(m_entries.size())) {
        AssertFail(394);
        return KEP_NONE;
    }
    for (int g = int(m_groups.size()) - 1; g >= 0; --g)
        if (m_groups[size_t(g)].first <= column) return g;
    AssertFail(401);
    return KEP_NONE;
}

int CRynStaffBeamer::GroupEnd(int group) const
{
    CVrxTraceScope trace(kFileId, 12);
    return group + 1 < int(m_groups.size()) ? m_groups[size_t(group + 1)].first : int(m_entries.size());
}

// The answer is for the whole group, so it can change while columns are still being added to that
// group. A group without stems gives false.
bool CRynStaffBeamer::IsStemDown(int column) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (column < 0 || column >= int(m_entries.size())) {
        AssertFail(250);
        return false;
    }
    const int g = FindGroup(column);
    if (g == KEP_NONE) return false;
    const Group& group = m_groups[size_t(g)];
    if (!group.downAllowed) return false;
    if (!group.upAllowed) return true;
    int32_t sum = 0;
    const int end = GroupEnd(g);
    for (int i = group.first; i < end; ++i) sum += m_entries[size_t(i)].positionSum;
    // A sum of 8 means position 4, two spaces below the staff's top. Sums 6 and 9 average 7 after
    // whole division, so the stems go down; an average of exactly 8 sends them up.
    return sum / std::max(1, end - group.first) < 8;
}

// The stem spans the whole chord and goes on by its length past the outermost head on its own
// side. The entry must have a column with notes, and its x is the middle of the head.
KepRect CRynStaffBeamer::GetStemRect(const Entry& entry, bool down, int flags, int32_t barLeft,
                                     int32_t staffTop) const
{
    CVrxTraceScope trace(kFileId, 13);
    const StaffMetrics& m = m_graphics->GetMetrics();
    const int32_t s = m.space;
    const int32_t w = m.stemThickness;
    const int32_t h = m.headWidth;
    int32_t top = MulDiv(entry.column->highest, s, 2);
    int32_t bottom = MulDiv(entry.column->lowest, s, 2);
    int32_t length = m.stemLength;
    // Room for further flags or beams: with a beam distance of 6 and 3 flags the stem grows by 12
    // * 2 / 3 = 8.
    if (flags > 1) length += MulDiv(2 * m.beamDistance, flags - 1, 3);
    if (down) {
        bottom += length;
        top += s / 6;
    } else {
        top -= length;
        bottom -= s / 6;
    }
    int32_t left = 0;
    // With displaced heads the stem stands at the same x in both directions; otherwise it goes
    // left of the head when down and right when up.
    if (entry.column->displaced)
        left = entry.x + h / 2 - w / 2;
    else if (down)
        left = entry.x - h / 2 - MulDiv(w, 1, 4);
    else
        left = entry.x + h / 2 - MulDiv(w, 3, 4) + 1;
    return {barLeft + left, staffTop + top, barLeft + left + w, staffTop + bottom};
}

// Painting uses the lists up, so stem directions and rectangles have to be asked for before this
// call.
void CRynStaffBeamer::Draw(CRynStaffDC& dc, int32_t barLeft, int32_t staffTop, KepColor color)
{
    CVrxTraceScope trace(kFileId, 3);
    if (m_graphics != nullptr) {
        for (int g = 0; g < int(m_groups.size()); ++g) {
            if (GroupEnd(g) - m_groups[size_t(g)].first == 1)
                DrawSingle(dc, m_groups[size_t(g)].first, barLeft, staffTop, color);
            else
                DrawBeamed(dc, g, barLeft, staffTop, color);
        }
    }
    Clear();
}

void CRynStaffBeamer::DrawTripletMark(CRynStaffDC& dc, const Entry& entry, int32_t barLeft, int32_t staffTop,
                                      KepColor color) const
{
    CVrxTraceScope trace(kFileId, 14);
    const StaffMetrics& m = m_graphics->GetMetrics();
    const KepSize size = m_graphics->GetTripletSize();
    const CKepGlyph* glyph = m_graphics->GetGlyph(m_graphics->GetTripletGlyph());
    if (glyph == nullptr || size.cx <= 0 || size.cy <= 0)
        return;
    const int32_t x = barLeft + entry.x - m.stemThickness;
    // Measured from the highest head, whichever way the stem goes. With space 12, highest 4 and a
    // mark 10 high, y is 18 - 4 - 5 = 9 below the staff's top, while the head's middle is at 24.
    const int32_t y = staffTop + MulDiv(entry.column->highest - 1, m.space, 2) - m.space / 3 - size.cy / 2;
    // In the notes' ink, as the stems and flags.
    const KepPen oldPen = dc.SelectPen(KepPen {PS_SOLID, 1, color});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    dc.DrawGlyph(glyph, x, y, size.cx, size.cy);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CRynStaffBeamer::DrawSingle(CRynStaffDC& dc, int index, int32_t barLeft, int32_t staffTop,
                                 KepColor color) const
{
    CVrxTraceScope trace(kFileId, 15);
    const Entry& entry = m_entries[size_t(index)];
    if (entry.column == nullptr || !entry.column->hasNotes) return;
    if (entry.triplet) DrawTripletMark(dc, entry, barLeft, staffTop, color);
    if (!entry.hasStem) return;
    const StaffMetrics& m = m_graphics->GetMetrics();
    const bool down = IsStemDown(index);
    const KepRect stem = GetStemRect(entry, down, entry.flags, barLeft, staffTop);
    Fill(dc, stem, color);
    if (entry.flags <= 0) return;
    const uint32_t glyph = m_graphics->GetFlagGlyph(!down);
    const KepSize size = m_graphics->GlyphSize(glyph, m.flagHeight);
    const int32_t x = stem.right - m.stemThickness / 2 - (down ? 1 : 0);
    const KepPen oldPen = dc.SelectPen(KepPen {PS_SOLID, 1, color});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    for (int f = 0; f < entry.flags; ++f) {
        // The first flag sits at the stem's tip and further ones step back towards the heads.
        const int32_t y = down ? stem.bottom - f * m.beamDistance : stem.top + f * m.beamDistance;
        dc.DrawGlyph(m_graphics->GetGlyph(glyph), x, y, size.cx, size.cy);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CRynStaffBeamer::DrawBeamed(CRynStaffDC& dc, int g, int32_t barLeft, int32_t staffTop, KepColor color) const
{
    CVrxTraceScope trace(kFileId, 9);
    const Group& group = m_groups[size_t(g)];
    const int first = group.first;
    const int end = GroupEnd(g);
    const int most = group.mostFlags;
    if (most < 1) {
        AssertFail(488);
        return;
    }
    const StaffMetrics& m = m_graphics->GetMetrics();
    const int32_t w = m.stemThickness;
    const bool down = IsStemDown(first);
    std::vector<KepRect> stems;
    // Stems are measured with the group's highest flag count, not their own, so that there is room
    // for the most beams anywhere along the line.
    for (int i = first; i < end; ++i)
        stems.push_back(GetStemRect(m_entries[size_t(i)], down, most, barLeft, staffTop));
    if (stems.size() < 2) return;
    const KepRect firstStem = stems[0];
    const KepRect lastStem = stems[stems.size() - 1];
    int32_t x1 = firstStem.left;
    int32_t y1 = down ? firstStem.bottom + w : firstStem.top - w;
    int32_t x2 = lastStem.right;
    int32_t y2 = down ? lastStem.bottom + w : lastStem.top - w;
    // Reads the end points by reference, so later shifts of y1 and y2 also move the inner beams.
    // The test avoids a division by zero.
    auto lineY = [&](int32_t x) { return x2 == x1 ? y1 : y1 + MulDiv(y2 - y1, x - x1, x2 - x1); };

    // Inner stems end on the beam line itself; a stem shortened past its allowance lengthens
    // them all.
    int32_t excess = 0;
    for (size_t k = 1; k + 1 < stems.size(); ++k) {
        const Entry& entry = m_entries[size_t(first) + k];
        KepRect& stem = stems[k];
        const int32_t onLine = lineY((stem.left + stem.right) / 2);
        int32_t shortening = 0;
        if (down) {
            shortening = stem.bottom - onLine;
            stem.bottom = onLine;
        } else {
            shortening = onLine - stem.top;
            stem.top = onLine;
        }
        // A stem with fewer flags than the group's most may be shorter by the beams it lacks. With
        // most 2, one flag, beam distance 6 and triplet height 9, the allowance is 6 + 3 = 9, so a
        // shortening of 14 leaves an excess of 5. The 3 is withheld from a triplet with its stem
        // up, where mark and beam are on the same side.
        int32_t allowance = (most - entry.flags) * m.beamDistance;
        if (!(entry.triplet && !down)) allowance += m.tripletHeight / 3;
        excess = std::max(excess, shortening - allowance);
    }
    if (excess >= 1) {
        // Stems and beam line move outwards by the same amount, so the slope stays and the inner
        // stems still end on the line.
        for (KepRect& stem : stems) (down ? stem.bottom += excess : stem.top -= excess);
        y1 += down ? excess : -excess;
        y2 += down ? excess : -excess;
    }
    for (const KepRect& stem : stems) Fill(dc, stem, color);
    const KepPen oldPen = dc.SelectPen(KepPen {PS_SOLID, 1, color});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(color));
    // A negative thickness makes DrawBeam fill above the line, so in both directions the beam
    // grows from the line towards the heads.
    const int32_t thickness = down ? -m.beamThickness : m.beamThickness;
    dc.DrawBeam(x1, y1, x2, y2, thickness);
    for (int level = 2; level <= most; ++level) {
        const int32_t shift = (level - 1) * m.beamDistance * (down ? -1 : 1);
        auto levelY = [&](int32_t x) { return lineY(x) + shift; };
        int k = 0;
        const int count = end - first;
        // Neighbours with enough flags share one beam at this level. Flags 1, 2, 2, 1, 2 give at
        // level 2 a beam over the second and third columns and a stub at the fifth.
        while (k < count) {
            if (m_entries[size_t(first + k)].flags < level) {
                ++k;
                continue;
            }
            int run = k;
            while (run + 1 < count && m_entries[size_t(first + run + 1)].flags >= level) ++run;
            int32_t from = stems[size_t(k)].left;
            int32_t to = stems[size_t(run)].right;
            if (run == k) {
                const KepRect& stem = stems[size_t(k)];
                // A stub stays inside the group: it points right at the first column and left at
                // the last. In between it points right with stems down and left with stems up.
                const bool right = down ? k != count - 1 : k == 0;
                if (right) {
                    from = stem.left;
                    to = stem.left + m.headWidth;
                } else {
                    from = stem.right - m.headWidth;
                    to = stem.right;
                }
            }
            dc.DrawBeam(from, levelY(from), to, levelY(to), thickness);
            k = run + 1;
        }
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    for (int i = first; i < end; ++i)
        if (m_entries[size_t(i)].triplet) DrawTripletMark(dc, m_entries[size_t(i)], barLeft, staffTop, color);
}
