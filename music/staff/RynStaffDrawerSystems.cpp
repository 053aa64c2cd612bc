/*
 * Lays a range of bars out as systems, either one long line or wrapped lines, and works out where
 * columns, the banner and pages fall. LayoutSystems drives it: it stacks the tracks, measures the
 * columns, picks one of three bar layouts, then has PlaceColumns spread the notes inside the
 * finished bar rectangles. The bar layouts share m_shownKeys, m_barRects and the system lists,
 * filled in bar order and indexed by bar minus m_firstBar. AddPages works from the resulting
 * system count and height, while FitStaveSize tries out stave sizes without changing the layout.
 */
#include "music/staff/RynStaffDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/notation/RynStaffTrack.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3115;
} // namespace

// Gives the gap above the track at index, so the first track and any index out of range get 0. The
// staved gap applies only when this track and the one above it both have notation; one plain track
// in the pair selects the plain gap.
int32_t CRynStaffDrawer::GetTrackGap(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (index <= 0 || index >= int(m_tracks.size())) return 0;
    const StaffMetrics& m = m_graphics.GetMetrics();
    const bool staved = m_tracks[size_t(index)]->HasNotation() && m_tracks[size_t(index - 1)]->HasNotation();
    return staved ? m.stavedGap : m.plainGap;
}

void CRynStaffDrawer::LayoutSystems(KepDC& dc, const std::vector<uint16_t>& colourTable, int32_t left, int32_t top,
                                    int32_t right, int32_t bottom, int32_t marginX, int32_t marginY,
                                    const CRynSongParts* parts, const CRynStaffSettings& trackSettings,
                                    bool trackColour, const CKepDisplaySettings* display,
                                    const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 1);
    // The tracks must be built first. On this early return the previous layout and its m_laidOut
    // flag stay as they were.
    if (!m_tracksBuilt) {
        AssertFail(554);
        return;
    }
    // The steps below append to m_trackOffsets, m_shownKeys and m_barRects and count m_systemCount
    // upwards, so a new layout has to begin from a cleared one.
    Reset(false);
    m_page = {left, top, right, bottom};
    m_marginX = marginX;
    m_marginY = marginY;
    m_fixedBars = trackSettings.m_fixedBars;
    m_multiLine = trackSettings.m_multiLine;
    m_sectBreaks = trackSettings.m_sectBreaks;
    m_staveBars = trackSettings.m_staveBars;
    m_kerning = trackSettings.m_kerning;
    const int32_t usable = m_page.Width() - 2 * marginX;
    m_graphics.Prepare(dc, m_mode, parts, colourTable, trackColour, left, top, right, bottom, trackSettings, display,
                       format);
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int32_t s = m.space;
    // In single-line mode the bars start after this indent. The banner there is 64 spaces wide,
    // which leaves 12 spaces between it and the first bar.
    m_indent = 76 * s;
    m_bannerReserve = 20 * s;

    // Tracks stacked inside a system.
    int32_t y = 0;
    bool firstStaves = true;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const CRynStaffTrack& track = *m_tracks[i];
        y += GetTrackGap(int(i));
        m_trackOffsets.push_back(y);
        if (track.HasNotation()) {
            // m_stavesTop is taken from the first track with notation only, while m_stavesBottom
            // is overwritten by each later one. Together they span the staves without the outer
            // margins, measured from the top of the system.
            if (firstStaves) m_stavesTop = y + track.GetMargin(true, s);
            firstStaves = false;
            m_stavesBottom = y + track.GetHeight(s) - track.GetMargin(false, s);
        }
        y += track.GetHeight(s);
    }
    m_systemHeight = y;

    // Columns shared by all tracks, and the natural width of each bar.
    const int barCount = m_firstBar == INT32_MIN ? 0 : m_lastBar - m_firstBar + 1;
    m_columns.assign(size_t(m_columnIndex.GetCount()), StaffColumnPlace {});
    std::vector<int32_t> widest(size_t(m_columnIndex.GetCount()), 0);
    for (int c = 0; c < m_columnIndex.GetCount(); ++c) {
        const int32_t tick = m_columnIndex.GetAt(c);
        int32_t leftMost = 0;
        int32_t width = 0;
        for (const auto& track : m_tracks) {
            for (int staff = 0; staff < track->GetStaffCount(); ++staff) {
                const StaffColumn* column = track->GetColumn(staff, tick);
                if (column == nullptr) continue;
                // Column widths and extents are stored in quarters of a note head: a width of 6
                // with a head width of 10 becomes 15. The largest value over all tracks and staves
                // wins, which keeps simultaneous notes aligned.
                width = std::max(width, MulDiv(column->width, m.headWidth, 4));
                leftMost = std::max(leftMost, MulDiv(column->leftExtent, m.headWidth, 4));
            }
        }
        m_columns[size_t(c)].left = leftMost;
        m_columns[size_t(c)].right = width - leftMost;
        widest[size_t(c)] = width;
    }
    m_naturalWidths.assign(size_t(barCount), 0);
    for (int c = 0; c < m_columnIndex.GetCount(); ++c) {
        const int32_t tick = m_columnIndex.GetAt(c);
        // Finds the bar that contains the tick. With bar starts 0, 960 and 1920, tick 960 gives
        // upper_bound position 2 and so bar 1: a column exactly on a bar line belongs to the bar
        // it opens.
        const auto it = std::upper_bound(m_barStarts.begin(), m_barStarts.end(), tick);
        const int bar = int(it - m_barStarts.begin()) - 1;
        if (bar >= 0 && bar < barCount) m_naturalWidths[size_t(bar)] += widest[size_t(c)];
    }

    // Any mode other than 0 wraps, whatever the multi-line setting says.
    m_wrapped = m_mode != 0 || m_multiLine;
    if (barCount > 0 && !m_tracks.empty()) {
        if (m_wrapped) {
            if (m_fixedBars)
                LayoutFixedBars(usable);
            else
                LayoutJustified(usable);
        } else {
            LayoutSingleLine(usable);
        }
    } else {
        // With no bars or no tracks the size still leaves room for a banner 12 spaces high.
        m_totalWidth = m_page.Width();
        m_totalHeight = 12 * s + 2 * marginY + (m_wrapped ? m_bannerReserve : 0);
    }
    if (m_wrapped) {
        m_banner = {marginX, marginY, marginX + usable, marginY + 12 * s};
    } else {
        int32_t bannerTop = marginY;
        // On a single line the banner sits in the indent, level with the top of the first stave
        // rather than with the top of the system.
        if (m_systemCount > 0) bannerTop = m_systemRects.GetAt(0).top + (m_staffCount > 0 ? m_stavesTop : 0);
        m_banner = {marginX, bannerTop, marginX + 64 * s, bannerTop + 12 * s};
    }
    // Each bar layout pushes exactly one shown key per bar, so a different count means none of
    // them ran. That is expected when there are no tracks and asserted otherwise.
    if (int(m_shownKeys.size()) == barCount)
        PlaceColumns();
    else if (!m_tracks.empty())
        AssertFail(671);
    // Paper without a print format has no banner elements to draw with.
    if (m_mode == 0 || format != nullptr)
        m_bannerDrawer.Layout(dc, m_mode == 0 ? CRynBannerDrawer::kScreen : CRynBannerDrawer::kPrinted,
                          m_banner.Width(), m_banner.Height(), display, format);
    m_laidOut = true;
}

// Width a bar needs before any note: clef and key, a time signature if it has one, and on request
// the room for a section end. It reads m_shownKeys, so the caller must push the bar's key before
// calling.
int32_t CRynStaffDrawer::FixedWidth(int bar, bool sectionEndRoom) const
{
    CVrxTraceScope trace(kFileId, 4);
    const int index = bar - m_firstBar;
    int32_t width = m_graphics.GetClefKeyWidth(m_shownKeys[size_t(index)]);
    const StaffBarRecord& record = m_bars[size_t(index)];
    if (record.timeSig != 0) width += m_graphics.GetTimeSigWidth(record.timeSig);
    if (sectionEndRoom && record.sectionEnd && m_sectBreaks) width += 4 * m_graphics.GetMetrics().barLineWidth;
    return width;
}

// Counts the columns from the bar's start up to, but not including, the start of the next bar. It
// reads one entry past the bar, so m_barStarts has to hold a closing entry after the last one.
int CRynStaffDrawer::ColumnCountIn(int bar) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int index = bar - m_firstBar;
    const int32_t from = m_barStarts[size_t(index)];
    const int32_t to = m_barStarts[size_t(index + 1)];
    int first = 0, last = 0;
    m_columnIndex.Find(from, first);
    m_columnIndex.Find(to, last);
    return last - first;
}

// Takes the left and right edges from the bar rectangles, so these must already be added for the
// whole range.
void CRynStaffDrawer::AddSystem(int firstBar, int lastBar, int32_t top)
{
    CVrxTraceScope trace(kFileId, 6);
    const KepRect first = m_barRects.GetAt(firstBar - m_firstBar);
    const KepRect last = m_barRects.GetAt(lastBar - m_firstBar);
    m_systemRects.Add({first.left, top, last.right, top + m_systemHeight});
    m_systemFirstBars.Insert(firstBar);
    if (m_systemHeight > 0) m_systemTops.Insert(top);
    ++m_systemCount;
}

void CRynStaffDrawer::LayoutSingleLine(int32_t usable)
{
    CVrxTraceScope trace(kFileId, 7);
    const StaffMetrics& m = m_graphics.GetMetrics();
    // Caps the bars per line so that each gets at least three staff heights: usable 1000 and staff
    // height 40 allow 8, even if 12 are asked for. The lower limit of 1 keeps the divisions by n
    // valid.
    int32_t n = m.staffHeight > 0 ? std::min(m_staveBars, usable / (3 * m.staffHeight)) : m_staveBars;
    n = std::max<int32_t>(n, 1);
    const int32_t room = m_page.Height() - 2 * m_marginY;
    // Centres a system that fits: page height 800 with margins of 50 leaves 700, so a system of
    // 300 starts at 250. A taller one starts at the margin.
    const int32_t top = m_systemHeight < room ? m_marginY + (room - m_systemHeight) / 2 : m_marginY;
    int32_t x = m_marginX + m_indent;
    const int32_t spacing = 2 * m_kerning;
    for (int bar = m_firstBar; bar <= m_lastBar; ++bar) {
        m_shownKeys.push_back(m_bars[size_t(bar - m_firstBar)].key);
        int32_t width = FixedWidth(bar, true);
        if (m_fixedBars)
            width += usable / n;
        else
            width += MulDiv(std::max(ColumnCountIn(bar) + 1, 3) * m.headWidth, 100 + spacing, 100);
        m_barRects.Add({x, top, x + width, top + m_systemHeight});
        x += width;
    }
    AddSystem(m_firstBar, m_lastBar, top);
    m_totalWidth = 2 * m_marginX + (x - m_marginX - m_indent) + m_indent;
    m_totalHeight = std::max(12 * m.space, m_systemHeight) + 2 * m_marginY;
}

void CRynStaffDrawer::LayoutFixedBars(int32_t usable)
{
    CVrxTraceScope trace(kFileId, 8);
    const StaffMetrics& m = m_graphics.GetMetrics();
    int32_t n = m.staffHeight > 0 ? std::min(m_staveBars, usable / (3 * m.staffHeight)) : m_staveBars;
    n = std::max<int32_t>(n, 1);
    uint16_t keyInForce = 0;
    int system = 0;
    for (int first = m_firstBar; first <= m_lastBar; first += n, ++system) {
        const int last = std::min(m_lastBar, first + n - 1);
        int32_t fixed = 0;
        for (int bar = first; bar <= last; ++bar) {
            uint16_t key = m_bars[size_t(bar - m_firstBar)].key;
            if (key != 0) keyInForce = key;
            // A key of 0 means no change. The first bar of each system repeats the key in force,
            // because a new line must show its signature again.
            if (bar == first && key == 0) key = keyInForce;
            m_shownKeys.push_back(key);
            fixed += FixedWidth(bar, false);
        }
        const int32_t top = (m.lineGap + m_systemHeight) * system + m_marginY + m_bannerReserve;
        const int32_t share = usable - fixed;
        int32_t before = 0;
        for (int bar = first; bar <= last; ++bar) {
            const int j = bar - first;
            const int32_t own = FixedWidth(bar, false);
            // Both edges come from the running share instead of adding up rounded widths, so each
            // bar begins exactly where the one before ended. The divisor is n even on a short last
            // system, which therefore ends before the right margin instead of stretching its few
            // bars.
            const int32_t l = m_marginX + before + MulDiv(share, j, n);
            const int32_t r = m_marginX + before + own + MulDiv(share, j + 1, n);
            m_barRects.Add({l, top, r, top + m_systemHeight});
            before += own;
        }
        AddSystem(first, last, top);
        m_systemRects.SetAt(m_systemCount - 1, {m_marginX, top, m_barRects.GetAt(last - m_firstBar).right,
                                                top + m_systemHeight});
    }
    m_totalWidth = m_page.Width();
    m_totalHeight = (m_systemCount - 1) * m.lineGap + m_systemCount * m_systemHeight + 2 * m_marginY + m_bannerReserve;
}

void CRynStaffDrawer::LayoutJustified(int32_t usable)
{
    CVrxTraceScope trace(kFileId, 9);
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int32_t spacing = 2 * m_kerning;
    uint16_t keyInForce = 0;
    int first = m_firstBar;
    int system = 0;
    while (first <= m_lastBar) {
        int32_t notes = 0;
        int32_t fixed = 0;
        std::vector<int32_t> noteWidths;
        std::vector<int32_t> fixedWidths;
        int bar = first;
        for (; bar <= m_lastBar; ++bar) {
            uint16_t key = m_bars[size_t(bar - m_firstBar)].key;
            const uint16_t previousForce = keyInForce;
            if (key != 0) keyInForce = key;
            if (bar == first && key == 0) key = keyInForce;
            m_shownKeys.push_back(key);
            const int32_t w = std::max(ColumnCountIn(bar) + 1, 3) * m.headWidth;
            const int32_t f = FixedWidth(bar, true);
            // The first bar of a system is accepted however wide it is; otherwise the outer loop
            // would never advance. Example: usable 1000, notes 700, w 80, spacing 20 and fixed 70
            // give 780 + 156 + 70 = 1006, so the bar is refused.
            if (bar != first && (notes + w) + MulDiv(notes + w, spacing, 100) + fixed + f >= usable) {
                // The refused bar starts the next system, where it shows the key in force.
                m_shownKeys.pop_back();
                keyInForce = previousForce;
                break;
            }
            notes += w;
            fixed += f;
            noteWidths.push_back(w);
            fixedWidths.push_back(f);
        }
        const int last = bar - 1;
        int32_t share = usable - fixed;
        if (last == m_lastBar && MulDiv(notes, spacing, 100) < MulDiv(share, 1, 2))
            share = MulDiv(MulDiv(notes, spacing, 100), 4, 3);
        const int32_t top = (m.lineGap + m_systemHeight) * system + m_marginY + m_bannerReserve;
        int32_t x = m_marginX;
        for (size_t k = 0; k < noteWidths.size(); ++k) {
            // Shares the note room in proportion to each bar's note width: share 900, notes 300
            // and a bar of 60 give 180, plus that bar's own fixed width.
            const int32_t width = (notes > 0 ? MulDiv(share, noteWidths[k], notes) : 0) + fixedWidths[k];
            m_barRects.Add({x, top, x + width, top + m_systemHeight});
            x += width;
        }
        AddSystem(first, last, top);
        first = last + 1;
        ++system;
    }
    m_totalWidth = m_page.Width();
    m_totalHeight = (m_systemCount - 1) * m.lineGap + m_systemCount * m_systemHeight + 2 * m_marginY + m_bannerReserve;
}

// Sets each column's x relative to the left edge of its bar, not to the page. It needs the final
// bar widths, so it runs after the bar layout.
void CRynStaffDrawer::PlaceColumns()
{
    CVrxTraceScope trace(kFileId, 2);
    const int barCount = m_lastBar - m_firstBar + 1;
    if (int(m_naturalWidths.size()) != barCount) {
        AssertFail(1864);
        return;
    }
    const int32_t barLine = m_graphics.GetMetrics().barLineWidth;
    for (int bar = m_firstBar; bar <= m_lastBar; ++bar) {
        const int index = bar - m_firstBar;
        const StaffBarRecord& record = m_bars[size_t(index)];
        int32_t g = 0;
        if (m_staffCount != 0) {
            g = m_graphics.GetClefKeyWidth(m_shownKeys[size_t(index)]);
            if (record.timeSig != 0) g += m_graphics.GetTimeSigWidth(record.timeSig);
        }
        const int32_t e = m_staffCount != 0 && record.sectionEnd && m_sectBreaks ? 4 * barLine : 0;
        const int32_t width = m_barRects.GetAt(index).Width();
        int first = 0, last = 0;
        m_columnIndex.Find(m_barStarts[size_t(index)], first);
        m_columnIndex.Find(m_barStarts[size_t(index + 1)], last);
        const int n = last - first;
        if (n <= 0) continue;
        int32_t gap = 0;
        // A lone column gets a fifth of the free room before it, which keeps it near the start of
        // the bar. With more columns the free room is split evenly: width 300, natural width 120,
        // g 60 and three columns on staves give 120 / 4 = 30. Staves add one gap before the first
        // column; without them the first starts at g.
        if (n == 1)
            gap = (width - e - g) / 5;
        else
            gap = (width - m_naturalWidths[size_t(index)] - e - g) / (m_staffCount != 0 ? n + 1 : n);
        int32_t x = m_staffCount != 0 ? g + gap : g;
        for (int c = first; c < last; ++c) {
            StaffColumnPlace& place = m_columns[size_t(c)];
            // The anchor lies past the column's left extent, so whatever hangs to the left of the
            // note stays clear of the previous column.
            place.x = x + place.left;
            x += place.left + place.right + gap;
        }
    }
}

// Appends pages as inclusive ranges of system indexes and returns the room left on the last one.
// Only the first page gives up room for the banner. Example: height 1000, reserve 200, system 300
// and line gap 50 leave 800, 450, then 100, so the third system opens a new page.
int32_t CRynStaffDrawer::AddPages(std::vector<StaffPage>& pages, int32_t flag) const
{
    CVrxTraceScope trace(kFileId, 10);
    const int32_t height = m_page.Height();
    int32_t room = height - m_bannerReserve;
    const int32_t step = m_systemHeight + GetLineGap();
    int first = 0;
    bool firstPage = true;
    for (int system = 0; system < m_systemCount; ++system) {
        // If the first system does not fit beneath the banner, the first page is added with the
        // empty range 0 to -1. A later page always takes at least one system, even one that is too
        // tall.
        if (room < m_systemHeight && (system > first || firstPage)) {
            pages.push_back({first, system - 1, flag});
            first = system;
            room = height;
            firstPage = false;
        }
        room = std::max<int32_t>(0, room - step);
    }
    // With no systems this still adds one page, with the range 0 to -1.
    pages.push_back({first, m_systemCount - 1, flag});
    return room;
}

// Computes the height a system would have at a trial stave size, leaving m_graphics alone. It uses
// the page of the latest layout. Example: s 6 makes the staff 24, a part gap of 150 gives a = 36,
// hence a staved gap of 28 and a plain gap of 6.
int32_t CRynStaffDrawer::GetSystemHeightFor(int32_t staveSize, int32_t partGap) const
{
    CVrxTraceScope trace(kFileId, 11);
    const int32_t s = CRynStaffGraphics::StaffSpaceFor(staveSize, m_page.Width(), m_page.Height(), m_mode);
    const int32_t staffHeight = 4 * s;
    const int32_t a = MulDiv(staffHeight, partGap, 100);
    const int32_t staved = std::max<int32_t>(0, a - staffHeight / 3);
    const int32_t plain = std::max<int32_t>(0, a - staffHeight) / 2;
    int32_t total = 0;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (i > 0) total += m_tracks[i]->HasNotation() && m_tracks[i - 1]->HasNotation() ? staved : plain;
        total += m_tracks[i]->GetHeight(s);
    }
    return total;
}

// Binary search between 25 and 400 for the largest stave size whose system fits the height,
// relying on the height not shrinking as the size grows. If even 25 is too tall, 25 is still
// returned.
int32_t CRynStaffDrawer::FitStaveSize(int32_t height, int32_t partGap) const
{
    CVrxTraceScope trace(kFileId, 12);
    int32_t low = 25;
    int32_t high = 400;
    while (high > 25 && high != low) {
        int32_t middle = (high + low) / 2;
        // When low and high are neighbours the average rounds down to low, and a fitting size
        // would then repeat forever. Low 100 and high 101 try 101 instead, which ends the search
        // either way.
        if (middle == low) middle = low + 1;
        if (GetSystemHeightFor(middle, partGap) > height)
            high = middle - 1;
        else
            low = middle;
    }
    return low;
}

int CRynStaffDrawer::GetDefaultStaveBars() const
{
    CVrxTraceScope trace(kFileId, 13);
    const int32_t staffHeight = m_graphics.GetMetrics().staffHeight;
    if (staffHeight <= 0) return 1;
    // Allows eight staff heights per bar: page width 2000, margins of 100 and staff height 40 give
    // 1800 / 320 = 5.
    return std::clamp<int32_t>((m_page.Width() - 2 * m_marginX) / (8 * staffHeight), 1, 8);
}
