/*
 * Finds how far a label's characters must be narrowed to fit a width. CreateFonts fills two
 * parallel lists, the fonts and their average character widths, widest first, and the searches
 * rely on that order. While the lists are empty the lookups fall back to null, index 0, 100
 * percent or the DC's current font. Font pointers handed out point into the list and die with the
 * next rebuild or DeleteFonts.
 */
#include "framework/drawing/KepCompressFonts.h"

#include <algorithm>

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 1010;

// Leaves out height, which CreateFonts compares on its own, and width, which it overwrites.
bool SameStyle(const KepLogFont& a, const KepLogFont& b) {
    CVrxTraceScope trace(kFileId, 5);
    return a.weight == b.weight && a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut &&
           a.charSet == b.charSet && a.faceName == b.faceName;
}
}  // namespace

CKepCompressFonts::CKepCompressFonts(int length) : m_length(length) {
    CVrxTraceScope trace(kFileId, 1);
    if (length < 1) {
        AssertFail(41);
        m_length = 1;
    }
}

bool CKepCompressFonts::CreateFonts(KepDC& dc, const KepLogFont& font, int32_t height) {
    CVrxTraceScope trace(kFileId, 2);
    if (m_hasKey && m_keyHeight == height && SameStyle(m_key, font)) return false;
    DeleteFonts();
    KepLogFont copy = font;
    copy.height = height;
    // Width 0 lets the font mapper choose the natural width, which is measured as the start of the
    // series.
    copy.width = 0;
    KepLogFont previous = dc.SelectFont(copy);
    int32_t natural = dc.GetTextMetrics().tmAveCharWidth;
    dc.SelectFont(previous);
    m_fonts.push_back(copy);
    m_widths.push_back(natural);
    m_natural = natural;
    int32_t step = std::max(natural / 4, 1);
    int n = m_length;
    for (int i = 1; i < n; ++i) {
        // With natural 12 and length 4, step is 3 and the widths are 12, 9, 6, 3. Length 1 skips
        // the loop, so n - 1 is no zero divisor.
        int32_t w = MulDiv(natural - step, n - i - 1, n - 1) + step;
        if (w == m_widths.back()) continue;
        copy.width = w;
        m_fonts.push_back(copy);
        m_widths.push_back(w);
    }
    m_hasKey = true;
    m_keyHeight = height;
    m_key = font;
    return true;
}

void CKepCompressFonts::DeleteFonts() {
    CVrxTraceScope trace(kFileId, 6);
    m_fonts.clear();
    m_widths.clear();
    m_natural = 0;
    m_hasKey = false;
    m_keyHeight = 0;
    m_key = {};
}

const KepLogFont* CKepCompressFonts::GetFont() const {
    CVrxTraceScope trace(kFileId, 7);
    return m_fonts.empty() ? nullptr : &m_fonts.front();
}

int CKepCompressFonts::FindFittingIndex(KepDC& dc, int32_t width, std::string_view text) const {
    CVrxTraceScope trace(kFileId, 3);
    if (m_fonts.empty()) return 0;
    KepLogFont previous = dc.SelectFont(m_fonts[0]);
    size_t index = 0;
    int32_t measured = dc.GetTextExtent(text).cx;
    // A text exactly as wide as the space counts as too wide. If nothing fits, the narrowest font
    // is taken.
    while (measured >= width && index + 1 < m_fonts.size()) {
        dc.SelectFont(m_fonts[++index]);
        measured = dc.GetTextExtent(text).cx;
    }
    dc.SelectFont(previous);
    return int(index);
}

const KepLogFont* CKepCompressFonts::GetFittingFont(KepDC& dc, int32_t width, std::string_view text) const {
    CVrxTraceScope trace(kFileId, 4);
    if (m_fonts.empty()) return nullptr;
    int index = FindFittingIndex(dc, width, text);
    if (index < 0 || index >= int(m_fonts.size())) {
        AssertFail(178);
        return nullptr;
    }
    return &m_fonts[size_t(index)];
}

KepLogFont CKepCompressFonts::SelectFittingFont(KepDC& dc, int32_t width, std::string_view text) const {
    CVrxTraceScope trace(kFileId, 8);
    const KepLogFont* font = GetFittingFont(dc, width, text);
    // Handing back the current font lets the caller restore it without checking for an empty
    // series.
    if (font == nullptr) return dc.GetFont();
    return dc.SelectFont(*font);
}

int CKepCompressFonts::GetFittingPercent(KepDC& dc, int32_t width, std::string_view text) const {
    CVrxTraceScope trace(kFileId, 9);
    if (m_fonts.empty() || m_natural == 0) return 100;
    int index = FindFittingIndex(dc, width, text);
    return MulDiv(m_widths[size_t(index)], 100, m_natural);
}

const KepLogFont* CKepCompressFonts::GetFontForPercent(int percent) const {
    CVrxTraceScope trace(kFileId, 10);
    if (m_fonts.empty()) return nullptr;
    // With widths 12, 9, 6, 3, a percent of 60 passes over 100 and 75 and takes 50.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_natural != 0 && MulDiv(m_widths[i], 100, m_natural) <= percent) return &m_fonts[i];
    return &m_fonts.back();
}
