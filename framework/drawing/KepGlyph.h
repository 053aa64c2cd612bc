#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gdi/KepDC.h"

// One figure piece of a glyph: 0 starts a figure at its point, 1 lines to its points,
// 2 cubic curves through its points (two control points and an end point each).
struct CKepGlyphShape {
    uint16_t kind = 0;
    std::vector<KepPoint> points;
};

// A music symbol stored as an outline ("GLYPH" resource) and drawn at any size as one
// filled path with the device context's pen, brush and fill mode. Design units have x to
// the right and y downward; the design origin is the symbol's anchor.
class CKepGlyph {
public:
    CKepGlyph() = default;
    virtual ~CKepGlyph() { Clear(); }

    bool Load(uint32_t id);
    // Reads the resource format from bytes; the same rules as Load.
    bool LoadFromBytes(std::string_view bytes);
    void Clear();

    KepSize GetSizeForHeight(int32_t height) const;
    KepSize GetSizeForWidth(int32_t width) const;
    KepRect GetScaledBounds(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void Draw(KepDC& dc, int32_t x, int32_t y, int32_t width, int32_t height) const;
    void DrawInRect(KepDC& dc, const KepRect& rect) const;

    void AddShape(uint16_t kind, const std::vector<KepPoint>& points);
    const CKepGlyphShape* GetShape(int index) const;
    int GetShapeCount() const { return int(m_shapes.size()); }
    const KepRect& GetDesignBox() const { return m_box; }
    int GetLargestCount() const { return m_largest; }

private:
    KepRect m_box;
    int m_largest = 0;
    std::vector<CKepGlyphShape> m_shapes;
};
