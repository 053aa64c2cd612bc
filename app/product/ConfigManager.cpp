/*
 * Holds the product's table of settings groups and uses it to register them, to read them again by
 * scope, and to store the installation's values. Table() pairs each group with its scope, and
 * Records() copies out the part the base class registers. The four public reload methods go
 * through ReloadScope, which walks a fixed list of ids and calls LoadGroups for each.
 * ApplyInstallValues never edits a stored group in place: it fills a new group object from the
 * stored one, changes that, and hands it back.
 */
#include "app/product/ConfigManager.h"

#include "app/product/DisplaySettings.h"
#include "app/product/FormatSettings.h"
#include "app/product/FormulaSettings.h"
#include "app/product/GeneralSettings.h"
#include "app/product/HiddenSettings.h"
#include "app/product/LayoutSettings.h"
#include "app/product/PageSettings.h"
#include "app/product/SegmentSettings.h"
#include "app/product/SoundSettings.h"
#include "app/product/StaffSettings.h"
#include "app/product/TitleSettings.h"
#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxSystem.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynRecordSettings.h"

#include <iterator>
#include <vector>

namespace {
// Passed to CVrxTraceScope along with a number that no two functions in this file share, so a new
// function needs an unused one.
constexpr uint16_t kFileId = 9202;

struct GroupEntry {
    KepGroupRecord record;
    uint32_t scope;
};

// Built on the first call and shared afterwards. Groups that use the same class differ in the
// third field: 201 and 202 are both CFormulaSettings, with 1 and 0, and the four CFormatSettings
// groups have 1, 6, 5 and 7. The row order is the registration order.
const std::vector<GroupEntry>& Table()
{
    CVrxTraceScope trace(kFileId, 7);
    static const std::vector<GroupEntry> table = {
        { { 103, &CGeneralSettings::ThisClass(), 0, 0, "Workspace", "General", nullptr }, 101 },
        { { 101, &CDisplaySettings::ThisClass(), 0, 0, "Workspace", "Display", nullptr }, 101 },
        { { 201, &CFormulaSettings::ThisClass(), 1, 0, "Workspace", "Chords", nullptr }, 101 },
        { { 202, &CFormulaSettings::ThisClass(), 0, 0, "Workspace", "Scales", nullptr }, 101 },
        { { 203, &CRynMidiSettings::ThisClass(), 0, 0, "Workspace", "Midi", nullptr }, 101 },
        { { 204, &CSoundSettings::ThisClass(), 0, 0, "Workspace", "Sound", nullptr }, 101 },
        { { 104, &CHiddenSettings::ThisClass(), 0, 0, "Other", "Hidden", nullptr }, 105 },
        { { 205, &CSegmentSettings::ThisClass(), 0, 0, "Other", "Segment", nullptr }, 105 },
        { { 102, &CLayoutSettings::ThisClass(), 0, 0, "Other", "Layout", nullptr }, 102 },
        { { 206, &CRynExportSettings::ThisClass(), 0, 0, "Other", "Exports", nullptr }, 105 },
        { { 207, &CRynRecordSettings::ThisClass(), 0, 0, "Other", "Record", nullptr }, 105 },
        { { 208, &CRynNetworkSettings::ThisClass(), 0, 0, "Other", "Network", nullptr }, 105 },
        { { 154, &CFormatSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Format" }, 103 },
        { { 153, &CPageSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Page" }, 103 },
        { { 152, &CTitleSettings::ThisClass(), 1, 0, "Reports", "Tutorials", "Title" }, 103 },
        { { 151, &CKepTopicSettings::ThisClass(), 0, 0, "Reports", "Tutorials", "Topic" }, 103 },
        { { 263, &CFormatSettings::ThisClass(), 6, 0, "Reports", "Brief", "Format" }, 103 },
        { { 262, &CPageSettings::ThisClass(), 6, 0, "Reports", "Brief", "Page" }, 103 },
        { { 261, &CRynBriefSettings::ThisClass(), 0, 0, "Reports", "Brief", "Brief" }, 103 },
        { { 253, &CFormatSettings::ThisClass(), 5, 0, "Reports", "Frame", "Format" }, 103 },
        { { 252, &CPageSettings::ThisClass(), 5, 0, "Reports", "Frame", "Page" }, 103 },
        { { 251, &CRynFrameSettings::ThisClass(), 0, 0, "Reports", "Frame", "Frame" }, 103 },
        { { 273, &CFormatSettings::ThisClass(), 7, 0, "Reports", "Staff", "Format" }, 103 },
        { { 272, &CPageSettings::ThisClass(), 7, 0, "Reports", "Staff", "Page" }, 103 },
        { { 271, &CStaffSettings::ThisClass(), 0, 0, "Reports", "Staff", "Staff" }, 103 },
    };
    return table;
}

// The base class takes a plain array of KepGroupRecord, which the rows of Table() are not because
// of their extra scope. The copy is static, so the pointer from data() stays valid after the call.
const std::vector<KepGroupRecord>& Records()
{
    CVrxTraceScope trace(kFileId, 8);
    static const std::vector<KepGroupRecord> records = [] {
        std::vector<KepGroupRecord> list;
        for (const GroupEntry& entry : Table())
            list.push_back(entry.record);
        return list;
    }();
    return records;
}

// The groups each reload reads again, in this order.
constexpr uint16_t kWorkspace[] = { 101, 103, 201, 202, 203, 204 };
constexpr uint16_t kLayout[] = { 102 };
constexpr uint16_t kReports[] = { 154, 153, 152, 151, 263, 262, 261, 253, 252, 251, 273, 272, 271 };
// These lists repeat the scope column of Table() by hand. A group added to the table but not to
// its list is registered, yet ReloadScope does not read it again.
constexpr uint16_t kOther[] = { 104, 205, 206, 207, 208 };
} // namespace

const KepGroupRecord* CConfigManager::GetGroupTable(int& count)
{
    CVrxTraceScope trace(kFileId, 9);
    count = int(Records().size());
    return Records().data();
}

// Searches the table itself, not a manager's registered groups, so it works without a
// CConfigManager object. Group 263, for example, gives 103.
uint32_t CConfigManager::ScopeOfGroup(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 10);
    for (const GroupEntry& entry : Table()) {
        if (entry.record.id == id)
            return entry.scope;
    }
    return 0;
}

// Passes a pointer into the static list of Records(), which outlives the manager's constructor
// call.
CConfigManager::CConfigManager()
{
    CVrxTraceScope trace(kFileId, 1);
    RegisterGroups(int(Records().size()), Records().data());
}

// Picks the id list for the scope and loads its groups one at a time, in list order. A scope that
// is not workspace, layout or reports falls to the default case and reads the kOther groups.
bool CConfigManager::ReloadScope(uint32_t scope)
{
    CVrxTraceScope trace(kFileId, 11);
    const uint16_t* ids = nullptr;
    size_t count = 0;
    switch (scope) {
    case kKepScopeWorkspace:
        ids = kWorkspace;
        count = std::size(kWorkspace);
        break;
    case kKepScopeLayout:
        ids = kLayout;
        count = std::size(kLayout);
        break;
    case kKepScopeReports:
        ids = kReports;
        count = std::size(kReports);
        break;
    default:
        ids = kOther;
        count = std::size(kOther);
        break;
    }
    bool result = true;
    for (size_t index = 0; index < count; ++index)
        result = LoadGroups(ids[index]);
    return result;
}

bool CConfigManager::ReloadWorkspace()
{
    CVrxTraceScope trace(kFileId, 2);
    return ReloadScope(kKepScopeWorkspace);
}

bool CConfigManager::ReloadLayout()
{
    CVrxTraceScope trace(kFileId, 3);
    return ReloadScope(kKepScopeLayout);
}

bool CConfigManager::ReloadReports()
{
    CVrxTraceScope trace(kFileId, 4);
    return ReloadScope(kKepScopeReports);
}

bool CConfigManager::ReloadOther()
{
    CVrxTraceScope trace(kFileId, 5);
    return ReloadScope(kKepScopeOther);
}

// Each value is optional, and a missing one leaves its settings as they are. The steps are
// independent up to the folders, so a failure there does not undo the devices or the level already
// set.
void CConfigManager::ApplyInstallValues(const KepStringMap& installValues, bool copyFolders)
{
    CVrxTraceScope trace(kFileId, 6);
    // Returns a pointer into installValues, or null when the name is missing. An entry with empty
    // text is still found, so its block runs.
    const auto value = [&installValues](const char* name) -> const std::string* {
        const auto found = installValues.find(name);
        return found == installValues.end() ? nullptr : &found->second;
    };
    if (const std::string* name = value("MidiOut")) {
        auto midi = CreateGroupObject(203);
        // The cast is unchecked and relies on the row for 203 in Table() naming CRynMidiSettings.
        // Changing the class there means changing it here and in the block for the input device.
        auto& copy = static_cast<CRynMidiSettings&>(*midi);
        copy.CopyFrom(*GetGroup(203), false);
        copy.outputDevice = *name;
        // A default record is added just for a device that has none, so an existing record keeps
        // its values.
        if (copy.FindOutputRecord(*name) == nullptr)
            copy.AddDefaultOutputRecord(*name);
        SetMidiSettings(copy);
    }
    if (const std::string* name = value("MidiIn")) {
        auto midi = CreateGroupObject(203);
        auto& copy = static_cast<CRynMidiSettings&>(*midi);
        // Copies the group afresh instead of reusing the object from the output block, which is
        // already out of scope.
        copy.CopyFrom(*GetGroup(203), false);
        copy.inputDevice = *name;
        if (copy.FindInputRecord(*name) == nullptr)
            copy.AddDefaultInputRecord(*name);
        SetMidiSettings(copy);
    }
    if (const std::string* text = value("Level")) {
        uint16_t level = 0;
        // Text that does not convert to a word skips the whole block, leaving item 216 and both
        // formula groups alone.
        if (VrxTextToWord(level, *text)) {
            // The item's own range check applies: a level it does not hold becomes its default.
            SetGeneralItem(216, level);
            for (uint16_t id : { uint16_t(201), uint16_t(202) }) {
                auto formulas = CreateGroupObject(id);
                auto& copy = static_cast<CRynFormulaSettings&>(*formulas);
                copy.CopyFrom(*GetGroup(id), false);
                copy.ResetFromStandard(level, CRynFormulaSettings::kActiveFlags);
                // The new values go in before the save, because SaveGroups is given just the id
                // and not the copy.
                SetGroup(id, copy);
                SaveGroups(id);
            }
        }
    }
    std::string appFolder;
    std::string dataRoot;
    const std::string product = VrxGetProductName(VrxGetProductCode(), false);
    // The tests run from left to right, so no path is looked up unless folders were asked for. The
    // later two also fill appFolder and dataRoot, and the code below needs both.
    if (!copyFolders || !VrxReadAppFolder(appFolder, product) || !VrxDocumentsPath(dataRoot, product))
        return;
    auto general = CreateGroupObject(103);
    auto& copy = static_cast<CGeneralSettings&>(*general);
    copy.CopyFrom(*GetGroup(103), false);
    const KepFolderItems folders = copy.GetFolderItems();
    std::vector<std::string> names;
    VrxSplitText(names, folders.names, "|");
    // Stops at the shorter of the two counts, so a names string with too few fields cannot lead to
    // a read past the end of names.
    for (int index = 0; index < folders.folderCount && size_t(index) < names.size(); ++index) {
        // The leading userFolderCount entries go under the documents path and the rest under the
        // program's folder. With 8 folders of which 7 are the user's, index 6 (item 205) gets
        // dataRoot and index 7 (item 102) gets appFolder.
        const std::string& root = index < folders.userFolderCount ? dataRoot : appFolder;
        copy.SetString(folders.ids[index], VrxJoinPath(root, names[size_t(index)]));
    }
    SetGeneralSettings(copy);
}
