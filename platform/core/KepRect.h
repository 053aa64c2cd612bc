#pragma once
#include <cstdint>

// A rectangle in device or logical units. As in the drawing layer, the right and
// bottom edges lie outside the rectangle: width = right - left.
struct KepRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }

    bool operator==(const KepRect&) const = default;
};
