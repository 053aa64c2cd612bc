/*
 * Sets up the product's general items and describes its folders. The constructor registers one
 * item definition once and the item order if none exists. GetFolderItems ties folder ids, names
 * and captions together by position, which CConfigManager::ApplyInstallValues uses to build the
 * paths.
 */
#include "app/product/GeneralSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>
#include <string>

namespace {
constexpr uint16_t kFileId = 9205;

constexpr KepItemDef kItem105 = { 105, 0, 1, 1, nullptr, 6290 };
constexpr uint16_t kItemOrder[] = { 101, 102, 105, 104, 106, 107, 108, 109, 103, 110, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 215, 216, 214, 232, 233, 234, 235, 236, 237 };
// The position decides the root folder: the first seven belong to the user, and the last, 102, to
// the program. Reordering means changing both strings and perhaps userFolderCount.
constexpr uint16_t kFolderItems[] = { 201, 202, 101, 206, 203, 204, 205, 102 };
// The folders' names and their captions, "|" between them, in the order above.
constexpr uint32_t kFolderNames = 26627;
constexpr uint32_t kFolderLabels = 26642;
} // namespace

CGeneralSettings::CGeneralSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterItemDefs(1, &kItem105), true);
    (void)registered;
    if (!Registry().HasOrder())
        CKepGeneralSettings::RegisterItemOrder(int(std::size(kItemOrder)), kItemOrder);
}

// The base class resets first, so the text given to item 216 here is the one that remains.
void CGeneralSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 2);
    CRynGeneralSettings::ResetDefaults();
    SetString(216, "(default)");
}

KepFolderItems CGeneralSettings::GetFolderItems() const
{
    CVrxTraceScope trace(kFileId, 3);
    KepFolderItems folders;
    folders.folderCount = 8;
    folders.userFolderCount = 7;
    folders.namesId = kFolderNames;
    folders.labelsId = kFolderLabels;
    // The names are also the folders' names on disk, under the user's and the program's folder.
    static const std::string names = KepLoadString(kFolderNames);
    // Both strings are static because the result carries bare pointers into them, which must stay
    // valid after the return.
    static const std::string labels = KepLoadString(kFolderLabels);
    folders.names = names.c_str();
    folders.labels = labels.c_str();
    folders.ids = kFolderItems;
    return folders;
}
