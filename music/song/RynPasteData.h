#pragma once
#include "music/tracks/RynControlArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One copied track of a paste: its part, whether the area cut its cells at either end,
// its cells and, beside each, what the cell sounded (empty for plain cells).
struct RynPasteTrack {
    uint16_t partId = 0;
    std::string partName;
    int32_t startInside = 0;
    int32_t endInside = 0;
    std::unique_ptr<CRynSegmentArray> cells;
    std::unique_ptr<CRynSegmentArray> rendered;
};

// What a paste brings into a section: bars and tracks of an area, where they go and how.
class CRynPasteData {
public:
    static constexpr uint16_t kReplace = 1;
    static constexpr uint16_t kMerge = 2;
    static constexpr uint16_t kInsert = 3;
    static constexpr uint16_t kAppend = 4;

    CRynPasteData();
    virtual ~CRynPasteData();
    CRynPasteData(const CRynPasteData&) = delete;
    CRynPasteData& operator=(const CRynPasteData&) = delete;

    virtual void Clear();
    int CountTracksOfKind(int32_t kind) const;
    bool RefreshesWholeZone() const;

    int32_t trackCount = 0;
    int32_t length = 0;
    int32_t offset = 0;
    std::unique_ptr<CRynControlArray> bars;
    std::vector<RynPasteTrack> tracks;
    int32_t extendsPastEnd = 0;
    int32_t pastePosition;
    int32_t firstTargetBar;
    int32_t singleCell = 0;
    std::vector<uint16_t> targetIds;
    uint16_t pasteMode = 0;
    int32_t pasteBars = 0;
};
