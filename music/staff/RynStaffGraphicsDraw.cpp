/*
 * Draws the staff symbols that belong to no single note, from staff lines and clefs to tempo and
 * section markers. Positions follow from the staff space in m_metrics and colours from the stored
 * element colours, so Prepare must have run. Most symbols go through DrawGlyphAt and lines through
 * Fill, while text selects its own font and puts the device state back afterwards. The clef and
 * time signature functions return the x where the next symbol can start, taken from the matching
 * width function.
 */
#include "music/staff/RynStaffGraphics.h"

#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/staff/RynStaffDC.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 3112;
constexpr int32_t kSharpY[7] = {0, 3, -1, 2, 5, 1, 4};
constexpr int32_t kFlatY[7] = {4, 1, 5, 2, 6, 3, 7};

// Selects an element's pen and brush for the scope, restoring the previous ones after.
class ElementInk {
public:
    ElementInk(CRynStaffDC& dc, const CRynStaffGraphics& graphics, uint16_t trackId, uint16_t element)
        : dc_(dc)
    {
        CVrxTraceScope trace(kFileId, 2);
        const KepColor color = graphics.GetColor(trackId, element);
        const KepPen* pen = graphics.GetPen(trackId, element);
        const KepBrush* brush = graphics.GetBrush(trackId, element);
        // An element stored without a pen or brush still has a colour, so temporary ones in that
        // colour stand in. An element never stored draws in colour 0.
        oldPen_ = dc.SelectPen(pen != nullptr ? *pen : KepPen {PS_SOLID, 1, color});
        oldBrush_ = dc.SelectBrush(brush != nullptr ? *brush : KepBrush::Solid(color));
    }
    ~ElementInk()
    {
        CVrxTraceScope trace(kFileId, 3);
        dc_.SelectBrush(oldBrush_);
        dc_.SelectPen(oldPen_);
    }
    ElementInk(const ElementInk&) = delete;
    ElementInk& operator=(const ElementInk&) = delete;

private:
    CRynStaffDC& dc_;
    KepPen oldPen_;
    KepBrush oldBrush_;
};

void Fill(CRynStaffDC& dc, const KepRect& rect, KepColor color)
{
    CVrxTraceScope trace(kFileId, 4);
    const KepColor bk = dc.SetBkColor(color);
    dc.FillRect(rect, color);
    dc.SetBkColor(bk);
}
} // namespace

void CRynStaffGraphics::DrawGlyphAt(CRynStaffDC& dc, uint32_t id, int32_t x, int32_t y, int32_t width,
                                    int32_t height, uint16_t trackId, uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepGlyph* glyph = GetGlyph(id);
    if (glyph == nullptr || width <= 0 || height <= 0) return;
    ElementInk ink(dc, *this, trackId, element);
    dc.DrawGlyph(glyph, x, y, width, height);
}

void CRynStaffGraphics::DrawStaffLines(CRynStaffDC& dc, int32_t x, int32_t top, int32_t width) const
{
    CVrxTraceScope trace(kFileId, 6);
    const int32_t t = m_metrics.lineThickness;
    const KepColor color = GetColor(0, 215);
    for (int line = 0; line < 5; ++line) {
        const int32_t y = top + line * m_metrics.space;
        // Subtracting t / 2 and then adding the full t keeps odd thicknesses exact: t = 3 covers y
        // - 1 up to y + 2. The ends reach out by the same halves, which fills the corners where
        // bar lines meet the staff.
        Fill(dc, {x - t / 2, y - t / 2, x + width + t - t / 2, y - t / 2 + t}, color);
    }
}

void CRynStaffGraphics::DrawBarLine(CRynStaffDC& dc, int32_t x, int32_t y,
                                    const std::vector<std::pair<int32_t, int32_t>>& bands) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int32_t c = m_metrics.lineThickness;
    const int32_t d = m_metrics.barLineWidth;
    const KepColor color = GetColor(0, 215);
    // Each offset is the gap after the end of the previous band, as y runs on: from y = 100, bands
    // (0, 32) and (20, 32) span 100 to 132 and 152 to 184. Half a staff line is added at both ends
    // to cover the outer lines.
    for (const auto& [offset, height] : bands) {
        y += offset;
        Fill(dc, {x - d / 2, y - c / 2, x + d - d / 2, y + height + c - c / 2}, color);
        y += height;
    }
}

void CRynStaffGraphics::DrawBarNumber(CRynStaffDC& dc, int32_t x, int32_t centre, int32_t bandHeight,
                                      const std::string& text, uint16_t placement) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (text.empty() || placement == 0) return;
    const KepLogFont oldFont = dc.SelectFont(m_barNumberFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const uint32_t oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    const KepColor oldColor = dc.SetTextColor(GetColor(0, 216));
    const int32_t s = m_metrics.space;
    // Placement 2 puts the number above the band, other nonzero values below, half a space away.
    // Text hangs from its top edge, so the upper place also subtracts the font height: centre 100,
    // band 32, space 8 and font 12 give y = 68 above and 120 below.
    const int32_t y = placement == 2 ? centre - bandHeight / 2 - s / 2 - m_metrics.barNumberFont
                                     : centre + bandHeight / 2 + s / 2;
    dc.TextOut(x, y, text);
    dc.SetTextColor(oldColor);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
}

// Key 0 takes no room at all, while a key without signs takes the clef alone. At a space of 50,
// three sharps or flats give 190 + 15 + 99 + 15 = 319. DrawClefAndKey and DrawTrackTitle both rely
// on this, so its margins must match the sign positions used there.
int32_t CRynStaffGraphics::GetClefKeyWidth(uint16_t key) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (key == 0) return 0;
    const int32_t s = m_metrics.space;
    int32_t width = m_metrics.clefWidth;
    const int n = GetKeySignature(key);
    if (n != 0) width += MulDiv(30, s, 100) + MulDiv(66 * std::abs(n), s, 100) + MulDiv(30, s, 100);
    return width;
}

int32_t CRynStaffGraphics::GetKeyAccidentalY(bool sharps, int k)
{
    CVrxTraceScope trace(kFileId, 17);
    // A key signature has at most seven signs; the check keeps k inside both tables.
    if (k < 0 || k > 6)
        return 0;
    return sharps ? kSharpY[k] : kFlatY[k];
}

int32_t CRynStaffGraphics::DrawClefAndKey(CRynStaffDC& dc, uint16_t trackId, bool treble, int32_t x, int32_t top,
                                          uint16_t key, int32_t octaveShift) const
{
    CVrxTraceScope trace(kFileId, 1);
    const int32_t s = m_metrics.space;
    const KepSize clef = GetClefSize(treble);
    const int32_t cx = x + m_metrics.clefWidth / 2;
    // The clef origins sit on the lines they name: G, the fourth line down, for treble and F, the
    // second, for bass.
    const int32_t cy = treble ? top + 3 * s : top + s;
    DrawGlyphAt(dc, treble ? kTrebleClef : kBassClef, cx, cy, clef.cx, clef.cy, 0, 215);
    if (octaveShift != 0) {
        const CKepGlyph* glyph = GetGlyph(treble ? kTrebleClef : kBassClef);
        const KepRect bounds = glyph != nullptr ? glyph->GetScaledBounds(cx, cy, clef.cx, clef.cy) : KepRect {};
        const int32_t count = std::abs(octaveShift);
        const KepSize eight = GlyphSize(kOctave, s);
        // The octave signs clear both the staff and the clef, whichever reaches further, above for
        // a positive shift and below for a negative one. There is one sign per unit of shift, in a
        // row centred on the clef: two at a space of 10 sit at cx - 5 and cx + 5.
        const int32_t y = octaveShift > 0 ? std::min(top, bounds.top) - s / 2 : std::max(top + 4 * s, bounds.bottom) + s / 2;
        for (int32_t k = 0; k < count; ++k)
            DrawGlyphAt(dc, kOctave, cx - MulDiv(s, count - 1, 2) + k * s, y, eight.cx, eight.cy, 0, 215);
    }
    const int n = GetKeySignature(key);
    if (n != 0) {
        const bool sharps = n > 0;
        const uint32_t id = sharps ? kSharp : kFlat;
        const KepSize size = GlyphSize(id, sharps ? m_metrics.sharpHeight : m_metrics.flatHeight);
        for (int k = 0; k < std::abs(n); ++k) {
            const int32_t p = GetKeyAccidentalY(sharps, k);
            // 63 is the margin of 30 from GetClefKeyWidth plus half of a slot 66 wide, which
            // centres each sign in its slot.
            const int32_t gx = x + m_metrics.clefWidth + MulDiv(63, s, 100) + k * MulDiv(66, s, 100);
            // A bass staff carries the same signs one whole space lower than a treble staff.
            const int32_t gy = top + MulDiv(p, s, 2) + (treble ? 0 : s);
            DrawGlyphAt(dc, id, gx, gy, size.cx, size.cy, trackId, 219);
        }
    }
    return x + GetClefKeyWidth(key);
}

// Must match the room DrawTimeSig fills: the wider of the two rows plus 60 percent of a space. A
// numerator of 12 counts the widths of the digits 1 and 2.
int32_t CRynStaffGraphics::GetTimeSigWidth(uint16_t timeSig) const
{
    CVrxTraceScope trace(kFileId, 10);
    const int32_t s = m_metrics.space;
    const int32_t h = MulDiv(170, s, 100);
    const int32_t numerator = TimeSigNumerator(timeSig);
    const int32_t denominator = TimeSigDenominator(timeSig);
    int32_t top = 0;
    if (numerator >= 10)
        top = GlyphSize(GetDigitGlyph(numerator / 10 % 10), h).cx + GlyphSize(GetDigitGlyph(numerator % 10), h).cx;
    else
        top = GlyphSize(GetDigitGlyph(numerator), h).cx;
    const int32_t bottom = GlyphSize(GetDigitGlyph(denominator % 10), h).cx;
    return std::max(top, bottom) + MulDiv(60, s, 100);
}

int32_t CRynStaffGraphics::DrawTimeSig(CRynStaffDC& dc, uint16_t trackId, int32_t x, int32_t top,
                                       uint16_t timeSig) const
{
    CVrxTraceScope trace(kFileId, 11);
    const int32_t s = m_metrics.space;
    const int32_t h = MulDiv(170, s, 100);
    const int32_t g = MulDiv(60, s, 100);
    const int32_t numerator = TimeSigNumerator(timeSig);
    const int32_t denominator = TimeSigDenominator(timeSig);
    const uint32_t first = GetDigitGlyph(numerator >= 10 ? numerator / 10 % 10 : numerator);
    // 0 here means no second digit. The digit 0 has the glyph id kDigit0, so the zero of a 10 is
    // still drawn.
    const uint32_t second = numerator >= 10 ? GetDigitGlyph(numerator % 10) : 0;
    const KepSize a = GlyphSize(first, h);
    const KepSize b = second != 0 ? GlyphSize(second, h) : KepSize {};
    const int32_t numeratorWidth = a.cx + b.cx;
    const uint32_t bottom = GetDigitGlyph(denominator % 10);
    const KepSize c = GlyphSize(bottom, h);
    const int32_t m = std::max(numeratorWidth, c.cx);
    // The margin g lies wholly on the left, so the wider row ends at the returned x. The rows
    // centre on the middles of the staff's upper and lower halves.
    DrawGlyphAt(dc, bottom, x + m / 2 + g, top + 3 * s, c.cx, c.cy, trackId, 218);
    // Digits are placed by their centres. With widths 10 and 14 over a denominator 12 wide, m is
    // 24, so the first centre lies 5 past x + g and the second 12 further, at 17.
    const int32_t firstX = x + (m + a.cx - numeratorWidth) / 2 + g;
    DrawGlyphAt(dc, first, firstX, top + s, a.cx, a.cy, trackId, 218);
    if (second != 0) DrawGlyphAt(dc, second, firstX + numeratorWidth / 2, top + s, b.cx, b.cy, trackId, 218);
    return x + GetTimeSigWidth(timeSig);
}

void CRynStaffGraphics::DrawBrace(CRynStaffDC& dc, int32_t x, int32_t top, int32_t height) const
{
    CVrxTraceScope trace(kFileId, 12);
    const int32_t s = m_metrics.space;
    // The brace is about one space wide and starts 4/3 of a space left of x, leaving a gap before
    // the staff: at a space of 12 it covers x - 16 to x - 4. Its width does not depend on the
    // height it spans.
    const int32_t w = MulDiv(MulDiv(s, 4, 3), 3, 4);
    DrawGlyphAt(dc, kBrace, x - MulDiv(s, 4, 3) + w / 2, top + height / 2, w, height, 0, 215);
}

void CRynStaffGraphics::DrawTrackTitle(CRynStaffDC& dc, uint16_t trackId, int32_t x, int32_t top, bool above,
                                       const std::string& text, uint16_t key) const
{
    CVrxTraceScope trace(kFileId, 13);
    const KepLogFont oldFont = dc.SelectFont(m_titleFont);
    const KepColor oldColor = dc.SetTextColor(GetColor(trackId, 217));
    const uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const int32_t s = m_metrics.space;
    // The title starts after the clef and key, or at x itself for key 0. Below the staff, 4 * s
    // skips the staff's own height.
    dc.TextOut(x + GetClefKeyWidth(key), above ? top - s / 2 - m_metrics.titleFont : top + s / 2 + 4 * s, text);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColor);
    dc.SelectFont(oldFont);
}

int32_t CRynStaffGraphics::DrawDynamics(CRynStaffDC& dc, const KepRect& rect, const std::string& mark) const
{
    CVrxTraceScope trace(kFileId, 14);
    // An all-zero rectangle asks for the width without drawing; DrawTempo and DrawMarker follow
    // the same convention.
    const bool measureOnly = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    const int32_t h = m_metrics.dynamicsHeight;
    int32_t w = 0;
    for (const char letter : mark) {
        uint32_t id = 0;
        int32_t height = 0;
        int percent = 0;
        switch (letter) {
        case 'f': id = kLetterF; height = h; percent = 70; break;
        case 'm': id = kLetterM; height = h / 2; percent = 95; break;
        case 'p': id = kLetterP; height = h * 3 / 4; percent = 85; break;
        // Other letters are skipped and take no width, so sfz measures as f alone.
        default: continue;
        }
        const KepSize size = GlyphSize(id, height);
        if (!measureOnly)
            DrawGlyphAt(dc, id, rect.left + w + size.cx / 2, (rect.top + rect.bottom) / 2, size.cx, size.cy, 0, 220);
        // Advancing by less than the glyph width draws the letters together. For mf with glyph
        // widths 20 and 30, m advances 19 and f 21, 40 in all.
        w += MulDiv(size.cx, percent, 100);
    }
    return w;
}

int32_t CRynStaffGraphics::DrawTempo(CRynStaffDC& dc, const KepRect& rect, const std::string& text, bool dotted) const
{
    CVrxTraceScope trace(kFileId, 15);
    const bool measureOnly = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    const int32_t b = MulDiv(m_metrics.tempoFont, 1, 2);
    const int32_t gap = std::max<int32_t>(b / 5, 1);
    const int32_t dot = dotted ? std::max<int32_t>(b * 2 / 5, 2) : 0;
    // The head is half the font height wide. A font of 40 gives b = 20, gap = 4 and dot = 8, so a
    // dotted note is 32 wide; the returned width adds one more gap and the text.
    const int32_t noteWidth = dotted ? b + gap + dot : b;
    const int32_t stem = std::max<int32_t>(b / 8, 1);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const KepLogFont oldFont = dc.SelectFont(m_tempoFont);
    const KepColor oldColor = dc.SetTextColor(GetColor(0, 221));
    const uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    const KepSize extent = dc.GetTextExtent(text);
    if (!measureOnly) {
        const CKepGlyph* head = GetGlyph(kFilledHead);
        const int32_t h = head != nullptr ? head->GetSizeForWidth(b).cy : 0;
        {
            ElementInk ink(dc, *this, 0, 221);
            dc.DrawGlyphInRect(head, rect.left, rect.bottom - h, rect.left + b, rect.bottom);
        }
        // The stem straddles the right edge of the head and runs from the top of the rectangle a
        // third of the way into the head, so the two join without a gap.
        const int32_t stemX = rect.left + b - stem / 2;
        Fill(dc, {stemX, rect.top, stemX + stem, rect.bottom - h + h / 3}, GetColor(0, 221));
        if (dotted) {
            const int32_t dx = rect.left + b + gap;
            const int32_t dy = rect.bottom - h / 2 - dot / 2;
            ElementInk ink(dc, *this, 0, 221);
            dc.Ellipse({dx, dy, dx + dot, dy + dot});
        }
        KepRect place {rect.left + noteWidth + gap, rect.top, rect.right + noteWidth + gap, rect.bottom};
        dc.DrawText(text, place, 0x124);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColor);
    dc.SelectFont(oldFont);
    dc.SetBkMode(oldMode);
    return extent.cx + gap + noteWidth;
}

int32_t CRynStaffGraphics::DrawMarker(CRynStaffDC& dc, const KepRect& rect, const std::string& label) const
{
    CVrxTraceScope trace(kFileId, 16);
    const bool measureOnly = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    const CKepCompressFonts& fonts = GetMarkerFonts();
    KepLogFont oldFont;
    if (measureOnly) {
        // Measuring uses the font from GetFont, drawing the one fitted to rect.Width(), so the
        // width returned when drawing can differ from the one measured.
        const KepLogFont* first = fonts.GetFont();
        oldFont = dc.SelectFont(first != nullptr ? *first : KepLogFont {});
        const int32_t width = dc.GetTextExtent(label).cx;
        dc.SelectFont(oldFont);
        return width;
    }
    oldFont = dc.SelectFittingFont(fonts, rect.Width(), label);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const uint32_t oldAlign = dc.SetTextAlign(TA_LEFT | TA_TOP);
    const KepColor oldColor = dc.SetTextColor(GetColor(0, 222));
    const int32_t width = dc.GetTextExtent(label).cx;
    KepRect place = rect;
    dc.DrawText(label, place, 0x24);
    dc.SetTextColor(oldColor);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
    return width;
}
