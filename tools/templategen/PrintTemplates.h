#pragma once
// The printing templates the installation ships: one for each kind of report, holding the
// report's settings groups at their defaults, as the report mode dialog lists them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepArchive;
class CKepSettings;

namespace templategen {

// A settings group of a template: its id in the settings table and its section's name.
struct TemplateGroup {
    uint16_t id;
    const char* section;
};

struct TemplateKind {
    uint16_t reportType;
    const char* name; // the file name without ".vrt"
    std::vector<TemplateGroup> groups; // in file order
};

// Tutorials (1), chord sheet (5), lyric sheet (6) and staff sheet (7).
const std::vector<TemplateKind>& TemplateKinds();

// A fresh settings object of the group, initialised as the settings table makes it; null for
// an id the table does not hold.
std::unique_ptr<CKepSettings> MakeGroup(uint16_t id);

// The template as an archive: the "vrt" header and one section per group at its defaults;
// false when a group is missing from the settings table.
bool MakeTemplate(const TemplateKind& kind, CKepArchive& archive, std::string& error);

} // namespace templategen
