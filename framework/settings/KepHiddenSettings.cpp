/*
 * Keeps remembered program state as an item group with its own process-wide registry, and adds one
 * text per report kind on top of the generic strings. The first construction registers the
 * definitions; the list of items comes separately through RegisterItemOrder. The base class does
 * the storing and the map conversion.
 */
#include "framework/settings/KepHiddenSettings.h"

#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 1094;

void RegisterFrameworkItems()
{
    CVrxTraceScope trace(kFileId, 6);
    // Items 110 and 111 span the full 32-bit range, so SetItem never replaces their value by the
    // default.
    static constexpr KepItemDef kDefs[] = {
        { 101, 0, 1, 1, nullptr, 0 },
        { 102, 0, 1, 1, nullptr, 0 },
        { 103, 0, 1, 1, nullptr, 0 },
        { 107, 0, 1, 1, nullptr, 0 },
        { 108, 0, 1, 1, nullptr, 0 },
        { 109, 0, 1, 0, nullptr, 0 },
        { 110, INT32_MIN, INT32_MAX, 0, nullptr, 0 },
        { 111, INT32_MIN, INT32_MAX, 0, nullptr, 0 },
        { 0, 0, 0, 0, nullptr, 0 },
    };
    CKepHiddenSettings::RegisterItemDefs(int(std::size(kDefs)), kDefs);
}

// Limits the kinds to 1 to 32, which keeps the string ids within 101 to 132.
bool IsReportKind(uint16_t kind)
{
    CVrxTraceScope trace(kFileId, 7);
    return kind >= 1 && kind <= 32;
}
} // namespace

CKepItemRegistry& CKepHiddenSettings::Registry()
{
    CVrxTraceScope trace(kFileId, 8);
    static CKepItemRegistry registry;
    return registry;
}

CKepHiddenSettings::CKepHiddenSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterFrameworkItems(), true);
    (void)registered;
}

void CKepHiddenSettings::RegisterItemDefs(int count, const KepItemDef* records)
{
    CVrxTraceScope trace(kFileId, 2);
    Registry().RegisterDefs(count, records);
}

void CKepHiddenSettings::RegisterItemOrder(int count, const uint16_t* ids)
{
    CVrxTraceScope trace(kFileId, 3);
    Registry().RegisterOrder(count, ids);
}

const KepItemDef* CKepHiddenSettings::GetItemDef(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 9);
    return Registry().FindDef(id);
}

bool CKepHiddenSettings::IsItem(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 10);
    return Registry().IsListed(id);
}

int CKepHiddenSettings::GetItemCount() const
{
    CVrxTraceScope trace(kFileId, 11);
    return Registry().GetCount();
}

uint16_t CKepHiddenSettings::GetItemIdAt(int position) const
{
    CVrxTraceScope trace(kFileId, 12);
    return Registry().GetIdAt(position);
}

void CKepHiddenSettings::SetReportText(uint16_t reportKind, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!IsReportKind(reportKind)) {
        AssertFail(1643);
        return;
    }
    // Kind 1 goes to string 101 and kind 32 to string 132. These numbers don't clash with items
    // 101 to 111, because items and strings are kept in separate maps and written under different
    // keys. An empty text removes the entry.
    SetString(uint16_t(100 + reportKind), text);
}

std::string CKepHiddenSettings::GetReportText(uint16_t reportKind) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (!IsReportKind(reportKind)) {
        AssertFail(1645);
        return {};
    }
    // A kind with no stored text gives an empty string, the same result as after the fault above.
    return GetString(uint16_t(100 + reportKind));
}
