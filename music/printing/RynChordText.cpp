/*
 * Breaks a chord name into runs of text and flat or sharp signs, then measures or draws those runs
 * one after another. Split is the shared first step of Measure and Draw, and SignBox sizes each
 * sign from the metrics of the font selected in the device, so the caller selects its font before
 * calling either. The two sign glyphs are loaded once and shared by all calls.
 */
#include "music/printing/RynChordText.h"

#include "framework/drawing/KepGlyph.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr uint16_t kFileId = 2274;
}  // namespace

namespace {

constexpr uint32_t kFlatGlyph = 8962;
constexpr uint32_t kSharpGlyph = 8965;

const CKepGlyph& Glyph(RynChordRun::Kind kind)
{
    CVrxTraceScope trace(kFileId, 1);
    struct Signs {
        CKepGlyph flat;
        CKepGlyph sharp;
        Signs()
        {
            flat.Load(kFlatGlyph);
            sharp.Load(kSharpGlyph);
        }
    };
    // Built on the first call and kept until the program ends, so the glyphs are not loaded again
    // for each sign.
    static const Signs signs;
    return kind == RynChordRun::kFlat ? signs.flat : signs.sharp;
}

bool IsNoteLetter(char c) {
    CVrxTraceScope trace(kFileId, 2);
    return c >= 'A' && c <= 'G';
}

// The sign's box for the font: a flat stands on the baseline and reaches about the capital
// height; a sharp is centred on the middle of the capitals.
KepRect SignBox(const CKepGlyph& glyph, RynChordRun::Kind kind, int32_t x, int32_t top, const KepTextMetrics& tm)
{
    CVrxTraceScope trace(kFileId, 3);
    // Capitals are taken as 72 percent of the ascent. With an ascent of 100 they are 72 high; a
    // sharp is then 86 high and starts 36 + 43 = 79 above the baseline.
    const int32_t capitals = MulDiv(tm.tmAscent, 72, 100);
    const int32_t baseline = top + tm.tmAscent;
    const int32_t height = kind == RynChordRun::kFlat ? MulDiv(capitals, 110, 100) : MulDiv(capitals, 120, 100);
    const KepSize size = glyph.GetSizeForHeight(height);
    const int32_t glyphTop = kind == RynChordRun::kFlat ? baseline - height + MulDiv(capitals, 8, 100)
                                                        : baseline - capitals / 2 - height / 2;
    return {x, glyphTop, x + size.cx, glyphTop + size.cy};
}

int32_t LeadingGap(int32_t signWidth)
{
    CVrxTraceScope trace(kFileId, 7);
    return MulDiv(signWidth, 1, 6);
}

} // namespace

std::vector<RynChordRun> CRynChordText::Split(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<RynChordRun> runs;
    auto addText = [&](char c) {
        // Neighbouring characters collect in one text run until a sign closes it. An empty name
        // gives no runs and so a width of 0.
        if (runs.empty() || runs.back().kind != RynChordRun::kText)
            runs.push_back({RynChordRun::kText, {}});
        runs.back().text += c;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Only capitals A to G count as note letters. "Abm7b5" gives five runs: "A", flat, "m7",
        // flat, "5". The first "b" follows a letter, the second stands before a digit.
        const bool afterLetter = i > 0 && IsNoteLetter(name[i - 1]);
        const bool beforeDegree = i + 1 < name.size() && std::isdigit(static_cast<unsigned char>(name[i + 1]));
        if (c == '#')
            runs.push_back({RynChordRun::kSharp, "#"});
        else if (c == 'b' && (afterLetter || beforeDegree))
            runs.push_back({RynChordRun::kFlat, "b"});
        else
            addText(c);
    }
    return runs;
}

int32_t CRynChordText::Measure(KepDC& dc, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 5);
    const KepTextMetrics tm = dc.GetTextMetrics();
    int32_t width = 0;
    for (const RynChordRun& run : Split(name)) {
        if (run.kind == RynChordRun::kText) {
            width += dc.GetTextExtent(run.text).cx;
        } else {
            // With the box placed at x = 0, its right edge is the sign's width. The sum must stay
            // equal to the step Draw takes at 100 percent: a sign 12 wide with an ascent of 24
            // takes 2 + 12 + 2 = 16.
            const KepRect box = SignBox(Glyph(run.kind), run.kind, 0, 0, tm);
            width += LeadingGap(box.right) + box.right + std::max<int32_t>(1, tm.tmAscent / 12);
        }
    }
    return width;
}

void CRynChordText::Draw(KepDC& dc, const std::string& name, const KepRect& box, bool centred, int percent,
                         const KepPen& outline)
{
    CVrxTraceScope trace(kFileId, 6);
    const KepTextMetrics tm = dc.GetTextMetrics();
    const int32_t top = centred ? box.top + (box.bottom - box.top - tm.tmHeight) / 2 : box.top;
    const int saved = dc.SaveDC();
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const KepColor colour = dc.GetTextColor();
    // Filling with the text colour makes the signs match the letters. The saved state is restored
    // at the end, so brush, pen and alignment do not leak to the caller.
    dc.SelectBrush(KepBrush::Solid(colour));
    dc.SelectPen(outline.style == PS_NULL ? KepPen {PS_NULL, 0, colour} : outline);
    int32_t x = box.left;
    for (const RynChordRun& run : Split(name)) {
        if (run.kind == RynChordRun::kText) {
            dc.TextOut(x, top, run.text);
            x += dc.GetTextExtent(run.text).cx;
            continue;
        }
        const CKepGlyph& glyph = Glyph(run.kind);
        KepRect sign = SignBox(glyph, run.kind, x, top, tm);
        // Only the width is narrowed; height and top stay. At 50 percent a sign 12 wide becomes 6,
        // and its leading gap, taken from the narrowed width, drops from 2 to 1.
        const int32_t width = std::max<int32_t>(1, MulDiv(sign.right - sign.left, percent, 100));
        // A sixth of the sign's width keeps it off the letter before it.
        sign.left += LeadingGap(width);
        sign.right = sign.left + width;
        glyph.DrawInRect(dc, sign);
        x = sign.right + std::max<int32_t>(1, MulDiv(tm.tmAscent / 12, percent, 100));
    }
    dc.RestoreDC(saved);
}
