/*
 * Moves a report type's settings groups between the live store and a template archive, and tells
 * whether they still hold their defaults. Writing and applying use the same group list, and
 * applying matches sections by position, so the list's order and section names are part of the
 * file format. Scratch settings objects of the live groups' own class serve for checking and
 * comparing, which keeps the store untouched until the end.
 */
#include "framework/reports/KepPrintTemplate.h"

#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepSettings.h"
#include "common/VrxTraceScope.h"

#include <memory>

namespace {
constexpr uint16_t kFileId = 1120;
}  // namespace

bool KepWriteTemplate(CKepArchive& archive, uint16_t reportType, const std::vector<KepTemplateGroup>& groups,
                      const CKepConfigManager& store, uint16_t version, std::string_view creator)
{
    CVrxTraceScope trace(kFileId, 1);
    if (groups.empty())
        return false;
    archive.SetHeader(kKepTemplateType, reportType, version, creator, "", 0);
    for (const KepTemplateGroup& group : groups) {
        const CKepSettings* live = store.GetGroup(group.id);
        if (live == nullptr) {
            // Sections of earlier groups may already be in the archive; clearing it keeps a
            // half-filled template from being saved.
            archive.Clear();
            return false;
        }
        KepStringMap map;
        live->WriteToMap(map);
        archive.AddSection(group.section, map);
    }
    return true;
}

bool KepApplyTemplate(const CKepArchive& archive, uint16_t reportType, const std::vector<KepTemplateGroup>& groups,
                      CKepConfigManager& store)
{
    CVrxTraceScope trace(kFileId, 2);
    if (groups.empty() || archive.GetType() != kKepTemplateType || archive.GetSubtype() != reportType ||
        archive.GetSectionCount() != int(groups.size()))
        return false;
    // Everything is read into copies first. If the third of four groups fails, the first two exist
    // only here and the store has not changed.
    std::vector<std::unique_ptr<CKepSettings>> fresh;
    for (size_t i = 0; i < groups.size(); ++i) {
        const CKepSettings* live = store.GetGroup(groups[i].id);
        if (live == nullptr || archive.GetSectionName(int(i)) != groups[i].section)
            return false;
        std::unique_ptr<CKepSettings> copy = live->GetClass().create();
        copy->Init(live->GetVariant(), live->GetQualifier());
        // Starting from defaults means that a value the reading leaves alone is a default one, not
        // a leftover of the live settings.
        copy->ResetDefaults();
        if (!copy->ReadFromMap(archive.GetSectionMap(int(i))))
            return false;
        fresh.push_back(std::move(copy));
    }
    // Nothing can be refused from here on: each group was found and each section read.
    for (size_t i = 0; i < groups.size(); ++i)
        store.SetGroup(groups[i].id, *fresh[i]);
    return true;
}

// Compares what the live group and a fresh default one would write to a template, so a difference
// that WriteToMap does not write goes unseen. A group missing from the store counts as changed,
// and an empty list gives true.
bool KepTemplateGroupsAtDefaults(const std::vector<KepTemplateGroup>& groups, const CKepConfigManager& store)
{
    CVrxTraceScope trace(kFileId, 3);
    for (const KepTemplateGroup& group : groups) {
        const CKepSettings* live = store.GetGroup(group.id);
        if (live == nullptr)
            return false;
        std::unique_ptr<CKepSettings> defaults = live->GetClass().create();
        defaults->Init(live->GetVariant(), live->GetQualifier());
        defaults->ResetDefaults();
        KepStringMap liveMap;
        KepStringMap defaultMap;
        live->WriteToMap(liveMap);
        defaults->WriteToMap(defaultMap);
        if (liveMap != defaultMap)
            return false;
    }
    return true;
}
