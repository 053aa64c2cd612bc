#pragma once
#include "music/song/RynCell.h"

#include <cstdint>
#include <vector>

// The selection that song zones hand each other: cursor cell, selected cell range and an
// optional list a zone attaches (the grid zones leave it null).
struct RynSongSelection {
    RynCell cursor = kRynNoneCell;
    RynCellRange range = kRynNoneCellRange;
    const std::vector<int32_t>* list = nullptr;

    bool IsEmpty() const { return cursor.IsNone() && IsNoneRange(range) && list == nullptr; }
    void Clear() { *this = RynSongSelection{}; }
};
