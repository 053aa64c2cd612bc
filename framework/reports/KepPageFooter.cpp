/*
 * Draws the footer of a report page and formats the field texts that go into it. CreateFonts must
 * run first for the device and frame, because Draw relies on the text and notice fonts it leaves
 * behind and skips a part that has none. Draw measures up to three texts, turns to narrower fonts
 * when they do not fit the band from GetBand, then adds the line and the notice.
 * KepFormatFooterField stands apart from the class and shares no state with it.
 */
#include "framework/reports/KepPageFooter.h"

#include "framework/foundation/KepRectArray.h"
#include "framework/settings/KepFormatSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <array>
#include <locale>
#include <sstream>
#include <iomanip>

namespace {
constexpr uint16_t kFileId = 1118;
}  // namespace

namespace {
constexpr uint16_t kFooterElement = 101;
constexpr uint32_t kPageOfText = 6146;
constexpr size_t kDateTextMax = 32;

// "Page %u of %u": only the two numbers are put in; nothing else of the text is a format.
std::string PageOf(int page, int count)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string form = KepLoadString(kPageOfText);
    if (form.empty())
        form = "Page %u of %u";
    std::string result;
    // Numbers go in by position: the first %u takes the page and the second the count, so 3 and 12
    // give "Page 3 of 12". A third %u or another % sequence is copied as it stands, so a loaded
    // text can never ask for an argument that is not there.
    int next = 0;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] == 'u' && next < 2) {
            result += std::to_string(next++ == 0 ? page : count);
            ++i;
        } else {
            result += form[i];
        }
    }
    return result;
}

std::string LocalText(std::time_t now, const char* format)
{
    CVrxTraceScope trace(kFileId, 2);
    std::tm local {};
    localtime_r(&now, &local);
    std::ostringstream out;
    try {
        out.imbue(std::locale(""));
    } catch (const std::exception&) {
        // The user's locale is not installed: the classic form.
    }
    out << std::put_time(&local, format);
    std::string text = out.str();
    // The cut applies to each call, so a date and time field can reach 32 + 2 + 32 = 66 bytes.
    if (text.size() > kDateTextMax)
        text.resize(kDateTextMax);
    return text;
}
} // namespace

std::string KepFormatFooterField(uint16_t code, const std::string& title, int page, int pageCount, std::time_t now)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (code) {
    case kFooterTitle:
        return title;
    case kFooterPageNumbers:
        return PageOf(page, pageCount);
    case kFooterDate:
        return LocalText(now, "%x");
    case kFooterDateTime:
        return LocalText(now, "%x") + ", " + LocalText(now, "%X");
    default:
        return {};
    }
}

// Centres a band of the font's height in the footer gap: with footerBase 3000, footerGap 40 and
// fontHeight 20 the gap is 2960 to 3000 and the band 2970 to 2990. The sides follow the odd or
// even page's area, while the height is the same for both.
KepRect CKepPageFooter::GetBand(const PageFrame& frame, int pageNumber)
{
    CVrxTraceScope trace(kFileId, 4);
    const KepPageRect& area = frame.AreaOf(pageNumber);
    const int32_t f = frame.fontHeight;
    const int32_t top = frame.footerBase - (frame.footerGap + f) / 2;
    return KepRect {area.left + f / 2, top, area.right - f / 2, top + f};
}

void CKepPageFooter::CreateFonts(KepDC& dc, const PageFrame& frame, const CKepFormatSettings& format, bool notice)
{
    CVrxTraceScope trace(kFileId, 5);
    fonts_.DeleteFonts();
    const KepLogFont font = format.GetFont(kFooterElement);
    if (frame.fontHeight > 0)
        fonts_.CreateFonts(dc, font, frame.fontHeight);
    // Both must hold: without a notice height the frame has kept no strip free for the text.
    hasNotice_ = notice && frame.noticeHeight > 0;
    if (hasNotice_) {
        notice_ = font;
        // Eight tenths of the strip, so a strip of 100 gives a font height of 80. The width is
        // cleared because one set for the footer font would not suit this height.
        notice_.height = MulDiv(frame.noticeHeight, 8, 10);
        notice_.width = 0;
    }
}

void CKepPageFooter::Draw(KepDC& dc, const PageFrame& frame, const CKepPageSettings& page,
                          const CKepFormatSettings& format, int pageNumber, const std::string texts[3],
                          bool showFooter, const std::string& notice) const
{
    CVrxTraceScope trace(kFileId, 6);
    const KepColor color = format.GetColor(kFooterElement, true);
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    const KepPageRect& area = frame.AreaOf(pageNumber);
    const int32_t a = frame.footerGap;
    const int32_t b = frame.lineWidth;
    const int32_t h = frame.footerBase;
    if (showFooter && fonts_.GetFont() != nullptr) {
        const KepRect band = GetBand(frame, pageNumber);
        const int32_t bandWidth = band.right - band.left;
        const int32_t gap = MulDiv(200, frame.fontHeight, 100);
        dc.SelectFont(*fonts_.GetFont());
        std::array<int32_t, 3> widths {};
        // Reads the widths in the font selected at that moment, so it has to run again after each
        // change of font. The sum counts both gaps even when a text is empty.
        const auto measure = [&] {
            for (int i = 0; i < 3; ++i)
                widths[size_t(i)] = texts[i].empty() ? 0 : dc.GetTextExtent(texts[i]).cx;
            return widths[0] + widths[1] + widths[2] + 2 * gap;
        };
        const int32_t sum = measure();
        int percent = 100;
        if (sum > bandWidth && sum > 0) {
            // A band of 1000 and a sum of 1250 ask for a font of 80 percent. When there is no such
            // font the current one stays selected.
            percent = MulDiv(bandWidth, 100, sum);
            if (const KepLogFont* narrow = fonts_.GetFontForPercent(percent))
                dc.SelectFont(*narrow);
            measure();
        }
        const int32_t middle = (band.left + band.right) / 2;
        CKepRectArray boxes;
        boxes.Add(KepRect {band.left, band.top, band.left + widths[0], band.bottom});
        boxes.Add(KepRect {middle - widths[1] / 2, band.top, middle - widths[1] / 2 + widths[1], band.bottom});
        boxes.Add(KepRect {band.right - widths[2], band.top, band.right, band.bottom});
        boxes.FitLine(band.left, band.right, gap, 0, false, true);
        // A long side text beside the centred one fits the band yet not its narrowed box: a
        // narrower font keeps each text inside its box instead of running into its neighbour.
        int fit = percent;
        // The widths are those of the font chosen so far, so the ratio multiplies percent: at 80,
        // a text of 400 in a box of 300 asks for 60. The smallest result wins, as one font serves
        // all three texts.
        for (int i = 0; i < 3; ++i) {
            const KepRect box = boxes.GetAt(i);
            if (widths[size_t(i)] > 0 && box.right - box.left < widths[size_t(i)])
                fit = std::min(fit, MulDiv(percent, std::max<int32_t>(0, box.right - box.left), widths[size_t(i)]));
        }
        if (fit < percent) {
            if (const KepLogFont* narrow = fonts_.GetFontForPercent(fit))
                dc.SelectFont(*narrow);
            measure();
        }
        // DT_NOCLIP lets a text leave its box, so this clip is what holds it inside the band. It
        // is undone before the line is drawn, since the line stands at the top of the footer gap,
        // where the clip could remove it.
        const int clip = dc.SaveDC();
        dc.IntersectClipRect(band);
        // Titles and credits are the song's own texts ("Music & Lyrics by ..."): an "&" in them
        // is printed as written, never taken as a mnemonic that would swallow it.
        constexpr uint32_t kLine = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_TOP;
        const std::array<uint32_t, 3> aligns {DT_LEFT, DT_CENTER, DT_RIGHT};
        for (int i = 0; i < 3; ++i) {
            if (texts[i].empty())
                continue;
            KepRect box = boxes.GetAt(i);
            box.top = band.top;
            box.bottom = band.bottom;
            if (i == 1) {
                // A narrowed box keeps its middle; the text is centred there.
                const int32_t mid = (box.left + box.right) / 2;
                // The new box is twice as wide as the text, so DT_CENTER puts the text on mid even
                // where the fitted box was too narrow for it.
                box.left = mid - widths[1];
                box.right = mid + widths[1];
            }
            dc.DrawText(texts[i], box, kLine | aligns[size_t(i)]);
        }
        dc.RestoreDC(clip);
        if (page.lineAbove) {
            // For a lineWidth of 15, q is 3 and the filled rectangle runs from 3 units above h - b
            // - a to 4 below it.
            const int32_t q = (b / 2) / 2;
            dc.SelectPen(KepPen {PS_SOLID, 1, color});
            dc.SelectBrush(KepBrush::Solid(color));
            dc.Rectangle(KepRect {area.left + b / 2 - q, h - b - a - q, area.right - q, h - b - a + b / 2 - q});
        }
    }
    if (!notice.empty() && hasNotice_) {
        dc.SelectFont(notice_);
        // The notice stands directly above the line's place, not in the footer gap. With the
        // footer off in the page settings a and b are 0, and the strip ends at footerBase.
        KepRect box {area.left, h - b - a - frame.noticeHeight, area.right, h - b - a};
        dc.DrawText(notice, box, DT_SINGLELINE | DT_CENTER | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
    }
    dc.RestoreDC(saved);
}
