#pragma once
#include "platform/core/MulDiv.h"

#include <cstdint>

// A half-open interval of integers, first <= v < last: tick spans, bar spans, index spans.
// Both ends at KEP_NONE make the none range (unset, empty); one end alone at KEP_NONE
// means that end is unset. Copied by value; no ordering of the ends is enforced.
struct KepRange {
    int32_t first = KEP_NONE;
    int32_t last = KEP_NONE;

    bool IsEqual(const KepRange& other) const;
    bool IsNotEqual(const KepRange& other) const;
    bool IsNone() const;
    bool Contains(int32_t value) const;
    void Set(int32_t newFirst, int32_t newLast);
    void Assign(const KepRange& other);
    int32_t Length() const;
    int32_t Middle() const;
    void Offset(int32_t delta);
    void Union(const KepRange& other);
    void Intersect(const KepRange& other);

    bool operator==(const KepRange&) const = default;
};

inline constexpr KepRange KepNoneRange{KEP_NONE, KEP_NONE};
