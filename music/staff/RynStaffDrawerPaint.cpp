/*
 * Paints laid-out systems on a device, taking positions from the stored layout and moving them by
 * minus the caller's offset. A page is drawn system by system, and one system is built up in
 * layers: staff lines, titles and braces, then bar numbers and bar lines, then the contents of the
 * rows. The clef of a row decides whether it is painted as notes, symbols, lyrics or control
 * marks. Text rows measure their items first, let them be fitted side by side, and draw them
 * afterwards. The painting leaves the layout untouched, so the layout has to be complete before it
 * starts.
 */
#include "music/staff/RynStaffDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "music/basics/BarLabel.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynPartRecord.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffSettings.h"
#include "music/notation/RynStaffTrack.h"
#include "music/staff/RynStaffBeamer.h"
#include "music/staff/RynStaffDC.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <string>

namespace {
constexpr uint16_t kFileId = 3116;

constexpr uint32_t kTempoForm = 10517;

// The tempo mark's number after its note, by the program's own form ("=%d").
std::string FormatTempo(int tempo)
{
    CVrxTraceScope trace(kFileId, 10);
    std::string form = KepLoadString(kTempoForm);
    // A loaded form without the placeholder is replaced as a whole, so the search below finds one;
    // replacing at npos would throw.
    if (form.find("%d") == std::string::npos)
        form = "=%d";
    const size_t at = form.find("%d");
    // The number is put in as text rather than through a format call, so other percent signs in
    // the form have no effect. A tempo of 120 in "=%d" gives "=120".
    return form.replace(at, 2, std::to_string(tempo));
}

// The background colour is put back afterwards, so a fill in the middle of a row does not disturb
// the colour its caller has set.
void Fill(CRynStaffDC& dc, const KepRect& rect, KepColor color)
{
    CVrxTraceScope trace(kFileId, 4);
    const KepColor bk = dc.SetBkColor(color);
    dc.FillRect(rect, color);
    dc.SetBkColor(bk);
}
} // namespace

void CRynStaffDrawer::DrawBanner(KepDC& dc, int32_t offsetX, int32_t offsetY, const std::string& title,
                                 bool leftIcon, bool rightIcon, const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (!m_bannerDrawer.IsLaidOut()) return;
    m_bannerDrawer.Draw(dc, m_banner.left - offsetX, m_banner.top - offsetY, title, leftIcon, rightIcon, credits);
}

// Draws bars of one system. The staff lines, titles, braces and control rows cover the whole
// system even when the range is a part of it; bar lines, bar numbers, notes, symbols and lyrics
// keep to the range.
void CRynStaffDrawer::DrawRange(CRynStaffDC& dc, int firstBar, int lastBar, bool firstSystem, KepColor normal,
                                KepColor highlight, int highlightFirst, int highlightLast,
                                const CRynStaffSettings& settings, int32_t offsetX, int32_t offsetY) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (!m_laidOut || m_systemCount == 0) return;
    // Bars are numbered as in the song, while the per-bar vectors start at m_firstBar. A bar
    // outside the layout would index past them.
    if (firstBar < m_firstBar || firstBar > m_lastBar) {
        AssertFail(1379);
        return;
    }
    if (lastBar < firstBar || lastBar > m_lastBar) {
        AssertFail(1380);
        return;
    }
    const int system = FindSystem(firstBar);
    // One system rectangle gives the vertical position of everything below, so a range may not run
    // across a system break.
    if (system == KEP_NONE || FindSystem(lastBar) != system) {
        AssertFail(1382);
        return;
    }
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int32_t s = m.space;
    KepRect rect = m_systemRects.GetAt(system);
    rect = {rect.left - offsetX, rect.top - offsetY, rect.right - offsetX, rect.bottom - offsetY};
    const uint16_t firstKey = GetShownKey(GetSystemBar(system, true));

    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const CRynStaffTrack& track = *m_tracks[i];
        const int32_t band = rect.top + m_trackOffsets[i];
        for (int staff = 0; staff < track.GetStaffCount(); ++staff) {
            const uint16_t clef = track.GetClef(staff);
            // Symbol, lyric and control rows are staves to the track as well, but have no lines of
            // their own.
            if (clef == CRynStaffTrack::kTreble || clef == CRynStaffTrack::kBass)
                m_graphics.DrawStaffLines(dc, rect.left, band + track.GetStaffTop(staff, s), rect.Width());
        }
        std::string title;
        // Values 1 and 3 print a name on each system drawn, 2 and 4 only when firstSystem is set,
        // and 5 switches from one form of the name to the other after the first system. Other
        // values print none.
        switch (settings.m_partTitles) {
        case 1: title = track.GetName(false); break;
        case 3: title = track.GetName(true); break;
        case 2: title = firstSystem ? track.GetName(false) : ""; break;
        case 4: title = firstSystem ? track.GetName(true) : ""; break;
        case 5: title = track.GetName(!firstSystem); break;
        default: break;
        }
        // A blank band (a drum part) has no staff line for its title to stand above; there the
        // title would run into the marks of the line above it.
        if (!title.empty() && track.GetStaffCount() > 0)
            m_graphics.DrawTrackTitle(dc, track.GetTrackId(), rect.left, band + track.GetStaffTop(0, s), true, title,
                                      firstKey);
        if (track.GetStaffCount() == 2) {
            const int32_t top = band + track.GetStaffTop(0, s);
            // The brace joins the two staves of one track; both margins are taken off the track's
            // height so that it does not reach into the space around the staves.
            m_graphics.DrawBrace(dc, rect.left, top,
                                 track.GetHeight(s) - track.GetMargin(true, s) - track.GetMargin(false, s));
        }
    }

    const Bands bands = GetBarLineBands(settings.m_barDiv);
    const Bands whole {{m_stavesTop, m_stavesBottom - m_stavesTop}};
    const int32_t barLine = m.barLineWidth;
    // Runs one step past the last bar to draw its right edge. For bars 4 to 7 that means the left
    // edges of 4, 5, 6 and 7, then the right edge of 7.
    for (int bar = firstBar; bar <= lastBar + 1; ++bar) {
        const bool closing = bar == lastBar + 1;
        const KepRect barRect = GetBarRect(closing ? lastBar : bar);
        const int32_t x = (closing ? barRect.right : barRect.left) - offsetX;
        if (!closing) {
            const int32_t centre = rect.top + (m_stavesTop + m_stavesBottom) / 2;
            m_graphics.DrawBarNumber(dc, x, centre, m_stavesBottom - m_stavesTop, GetBarLabel(bar, m_pickups),
                                     settings.m_showBarNum);
        }
        // Without staves the bar numbers are still wanted, but there is nothing for a bar line to
        // cross.
        if (m_staffCount == 0) continue;
        // The left edge of a system takes one line through the full height of the staves, whatever
        // m_barDiv says; a single staff stays open there.
        if (!closing && IsSystemEdgeBar(bar, false)) {
            if (m_staffCount > 1) m_graphics.DrawBarLine(dc, x, rect.top, whole);
        } else {
            m_graphics.DrawBarLine(dc, x, rect.top, bands);
        }
        if (closing) continue;
        const StaffBarRecord& record = m_bars[size_t(bar - m_firstBar)];
        if (!record.sectionEnd) continue;
        const int32_t right = barRect.right - offsetX;
        // The end of the last bar gets two lines besides the closing one at its right edge. With a
        // line width of 2 they stand 2 and 8 units before the edge: two close together and one
        // apart. A section end inside the range gets one extra line, and only if section breaks
        // are switched on.
        if (bar == m_lastBar) {
            m_graphics.DrawBarLine(dc, right - barLine, rect.top, bands);
            m_graphics.DrawBarLine(dc, right - 4 * barLine, rect.top, bands);
        } else if (settings.m_sectBreaks) {
            m_graphics.DrawBarLine(dc, right - 2 * barLine, rect.top, bands);
        }
    }

    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const CRynStaffTrack& track = *m_tracks[i];
        const int32_t band = rect.top + m_trackOffsets[i];
        for (int staff = 0; staff < track.GetStaffCount(); ++staff) {
            const int32_t y = band + track.GetStaffTop(staff, s);
            const uint16_t clef = track.GetClef(staff);
            // Control marks are fitted against each other across the whole system, so this row is
            // drawn once for the system and not bar by bar.
            if (clef == CRynStaffTrack::kControlLine) {
                DrawControlRow(dc, track, system, y, offsetX, offsetY);
                continue;
            }
            for (int bar = firstBar; bar <= lastBar; ++bar) {
                const int32_t barLeft = GetBarRect(bar).left - offsetX;
                // A highlight of KepColor(-1) means none. The chosen background is handed to the
                // symbol row alone; the other rows do not use it.
                const bool lit = highlight != KepColor(-1) && bar >= highlightFirst && bar <= highlightLast;
                const KepColor background = lit ? highlight : normal;
                if (clef == CRynStaffTrack::kLyricLine)
                    DrawLyricRow(dc, track, bar, barLeft, y);
                else if (clef == CRynStaffTrack::kSymbolLine)
                    DrawSymbolRow(dc, track, bar, barLeft, y, background);
                else
                    DrawNoteRow(dc, track, staff, bar, barLeft, y, IsSystemEdgeBar(bar, false), settings);
            }
        }
    }
}

// Draws one staff of one bar. Clef, key and time signature come first and fix the room they take;
// then the beamer receives the columns, because the stem directions it works out decide where
// heads and ledger lines go. Notes, rests and ties follow time by time, and the beamer draws last.
void CRynStaffDrawer::DrawNoteRow(CRynStaffDC& dc, const CRynStaffTrack& track, int staff, int bar,
                                  int32_t barLeft, int32_t staffTop, bool opensSystem,
                                  const CRynStaffSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 3);
    const uint16_t clef = track.GetClef(staff);
    if (clef != CRynStaffTrack::kTreble && clef != CRynStaffTrack::kBass) return;
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int32_t s = m.space;
    const uint16_t id = track.GetTrackId();
    const int index = bar - m_firstBar;
    const StaffBarRecord& record = m_bars[size_t(index)];
    int32_t x = barLeft;
    const uint16_t key = m_shownKeys[size_t(index)];
    // A shown key of 0 means that this bar prints neither clef nor key, so x stays at the bar's
    // left edge.
    if (key != 0) x = m_graphics.DrawClefAndKey(dc, id, clef == CRynStaffTrack::kTreble, x, staffTop, key,
                                                track.GetOctaveShift());
    if (record.timeSig != 0) x = m_graphics.DrawTimeSig(dc, id, x, staffTop, record.timeSig);
    // The width used up by the signatures; whole rests and ties coming in from the previous system
    // start after it.
    const int32_t w0 = x - barLeft;
    const int32_t barStart = m_barStarts[size_t(index)];
    // The bar starts hold one entry past the last bar, so index + 1 is valid for that bar too.
    const int32_t barEnd = m_barStarts[size_t(index + 1)];
    const KepRect barRect = GetBarRect(bar);
    const int32_t barWidth = barRect.Width();
    const bool closesSystem = IsSystemEdgeBar(bar, true);

    std::vector<int32_t> times;
    track.GetTimes(times, staff, barStart, barEnd);
    CRynStaffBeamer beamer(&m_graphics);
    beamer.Begin(settings.m_tailBeam, m_timeSigs.GetTimeSig(bar), m_resolution);
    for (const int32_t tick : times) {
        const StaffColumn* column = track.GetColumn(staff, tick);
        const int32_t value = column != nullptr ? column->value : 0;
        // A time without a column is still passed on, with length 0, to keep the beamer's entries
        // in step with the list of times.
        beamer.AddColumn(column, GetColumnX(tick), tick - barStart,
                         value != 0 ? ScaleByFraction(value, m_resolution) : 0);
    }
    // Stem directions are asked for by position in the list of times, so the two counts must
    // agree.
    if (beamer.GetColumnCount() != int(times.size())) AssertFail(2139);

    const KepColor ink = m_graphics.GetColor(id, 223);
    const KepColor lineInk = m_graphics.GetColor(0, 215);
    const int32_t headW = m.headWidth;
    // The left edge of the notes at a tick. Extents are quarters of a head width: with heads 12
    // wide, an extent of 2 lies 6 units left of the column. Column positions count from the left
    // of their own bar, which is why the caller passes that edge.
    auto columnLeft = [&](int32_t tick, int32_t atBarLeft) {
        const StaffColumn* target = track.GetColumn(staff, tick);
        return atBarLeft + GetColumnX(tick) - MulDiv(target != nullptr ? target->leftExtent : 0, headW, 4);
    };
    for (size_t t = 0; t < times.size(); ++t) {
        const int32_t tick = times[t];
        const StaffColumn* column = track.GetColumn(staff, tick);
        const int32_t cx = barLeft + GetColumnX(tick);
        const bool down = beamer.IsStemDown(int(t));
        int first = 0, last = -1;
        if (!track.GetItemsAt(first, last, staff, tick)) continue;
        // Ledger lines of every note at the time point come first, so that the heads of a chord
        // stand on them rather than under the ledger lines of the chord's other notes.
        const int32_t ledgerWidth = m.ledgerLength + m.ledgerThickness;
        for (int i = first; i <= last; ++i) {
            const CKepEventKernel* item = track.GetItem(staff, i);
            if (item->GetType() != RYN_STAFF_NOTE) continue;
            const int32_t p = CRynStaffEvent::Position(item);
            // Head offsets are quarters of a head width too, so 4 moves a head by its full width.
            // The stem direction picks which of the two stored offsets applies, and the second
            // pass below must choose the same one.
            const int32_t headX =
                cx + MulDiv(headW, down ? CRynStaffEvent::HeadOffsetDown(item) : CRynStaffEvent::HeadOffset(item), 4);
            auto ledger = [&](int32_t ly) {
                Fill(dc, {headX - ledgerWidth / 2, ly - m.ledgerThickness / 2, headX - ledgerWidth / 2 + ledgerWidth,
                          ly - m.ledgerThickness / 2 + m.ledgerThickness},
                     lineInk);
            };
            // Positions count half spaces down from the top line, 0 being the top line and 8 the
            // bottom one. Position -5 needs two ledger lines, at one and two spaces above the
            // staff; -1 just sits on the top line and needs none.
            if (p < -1)
                for (int32_t k = 1; k <= -p / 2; ++k) ledger(staffTop - k * s);
            // The mirror case: position 9 hangs under the bottom line without a ledger line, 10
            // and 11 need one, 12 needs two.
            if (p > 9)
                for (int32_t k = 1; k <= (p - 8) / 2; ++k) ledger(staffTop + 4 * s + k * s);
        }
        for (int i = first; i <= last; ++i) {
            const CKepEventKernel* item = track.GetItem(staff, i);
            if (item->GetType() == RYN_STAFF_REST) {
                const int32_t value = CRynStaffEvent::NoteValue(item);
                int32_t height = 0;
                const uint32_t glyph = m_graphics.GetRestGlyph(value, height);
                const KepSize size = m_graphics.GlyphSize(glyph, height);
                // A whole rest belongs to the bar and not to its column: it stands in the middle
                // of the room after the signatures. With a bar 200 wide and 40 used up, that is
                // 120 from the left edge. Other rests stay at their column, on the middle line.
                if (value == RYN_VALUE_WHOLE)
                    m_graphics.DrawGlyphAt(dc, glyph, barLeft + w0 + (barWidth - w0) / 2, staffTop + s, size.cx,
                                           size.cy, id, 225);
                else
                    m_graphics.DrawGlyphAt(dc, glyph, cx, staffTop + 2 * s, size.cx, size.cy, id, 225);
                // The mark moves up by half its own height, half the rest's height and a third of
                // a space, which leaves that third as the gap between them.
                if (IsTripletValue(value)) {
                    const KepSize mark = m_graphics.GetTripletSize();
                    m_graphics.DrawGlyphAt(dc, m_graphics.GetTripletGlyph(), cx,
                                           staffTop + 2 * s - s / 3 - mark.cy / 2 - size.cy / 2, mark.cx, mark.cy,
                                           id, 225);
                }
                continue;
            }
            if (item->GetType() != RYN_STAFF_NOTE) {
                AssertFail(2238);
                continue;
            }
            const int32_t p = CRynStaffEvent::Position(item);
            const int32_t headX =
                cx + MulDiv(headW, down ? CRynStaffEvent::HeadOffsetDown(item) : CRynStaffEvent::HeadOffset(item), 4);
            // Each position is half a space: with a space of 10, position 3 lies 15 below the top
            // line, in the second space.
            const int32_t y = staffTop + MulDiv(p, s, 2);
            // Accidental, head and dot.
            const int32_t accidental = CRynStaffEvent::Accidental(item);
            // Placed from the column and not from the head, so the accidentals of a chord can be
            // staggered on their own while its heads shift with the stem.
            if (accidental != 0) {
                const KepSize size = m_graphics.GetAccidentalSize(accidental);
                m_graphics.DrawGlyphAt(dc, m_graphics.GetAccidentalGlyph(accidental),
                                       cx + MulDiv(headW, CRynStaffEvent::AccidentalOffset(item), 4), y, size.cx,
                                       size.cy, id, 224);
            }
            const int32_t value = CRynStaffEvent::NoteValue(item);
            const uint32_t head = m_graphics.GetHeadGlyph(value);
            const KepSize headSize = m_graphics.GlyphSize(head, m.headHeight);
            m_graphics.DrawGlyphAt(dc, head, headX, y, headSize.cx, headSize.cy, id, 223);
            if (IsDottedValue(value)) {
                // Also measured from the column, so the dots of a chord stand in one line. If
                // heads are displaced, the distance doubles to clear the second row of heads.
                const int32_t dx = cx + headW * (column != nullptr && column->displaced ? 2 : 1);
                // Raises the dot off the staff line: a note on a line, at an even position, needs
                // more than one in a space. With a space of 8 that is 2 or 1 units, and at least 1
                // on tiny staves.
                const int32_t dy = y - std::max<int32_t>(1, p % 2 == 0 ? s / 4 : s / 8);
                const int32_t d = m.dotDiameter;
                const KepPen oldPen = dc.SelectPen(KepPen {PS_SOLID, 1, ink});
                const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(ink));
                dc.Ellipse({dx - d / 2, dy - d / 2, dx - d / 2 + d, dy - d / 2 + d});
                dc.SelectBrush(oldBrush);
                dc.SelectPen(oldPen);
            }
            const int32_t shift = CRynStaffEvent::OctaveShift(item);
            // Shows by a line how far the note was moved. An octave is seven positions, or three
            // and a half spaces: a shift of 1 with a space of 10 gives 35 units upwards, a
            // negative shift goes down. The minimum and maximum keep the rectangle upright in both
            // directions, and a short cross stroke closes its end.
            if (settings.m_octavedNotes == 2 && shift != 0) {
                const int32_t length = MulDiv(s, 7 * shift, 2);
                const int32_t end = y - length;
                const int32_t w = std::max<int32_t>(1, m.stemThickness);
                Fill(dc, {headX - w / 2, std::min(y, end), headX - w / 2 + w, std::max(y, end)}, ink);
                Fill(dc, {headX - headW / 2, end - w / 2, headX - headW / 2 + headW, end - w / 2 + w}, ink);
            }
            // Ties.
            const int32_t inset = p < -1 || p > 9 ? std::max<int32_t>(1, m.ledgerLength / 6) : 0;
            auto drawTie = [&](int32_t x1, int32_t x2) {
                // Long ties leave half a head free at both ends, short ones keep at least half the
                // distance. With heads 12 wide, a distance of 40 gives 28 and one of 16 gives 8
                // instead of 4; a negative distance gives 0.
                const int32_t width = std::max({int32_t(0), (x2 - x1) / 2, x2 - x1 - headW});
                const uint32_t glyph = m_graphics.GetTieGlyph(p);
                m_graphics.DrawGlyphAt(dc, glyph, (x1 + x2) / 2, y, width, m.tieHeight, id, 223);
            };
            // A tie is normally drawn whole from the note where it starts. Across a system break
            // that note can reach only the edge of its own system, so the first notes of the next
            // system draw the remaining piece.
            if (CRynStaffEvent::Tie(item, true) != 0 && t == 0 && opensSystem) {
                const int32_t x1 = barLeft + w0;
                const int32_t x2 = cx - MulDiv(column != nullptr ? column->leftExtent : 0, headW, 4) - inset;
                drawTie(x1, x2);
            }
            const int32_t tieOut = CRynStaffEvent::Tie(item, false);
            if (tieOut != 0) {
                // Starts at the right edge of the column, which is its width less the part left of
                // x; without a column half a head is assumed.
                const int32_t x1 =
                    cx + MulDiv(column != nullptr ? column->width - column->leftExtent : 2, headW, 4) + inset;
                const int32_t target = tick + tieOut;
                int32_t x2 = 0;
                // The tie ends at its target if that lies in this bar, at the bar's right edge if
                // the system or the range ends here, and otherwise at the target's column in the
                // next bar, which begins where this one ends. A target exactly at barEnd already
                // belongs to the next bar.
                if (target < barEnd)
                    x2 = columnLeft(target, barLeft);
                else if (closesSystem || bar == m_lastBar)
                    x2 = barLeft + barWidth;
                else
                    x2 = columnLeft(target, barLeft + barWidth);
                drawTie(x1, x2 - inset);
            }
        }
    }
    // Comes after the loop, when the heads of the whole bar are in place.
    beamer.Draw(dc, barLeft, staffTop, ink);
}

// Draws the chord or symbol texts of one bar in three steps: measure each text at its column, let
// FitLine arrange the rectangles within the bar, then draw each text in a font fitted to the width
// it was left with.
void CRynStaffDrawer::DrawSymbolRow(CRynStaffDC& dc, const CRynStaffTrack& track, int bar, int32_t barLeft,
                                    int32_t lineTop, KepColor background) const
{
    CVrxTraceScope trace(kFileId, 6);
    const uint16_t id = track.GetTrackId();
    const bool chord = RynTrackKind(id) == 1;
    const uint16_t element = chord ? 212 : 214;
    const std::string none = chord ? "(nc)" : "(ns)";
    const CKepCompressFonts* fonts = m_graphics.GetSymbolFont(id, false);
    const CKepCompressFonts* small = m_graphics.GetSymbolFont(id, true);
    // This exit and the one for an empty item range come before the device is changed, so they
    // have nothing to restore.
    if (fonts == nullptr || fonts->GetFont() == nullptr) return;
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int index = bar - m_firstBar;
    const KepRect barRect = GetBarRect(bar);
    int32_t left = barLeft;
    // Texts must not start over the clef, key or time signature. Without staves none of these is
    // drawn, and the whole bar is free.
    if (m_staffCount != 0) {
        left += m_graphics.GetClefKeyWidth(m_shownKeys[size_t(index)]);
        if (m_bars[size_t(index)].timeSig != 0) left += m_graphics.GetTimeSigWidth(m_bars[size_t(index)].timeSig);
    }
    const int32_t height = track.GetHeight(m.space);
    int first = 0, last = -1;
    if (!track.GetItemRange(first, last, 0, m_barStarts[size_t(index)], m_barStarts[size_t(index + 1)])) return;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const KepColor oldBk = dc.SetBkColor(background);
    const KepColor oldText = dc.SetTextColor(m_graphics.GetColor(id, element));
    CKepRectArray rects;
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i) {
        const int32_t tick = track.GetItemTime(0, i);
        const std::string text = CRynStaffEvent::Text(track.GetItem(0, i));
        const StaffColumnPlace* place = FindColumn(tick);
        // Starts the text at the column's left extent rather than at its head position, so it
        // lines up with whatever sticks out to the left. A tick without a column falls back to the
        // bar's left edge.
        const int32_t x = barLeft + (place != nullptr ? place->x - place->left : 0);
        // Measured in the full-size font; "(nc)" and "(ns)" then draw smaller inside it.
        const KepLogFont old = dc.SelectFont(*fonts->GetFont());
        const int32_t width = dc.GetTextExtent(text).cx;
        dc.SelectFont(old);
        rects.Add({x, lineTop, x + width, lineTop + height});
        texts.push_back(text);
    }
    const int32_t barLine = m.barLineWidth;
    const uint16_t fit = track.GetFitMode();
    // A bar line's width stays free at both ends. Fit mode 1 clears the first of the two flags and
    // mode 2 the second; other modes leave both set.
    rects.FitLine(left + barLine, barLeft + barRect.Width() - barLine, m.space / 2, m.space / 2, fit != 1, fit != 2);
    for (int i = 0; i < rects.GetCount(); ++i) {
        KepRect place = rects.GetAt(i);
        // Added after the fitting, so a text gets one unit more than the width reserved for it and
        // its neighbours do not move.
        place.right += 1;
        // The small font serves just the placeholder text, and only if there is one; its room was
        // still measured at full size.
        const CKepCompressFonts* series = texts[size_t(i)] == none && small != nullptr ? small : fonts;
        // The percentage and the font must come from the same series, width and text, or the label
        // would not match the font it is drawn with.
        const int percent = dc.GetFittingPercent(*series, place.Width(), texts[size_t(i)]);
        const KepLogFont old = dc.SelectFittingFont(*series, place.Width(), texts[size_t(i)]);
        dc.DrawLabel(texts[size_t(i)], place, percent);
        dc.SelectFont(old);
    }
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    dc.SetBkMode(oldMode);
}

// Works like the symbol row, measuring, fitting and then drawing, but sets each text under its
// note instead of starting it at the column's left edge.
void CRynStaffDrawer::DrawLyricRow(CRynStaffDC& dc, const CRynStaffTrack& track, int bar, int32_t barLeft,
                                   int32_t lineTop) const
{
    CVrxTraceScope trace(kFileId, 7);
    const uint16_t id = track.GetTrackId();
    const CKepCompressFonts* fonts = m_graphics.GetSymbolFont(id, false);
    if (fonts == nullptr || fonts->GetFont() == nullptr) return;
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int index = bar - m_firstBar;
    const KepRect barRect = GetBarRect(bar);
    int32_t left = barLeft;
    if (m_staffCount != 0) {
        left += m_graphics.GetClefKeyWidth(m_shownKeys[size_t(index)]);
        if (m_bars[size_t(index)].timeSig != 0) left += m_graphics.GetTimeSigWidth(m_bars[size_t(index)].timeSig);
    }
    const int32_t height = track.GetHeight(m.space);
    int first = 0, last = -1;
    if (!track.GetItemRange(first, last, 0, m_barStarts[size_t(index)], m_barStarts[size_t(index + 1)])) return;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const KepColor oldText = dc.SetTextColor(m_graphics.GetColor(id, 213));
    // There is a single series here, so it is selected once for all the measuring; the drawing
    // loop swaps in a fitted font for each text and puts this one back.
    const KepLogFont oldFont = dc.SelectFont(*fonts->GetFont());
    CKepRectArray rects;
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i) {
        const int32_t tick = track.GetItemTime(0, i);
        const std::string text = CRynStaffEvent::Text(track.GetItem(0, i));
        const StaffColumnPlace* place = FindColumn(tick);
        int32_t x = barLeft + (place != nullptr ? place->x : 0);
        const int32_t width = dc.GetTextExtent(text).cx;
        // Centres the text on the head column: 30 wide at 50, it runs from 35 to 65. Without
        // staves there is no head to centre on, and the text starts at the column.
        if (m_staffCount != 0) x -= width / 2;
        rects.Add({x, lineTop, x + width, lineTop + height});
        texts.push_back(text);
    }
    const uint16_t fit = track.GetFitMode();
    rects.FitLine(left + m.barLineWidth, barLeft + barRect.Width() - m.barLineWidth, m.space / 2, m.space / 2,
                  fit != 1, fit != 2);
    for (int i = 0; i < rects.GetCount(); ++i) {
        KepRect place = rects.GetAt(i);
        place.right += 1;
        const KepLogFont old = dc.SelectFittingFont(*fonts, place.Width(), texts[size_t(i)]);
        // Centring keeps a text in the middle of its place after FitLine has changed the width,
        // and DT_NOCLIP lets it run over instead of being cut.
        dc.DrawText(texts[size_t(i)], place, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        dc.SelectFont(old);
    }
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
}

// Draws dynamics, tempo and marker texts for a whole system, so that marks of neighbouring bars
// can make room for each other. Marks and rectangles are collected in two parallel lists, fitted
// once, and then drawn.
void CRynStaffDrawer::DrawControlRow(CRynStaffDC& dc, const CRynStaffTrack& track, int system, int32_t lineTop,
                                     int32_t offsetX, int32_t offsetY) const
{
    CVrxTraceScope trace(kFileId, 8);
    (void)offsetY;
    const StaffMetrics& m = m_graphics.GetMetrics();
    const int32_t height = track.GetHeight(m.space);
    const int firstBar = GetSystemBar(system, true);
    const int lastBar = GetSystemBar(system, false);
    int first = 0, last = -1;
    // The range runs from the start of the system's first bar to the end of its last one, hence
    // the + 1.
    if (!track.GetItemRange(first, last, 0, m_barStarts[size_t(firstBar - m_firstBar)],
                            m_barStarts[size_t(lastBar - m_firstBar + 1)]))
        return;
    struct Mark {
        int kind; // 0 dynamics, 1 tempo, 2 marker
        std::string text;
        bool dotted = false;
    };
    std::vector<Mark> marks;
    CKepRectArray rects;
    const int32_t centre = lineTop + height / 2;
    const int32_t markHeight = height;
    for (int i = first; i <= last; ++i) {
        const CKepEventKernel* item = track.GetItem(0, i);
        const int32_t tick = track.GetItemTime(0, i);
        // Finds the first bar start after the tick and steps back one. With starts at 0, 1920 and
        // 3840, tick 1920 belongs to the second bar. The x below depends on that bar alone, so a
        // mark from the middle of a bar stands at its beginning.
        const auto it = std::upper_bound(m_barStarts.begin(), m_barStarts.end(), tick);
        const int bar = m_firstBar + int(it - m_barStarts.begin()) - 1;
        const int index = bar - m_firstBar;
        // Past the bar's clef and key only: the marks may stand above its time signature.
        int32_t x = GetBarRect(bar).left - offsetX;
        if (m_staffCount != 0) x += m_graphics.GetClefKeyWidth(m_shownKeys[size_t(index)]);
        const int32_t volume = CRynStaffEvent::Volume(item);
        const int32_t tempo = CRynStaffEvent::Tempo(item);
        const std::string label = CRynStaffEvent::Text(item);
        // Moves x on by the width just added, so several marks of one item stand side by side:
        // after dynamics of 20 and a tempo of 50, the label starts 70 further right. Both lists
        // grow here together, which lets the drawing loop pair them by index.
        auto add = [&](int kind, const std::string& text, int32_t width, bool dotted = false) {
            marks.push_back({kind, text, dotted});
            rects.Add({x, centre - markHeight / 2, x + width, centre - markHeight / 2 + markHeight});
            x += width;
        };
        // KEP_NONE means the item sets no volume. A volume without a mark of its own adds nothing
        // and takes no room.
        if (volume != KEP_NONE) {
            const std::string mark = GetDynamicsMark(volume);
            // Called with an empty rectangle, the drawing function serves for its return value,
            // the width; the tempo and marker calls below do the same, and the real drawing
            // follows after the fitting.
            if (!mark.empty()) add(0, mark, m_graphics.DrawDynamics(dc, {}, mark));
        }
        if (tempo != KEP_NONE) {
            // The song's tempo counts quarter notes; a compound meter is read in its dotted
            // quarter beats, two thirds as many.
            const bool compound = bar < m_timeSigs.GetBarCount() && IsCompoundTimeSig(m_timeSigs.GetTimeSig(bar));
            // In a compound meter a tempo of 90 is printed as 60, next to the dotted note.
            const std::string text = FormatTempo(int(compound ? MulDiv(tempo, 2, 3) : tempo));
            add(1, text, m_graphics.DrawTempo(dc, {}, text, compound), compound);
        }
        if (!label.empty()) add(2, label, m_graphics.DrawMarker(dc, {}, label));
    }
    const KepRect rect = m_systemRects.GetAt(system);
    // The limits are the edges of the system and not of a bar, so a long marker may reach over the
    // following bars.
    rects.FitLine(rect.left - offsetX, rect.right - offsetX, height / 2, height / 2, true, true);
    for (int i = 0; i < rects.GetCount(); ++i) {
        const KepRect& place = rects.GetAt(i);
        switch (marks[size_t(i)].kind) {
        case 0: m_graphics.DrawDynamics(dc, place, marks[size_t(i)].text); break;
        case 1: m_graphics.DrawTempo(dc, place, marks[size_t(i)].text, marks[size_t(i)].dotted); break;
        default: m_graphics.DrawMarker(dc, place, marks[size_t(i)].text); break;
        }
    }
}

// Draws the systems of one page with their origin moved to left and top. The right and bottom
// limits are not used, since the split into pages has already settled what fits.
void CRynStaffDrawer::DrawPage(KepDC& dc, const StaffPage& page, const CRynStaffSettings& settings, int32_t left,
                               int32_t top, int32_t, int32_t) const
{
    CVrxTraceScope trace(kFileId, 2);
    // Also catches a default page, whose last system of -1 lies before its first.
    if (page.firstSystem < 0 || page.firstSystem >= m_systemCount || page.lastSystem < page.firstSystem ||
        page.lastSystem >= m_systemCount)
        return;
    CRynStaffDC staff;
    // DrawRange needs a staff device, so the plain one is wrapped at scale 1; the drawing has to
    // stay between this call and EndMagnify.
    staff.BeginMagnify(&dc, nullptr, 0, 0, 1);
    const int32_t offsetX = -left;
    // The first page keeps the layout's own space above its first system, where the banner stands.
    // Later pages pull their first system up to the top: with that system at 900 and top 50 the
    // offset is 850, which puts it at 50.
    const int32_t offsetY = page.firstSystem == 0 ? -top : m_systemRects.GetAt(page.firstSystem).top - top;
    // Part titles restart with each page, because its first system counts as the first one. The
    // highlight is off and its bar range empty.
    for (int system = page.firstSystem; system <= page.lastSystem; ++system)
        DrawRange(staff, GetSystemBar(system, true), GetSystemBar(system, false), system == page.firstSystem,
                  GetStandardColor(15), KepColor(-1), 0, -1, settings, offsetX, offsetY);
    staff.EndMagnify();
}

// The banner is placed from the same left and top that DrawPage uses for system 0, so the two keep
// the distance the layout gave them. It is drawn without icons, and skipped if it was not laid
// out.
void CRynStaffDrawer::DrawFirstPage(KepDC& dc, const StaffPage& page, const CRynStaffSettings& settings,
                                    int32_t left, int32_t top, int32_t right, int32_t bottom, const std::string& title,
                                    const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_bannerDrawer.IsLaidOut()) m_bannerDrawer.Draw(dc, left + m_banner.left, top + m_banner.top, title, false, false, credits);
    DrawPage(dc, page, settings, left, top, right, bottom);
}
