#pragma once
#include "framework/foundation/KepSortIndex.h"
#include "platform/gdi/KepDC.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRynStaffDC;
class CRynStaffGraphics;
struct StaffColumn;

// Beams, stems and flags of one staff in one bar: which columns are joined by beams
// (within the meter's beat groups, across the whole bar, or never), the stem direction of
// every column, and their drawing.
class CRynStaffBeamer {
public:
    struct Entry {
        const StaffColumn* column = nullptr;
        int beatIndex = -1;
        int32_t x = 0;
        bool hasStem = false;
        int flags = 0;
        bool triplet = false;
        int32_t positionSum = 0;
    };
    struct Group {
        int first = 0;
        bool upAllowed = false;
        bool downAllowed = false;
        int mostFlags = 0;
    };

    explicit CRynStaffBeamer(const CRynStaffGraphics* graphics);
    virtual ~CRynStaffBeamer();
    CRynStaffBeamer(const CRynStaffBeamer&) = delete;
    CRynStaffBeamer& operator=(const CRynStaffBeamer&) = delete;

    // Modes: 0 no beams, 1 within beat groups, 2 across the bar.
    void Begin(uint16_t mode, uint16_t timeSig, int32_t resolution);
    int AddColumn(const StaffColumn* column, int32_t x, int32_t tick, int32_t valueLength);
    int GetColumnCount() const { return int(m_entries.size()); }
    int GetGroupCount() const { return int(m_groups.size()); }
    bool IsStemDown(int column) const;
    const Entry* GetColumnEntry(int index) const;
    const Group* GetGroup(int index) const;
    int FindGroup(int column) const;
    const CKepSortIndex& GetBeatPoints() const { return m_beats; }
    void Draw(CRynStaffDC& dc, int32_t barLeft, int32_t staffTop, KepColor color);
    void Clear();

    KepRect GetStemRect(const Entry& entry, bool down, int flags, int32_t barLeft, int32_t staffTop) const;

private:
    void DrawSingle(CRynStaffDC& dc, int index, int32_t barLeft, int32_t staffTop, KepColor color) const;
    void DrawBeamed(CRynStaffDC& dc, int group, int32_t barLeft, int32_t staffTop, KepColor color) const;
    void DrawTripletMark(CRynStaffDC& dc, const Entry& entry, int32_t barLeft, int32_t staffTop, KepColor color) const;
    int GroupEnd(int group) const;

    const CRynStaffGraphics* m_graphics;
    uint16_t m_mode = 0;
    CKepSortIndex m_beats;
    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
};
