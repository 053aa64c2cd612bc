/*
 * Stores item definitions by id and, separately, the ordered ids that a group really has. An id
 * can be defined without being listed, so FindDef and IsListed may disagree.
 */
#include "framework/settings/KepItemRegistry.h"

#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1166;
}

void CKepItemRegistry::RegisterDefs(int count, const KepItemDef* records)
{
    CVrxTraceScope trace(kFileId, 1);
    for (int index = 0; index < count; ++index) {
        if (!KepItemDefIsValid(records[index])) {
            AssertFail(1631);
            // One bad record doesn't stop the rest from being registered.
            continue;
        }
        m_defs[records[index].id] = records[index];
    }
}

void CKepItemRegistry::RegisterOrder(int count, const uint16_t* ids)
{
    CVrxTraceScope trace(kFileId, 2);
    // Guards against replacing a list that settings objects may already be using.
    if (!m_order.empty()) {
        AssertFail(1632);
        return;
    }
    m_order.assign(ids, ids + count);
}

const KepItemDef* CKepItemRegistry::FindDef(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 3);
    const auto found = m_defs.find(id);
    // The pointer stays valid when more definitions are added.
    return found == m_defs.end() ? nullptr : &found->second;
}

bool CKepItemRegistry::IsListed(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 4);
    return std::find(m_order.begin(), m_order.end(), id) != m_order.end();
}

uint16_t CKepItemRegistry::GetIdAt(int position) const
{
    CVrxTraceScope trace(kFileId, 5);
    // 0 marks a position outside the list.
    return position >= 0 && position < int(m_order.size()) ? m_order[size_t(position)] : 0;
}
