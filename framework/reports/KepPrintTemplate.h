#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class CKepArchive;
class CKepConfigManager;

// One settings group of a printing template and the name of its section in the file.
struct KepTemplateGroup {
    uint16_t id;
    const char* section;
};

inline constexpr std::string_view kKepTemplateType = "vrt";

// Starts the template archive of a report type with the live settings of its groups, one
// section each, in the order given. False, with nothing written, without groups.
bool KepWriteTemplate(CKepArchive& archive, uint16_t reportType, const std::vector<KepTemplateGroup>& groups,
                      const CKepConfigManager& store, uint16_t version, std::string_view creator);

// Takes a template read from a file into the live groups, all or nothing: the archive must
// be a template of the type with exactly the groups' sections in their order, and every
// value must pass its group's range checks. False leaves every live group as it was.
bool KepApplyTemplate(const CKepArchive& archive, uint16_t reportType, const std::vector<KepTemplateGroup>& groups,
                      CKepConfigManager& store);

// True when every group holds its default values: options no one has changed, which a load
// can replace without losing anything.
bool KepTemplateGroupsAtDefaults(const std::vector<KepTemplateGroup>& groups, const CKepConfigManager& store);
