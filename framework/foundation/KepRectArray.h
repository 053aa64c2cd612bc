#pragma once
#include "platform/core/KepRect.h"

#include <cstdint>
#include <vector>

// The boxes of the items of one drawn or printed line (syllables, chord symbols,
// labels), in order, with the layout that fits them between two x positions.
class CKepRectArray {
public:
    CKepRectArray() = default;
    CKepRectArray(const CKepRectArray&) = default;
    CKepRectArray& operator=(const CKepRectArray&) = default;
    virtual ~CKepRectArray();

    int GetCount() const { return int(m_rects.size()); }
    KepRect& GetAt(int index);
    const KepRect& GetAt(int index) const;
    void Add(const KepRect& rect);
    void InsertFirst(const KepRect& rect);
    void SetAt(int index, const KepRect& rect);
    void RemoveAll();
    int32_t GetTotalWidth() const;

    // Fits the boxes between left and right: narrows them when they cannot all fit with
    // gap between neighbours, spreads them to open the gaps (margin at both ends) where
    // there is room, and trims overlapping neighbours at their common middle (split).
    // False, with nothing changed, when empty, when neither flag is set or when the
    // centres are not strictly increasing.
    bool FitLine(int32_t left, int32_t right, int32_t gap, int32_t margin, bool spread, bool split);

private:
    std::vector<KepRect> m_rects;
    KepRect m_invalid; // answered for an index outside the list
};
