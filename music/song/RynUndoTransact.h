#pragma once
#include "music/song/RynCell.h"
#include "music/song/RynUndoItem.h"

#include <cstdint>
#include <memory>
#include <vector>

// One undoable operation: its code (101-146), the view selection before and after it,
// and the items holding the state it overwrote, in recording order.
class CRynUndoTransact {
public:
    struct Selection {
        uint16_t zoneId = 0;
        RynCell cell;
        RynCellRange range;
        std::unique_ptr<std::vector<int32_t>> events;
    };

    explicit CRynUndoTransact(uint16_t code);
    virtual ~CRynUndoTransact();
    CRynUndoTransact(const CRynUndoTransact&) = delete;
    CRynUndoTransact& operator=(const CRynUndoTransact&) = delete;

    uint16_t GetCode() const { return m_code; }
    uint16_t GetZoneId(bool after) const;
    const RynCell& GetCell(bool after) const;
    const RynCellRange& GetRange(bool after) const;
    const std::vector<int32_t>* GetEvents(bool after) const;
    void SetSelection(bool after, uint16_t zoneId, const RynCell& cell, const RynCellRange& range,
                      const std::vector<int32_t>* events);

    int GetItemCount() const { return int(m_items.size()); }
    const CRynUndoItem* GetItem(int index) const;
    void AddItem(std::unique_ptr<CRynUndoItem> item);
    void RemoveItem(int index);

    // Pan, level, master volume, master tempo and staff view changes merge.
    bool IsMergeable() const;
    bool RestoresSelection() const;
    bool ChangesStructure() const;
    // True when this mergeable transaction can be dropped because the top one stands for it.
    bool CanMergeInto(const CRynUndoTransact& top) const;
    void Clear();
    // Drops every item that an earlier item of the transaction already covers.
    void Compact();

private:
    Selection& Side(bool after) { return after ? m_after : m_before; }
    const Selection& Side(bool after) const { return after ? m_after : m_before; }

    uint16_t m_code;
    Selection m_before;
    Selection m_after;
    std::vector<std::unique_ptr<CRynUndoItem>> m_items;
};
