#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/KepDC.h"

// Dynamic shapes: 0 Flat, 1 Rise, 2 Fall, 3 Peak, 4 Valley, 5 Human (a seeded random choice).
inline constexpr int RYN_DYNAMIC_SHAPE_COUNT = 6;

std::string RynDynamicName(int shape, bool voices);
int RynClassifyDynamic(uint16_t first, uint16_t middle, uint16_t last, int tolerance);
int RynZoneOfThree(int n, int index);

// The points of a shape's symbol in a rectangle: a polyline with outline, else a polygon.
int RynDynamicGlyph(std::vector<KepPoint>& points, int shape, const KepRect& rect, bool outline);

// One item of an owner-drawn list or combo box of dynamic shapes.
struct RynOwnerDrawItem {
    KepDC* dc = nullptr;
    KepRect rect;
    uint32_t itemData = 0x80000000;  // the shape code; 0x80000000 for none
    bool selected = false;
    bool focused = false;
};
void RynDrawDynamicItem(const RynOwnerDrawItem& item, bool voices);

// Turns a dynamic shape into one level per item: the velocities of a chord's voices, of the
// notes of a span, or the values of a controller curve. The pens and brushes that show the
// levels come with the drawing layer.
class CRynDynamic {
public:
    CRynDynamic() = default;

    void Clear();
    // Level modes: 1 up to maximum x percent, 2 around the level by percent, 3 below the level.
    void Build(int shape, int levelMode, int n, int level, uint16_t seed, int maximum, int percent);
    void BuildFromMax(int shape, int n, int maximum, int percent);
    void BuildAround(int shape, int n, int level, uint16_t seed, int maximum, int percent);
    void BuildBelow(int shape, int n, int level, uint16_t seed, int maximum, int percent);
    bool IsBuilt() const { return m_built; }
    int GetCount() const;
    int GetValue(int item) const;

    // Colours of the levels from a hue and saturation (hue | saturation << 8), louder levels
    // darker; the offset moves the luminance (0: none).
    void BuildColors(uint32_t hueSaturation, int luminanceOffset);
    KepPen GetPen(int item) const;
    KepBrush GetBrush(int item) const;
    KepColor GetColor(int item) const;

private:
    std::vector<KepColor> m_colors;  // one per level once BuildColors ran
    bool m_built = false;
    int32_t m_maximum = 0;
    std::vector<int32_t> m_map;
    std::vector<uint16_t> m_levels;
};
