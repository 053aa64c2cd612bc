#pragma once
#include <string_view>
#include <vector>

#include "platform/gdi/KepDC.h"

// A series of fonts of one face, style and height whose characters grow narrower step by
// step, from the natural width down to about a quarter of it, to fit a label into a width
// by narrowing instead of cutting it.
class CKepCompressFonts {
public:
    explicit CKepCompressFonts(int length);
    virtual ~CKepCompressFonts() { DeleteFonts(); }

    // Rebuilds the series when the height or the style differs from the current one;
    // false, changing nothing, when they are the same.
    bool CreateFonts(KepDC& dc, const KepLogFont& font, int32_t height);
    void DeleteFonts();
    const KepLogFont* GetFont() const;
    int FindFittingIndex(KepDC& dc, int32_t width, std::string_view text) const;
    const KepLogFont* GetFittingFont(KepDC& dc, int32_t width, std::string_view text) const;
    KepLogFont SelectFittingFont(KepDC& dc, int32_t width, std::string_view text) const;
    int GetFittingPercent(KepDC& dc, int32_t width, std::string_view text) const;
    const KepLogFont* GetFontForPercent(int percent) const;

    int GetCount() const { return int(m_fonts.size()); }
    const std::vector<int32_t>& GetWidths() const { return m_widths; }

private:
    int m_length;
    std::vector<KepLogFont> m_fonts;
    std::vector<int32_t> m_widths;
    int32_t m_natural = 0;
    bool m_hasKey = false;
    int32_t m_keyHeight = 0;
    KepLogFont m_key;
};
