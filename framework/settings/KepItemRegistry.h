#pragma once
#include "framework/settings/KepItemSettings.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The process-wide item tables of one item-group chain: the definitions by id and the
// ordered list of the items the group has. Filled once by the classes of the chain.
class CKepItemRegistry {
public:
    // Checks each record (an invalid one is an internal fault and is skipped); a later
    // record with the same id replaces the earlier one.
    void RegisterDefs(int count, const KepItemDef* records);
    // Appends the ids; a second registration is an internal fault.
    void RegisterOrder(int count, const uint16_t* ids);
    bool HasOrder() const { return !m_order.empty(); }

    const KepItemDef* FindDef(uint16_t id) const;
    bool IsListed(uint16_t id) const;
    int GetCount() const { return int(m_order.size()); }
    uint16_t GetIdAt(int position) const;

    // For tests: forgets the ordered list so that another one can be registered.
    void ResetOrderForTest() { m_order.clear(); }

private:
    std::unordered_map<uint16_t, KepItemDef> m_defs;
    std::vector<uint16_t> m_order;
};
