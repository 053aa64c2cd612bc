/*
 * Keeps the pointers that the sections of a song share: one style manager and a map of formula
 * sets under the low byte of their kind. The setters fill it, and lookups return null for a kind
 * that was not set. It owns none of the objects, so Clear and the destructor only forget them.
 */
#include "music/song/RynSectionRefex.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2342;
} // namespace

// The record is a local static, built on the first call, so the returned reference stays valid
// afterwards.
const RynRefexClass& CRynSectionRefex::ThisClass()
{
    CVrxTraceScope trace(kFileId, 7);
    static const RynRefexClass refexClass {"CRynSectionRefex", [] { return std::make_unique<CRynSectionRefex>(); }};
    return refexClass;
}

CRynSectionRefex::CRynSectionRefex()
{
    CVrxTraceScope trace(kFileId, 5);
    Clear();
}

CRynSectionRefex::~CRynSectionRefex()
{
    CVrxTraceScope trace(kFileId, 6);
    Clear();
}

void CRynSectionRefex::SetStyleManager(CRynStyleManager* manager)
{
    CVrxTraceScope trace(kFileId, 1);
    m_styleManager = manager;
}

void CRynSectionRefex::SetFormulaSet(uint32_t kind, CRynFormulaSettings* set)
{
    CVrxTraceScope trace(kFileId, 2);
    if (set == nullptr)
        m_sets.erase(uint8_t(kind));
    else
        m_sets[uint8_t(kind)] = set;
}

CRynFormulaSettings* CRynSectionRefex::GetFormulaSet(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 3);
    const auto found = m_sets.find(uint8_t(kind));
    return found == m_sets.end() ? nullptr : found->second;
}

void CRynSectionRefex::Clear()
{
    CVrxTraceScope trace(kFileId, 4);
    m_styleManager = nullptr;
    m_sets.clear();
}
