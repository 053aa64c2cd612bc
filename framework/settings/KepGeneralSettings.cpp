/*
 * Holds the general options by plugging an item registry of its own into the generic item group.
 * The base class does the storing, reading and writing, and asks this class through the virtual
 * GetItem functions which items exist and what their ranges and defaults are. Definitions are
 * registered by the first construction, while the list of items must come from RegisterItemOrder;
 * until then the group has no items.
 */
#include "framework/settings/KepGeneralSettings.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 1030;

void RegisterFrameworkItems()
{
    CVrxTraceScope trace(kFileId, 36);
    // Items 105 and 110 are on unless the product locks them.
    const int32_t unlocked = VrxGetProductRecord().lockSwitch == 0 ? 1 : 0;
    // Built at run time because two defaults depend on the product record, which is read once, at
    // registration. The lock changes only the default: the range stays 0 to 1. The closing record
    // with id 0 is counted by std::size and registered as well.
    const KepItemDef defs[] = {
        { 101, 0, 2, 1, nullptr, 6293 },
        { 102, 0, 1, 1, nullptr, 6289 },
        { 103, 0, 1, 1, nullptr, 6290 },
        { 104, 0, 2, 2, nullptr, 6298 },
        { 105, 0, 1, unlocked, nullptr, 6290 },
        { 106, 0, 1, 1, nullptr, 6285 },
        { 107, 0, 1, 1, nullptr, 6299 },
        { 108, 0, 3, 1, nullptr, 6327 },
        { 109, 0, 1, 1, nullptr, 6285 },
        { 110, 0, 1, unlocked, nullptr, 6290 },
        { 0, 0, 0, 0, nullptr, 0 },
    };
    CKepGeneralSettings::RegisterItemDefs(int(std::size(defs)), defs);
}
} // namespace

CKepItemRegistry& CKepGeneralSettings::Registry()
{
    CVrxTraceScope trace(kFileId, 37);
    // One registry for the process, shared by every object of this class.
    static CKepItemRegistry registry;
    return registry;
}

CKepGeneralSettings::CKepGeneralSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterFrameworkItems(), true);
    (void)registered;
}

void CKepGeneralSettings::RegisterItemDefs(int count, const KepItemDef* records)
{
    CVrxTraceScope trace(kFileId, 2);
    Registry().RegisterDefs(count, records);
}

void CKepGeneralSettings::RegisterItemOrder(int count, const uint16_t* ids)
{
    CVrxTraceScope trace(kFileId, 3);
    Registry().RegisterOrder(count, ids);
}

void CKepGeneralSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 4);
    // A copy is needed, not a reference, because the base reset empties the strings. The base
    // ReadFromMap also resets through this override, so a string missing from the map keeps its
    // earlier value instead of vanishing.
    const std::map<uint16_t, std::string> folders = Strings();
    CKepItemSettings::ResetDefaults();
    MutableStrings() = folders;
}

const KepItemDef* CKepGeneralSettings::GetItemDef(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 38);
    return Registry().FindDef(id);
}

bool CKepGeneralSettings::IsItem(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 39);
    return Registry().IsListed(id);
}

int CKepGeneralSettings::GetItemCount() const
{
    CVrxTraceScope trace(kFileId, 40);
    return Registry().GetCount();
}

uint16_t CKepGeneralSettings::GetItemIdAt(int position) const
{
    CVrxTraceScope trace(kFileId, 41);
    return Registry().GetIdAt(position);
}

uint32_t CKepGeneralSettings::GetQuestionText(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 5);
    // 0 means that the item has no question.
    return id == 103 ? 6294 : id == 110 ? 18457 : 0;
}

KepFolderItems CKepGeneralSettings::GetFolderItems() const
{
    CVrxTraceScope trace(kFileId, 6);
    // No folders at this level, so FoldersDiffer gives false unless a derived class overrides
    // this.
    return {};
}

bool CKepGeneralSettings::DisplayItemsDiffer(const CKepGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 7);
    static constexpr uint16_t kDisplayItems[] = { 106, 107, 108, 109 };
    return AnyItemDiffers(int(std::size(kDisplayItems)), kDisplayItems, other);
}

bool CKepGeneralSettings::FoldersDiffer(const CKepGeneralSettings& other) const
{
    CVrxTraceScope trace(kFileId, 8);
    // The list of this object decides which ids are compared. A folder stored in neither object
    // counts as equal, since both give an empty string.
    const KepFolderItems folders = GetFolderItems();
    for (int index = 0; index < folders.folderCount; ++index) {
        if (GetString(folders.ids[index]) != other.GetString(folders.ids[index]))
            return true;
    }
    return false;
}
