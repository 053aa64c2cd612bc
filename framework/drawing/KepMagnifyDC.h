#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/KepDC.h"

class CKepCompressFonts;
class CKepGlyph;

// The surface through which staff notation is painted on screen: text, fonts, colours,
// lines and fills go to the target unchanged, while filled ellipses and glyphs are drawn
// enlarged into a work bitmap and averaged back, which smooths their edges. Without a
// work bitmap, or with a factor of 1, everything goes straight to the target.
class CKepMagnifyDC {
public:
    CKepMagnifyDC() = default;
    virtual ~CKepMagnifyDC() { EndMagnify(); }
    CKepMagnifyDC(const CKepMagnifyDC&) = delete;
    CKepMagnifyDC& operator=(const CKepMagnifyDC&) = delete;

    // The work bitmap stays the caller's and must outlive the magnification.
    void BeginMagnify(KepDC* target, KepBitmap* work, int32_t width, int32_t height, int maxFactor);
    void EndMagnify();
    bool IsMagnifying() const { return m_work != nullptr; }
    KepDC* GetTarget() const { return m_target; }

    KepPen SelectPen(const KepPen& pen);
    KepBrush SelectBrush(const KepBrush& brush);
    KepLogFont SelectFont(const KepLogFont& font);
    int SetBkMode(int mode);
    uint32_t SetTextAlign(uint32_t align);
    KepColor SetTextColor(KepColor color);
    KepColor SetBkColor(KepColor color);
    KepPoint MoveTo(int32_t x, int32_t y);
    void LineToWithPen(int32_t x, int32_t y, const KepPen& pen);
    void FillSolidRect(const KepRect& rect, KepColor color);
    KepSize GetTextExtent(std::string_view text) const;
    void TextOut(int32_t x, int32_t y, std::string_view text);
    int DrawText(std::string_view text, KepRect& rect, uint32_t format);
    KepLogFont SelectFittingFont(const CKepCompressFonts& fonts, int32_t width, std::string_view text);
    int GetFittingPercent(const CKepCompressFonts& fonts, int32_t width, std::string_view text);

    void Ellipse(const KepRect& rect);
    void DrawGlyph(const CKepGlyph* glyph, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawGlyphInRect(const CKepGlyph* glyph, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The factor the last shape was drawn at (0: not drawn).
    int GetLastFactor() const { return m_lastFactor; }

protected:
    // Copies the target under area enlarged into the work bitmap; the factor, 0 when it does not fit.
    int PrepareArea(const KepRect& area, KepRect& enlarged);
    // Averages the enlarged picture back onto the target's area.
    void ReduceArea(const KepRect& area, const KepRect& enlarged);
    KepDC* GetWork() const { return m_work.get(); }

private:
    static KepRect Normalized(const KepRect& rect);

    KepDC* m_target = nullptr;
    std::unique_ptr<KepDC> m_work;
    KepBitmap* m_bitmap = nullptr;
    static constexpr int32_t KEP_NONE_WIDTH = INT32_MIN;
    int32_t m_width = KEP_NONE_WIDTH;
    int32_t m_height = KEP_NONE_WIDTH;
    int m_maxFactor = 0;
    int m_lastFactor = 0;
    // The averaged pixels, kept from shape to shape and grown when a larger area needs it.
    KepBitmap m_averaged;
};
