#include "app/product/GeneralSettings.h"

#include "common/VrxTraceScope.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9205;

constexpr KepItemDef kItem105 = { 105, 0, 1, 1, nullptr, 6290 };
constexpr uint16_t kItemOrder[] = { 101, 102, 105, 104, 106, 107, 108, 109, 103, 110, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 215, 216, 214, 232, 233, 234, 235, 236, 237 };
constexpr uint16_t kFolderItems[] = { 201, 202, 101, 206, 203, 204, 205, 102 };
} // namespace

CGeneralSettings::CGeneralSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterItemDefs(1, &kItem105), true);
    (void)registered;
    if (!Registry().HasOrder())
        RegisterItemOrder(int(std::size(kItemOrder)), kItemOrder);
}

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
    folders.namesId = 26627;
    folders.labelsId = 26642;
    folders.names = "Songs|Styles|Templates|Defines|Imports|Exports|Packages|Help";
    folders.labels = "Song Files|Style Files|Template Files|Definition Files|Import From|Export To|Package To|Help Files";
    folders.ids = kFolderItems;
    return folders;
}
