/*
 * Builds a print template in memory from a fixed table of report kinds. MakeTemplate writes the
 * archive header, then has MakeGroup create each listed group at its defaults and stores its
 * values as a section, in table order. An id missing from the settings table ends the build with
 * an error text.
 */
#include "tools/templategen/PrintTemplates.h"

#include "app/product/ConfigManager.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepSettings.h"

namespace templategen {

const std::vector<TemplateKind>& TemplateKinds()
{
    static const std::vector<TemplateKind> kinds = {
        {1, "Tutorials", {{151, "Topic"}, {154, "Format"}, {153, "Page"}, {152, "Title"}}},
        {5, "Chord Sheet", {{251, "Frame"}, {253, "Format"}, {252, "Page"}}},
        {6, "Lyric Sheet", {{261, "Brief"}, {263, "Format"}, {262, "Page"}}},
        {7, "Staff Sheet", {{271, "Staff"}, {273, "Format"}, {272, "Page"}}},
    };
    return kinds;
}

std::unique_ptr<CKepSettings> MakeGroup(uint16_t id)
{
    // GetGroupTable fills in the count, which bounds the search; the first record with a matching
    // id is used.
    int count = 0;
    const KepGroupRecord* table = CConfigManager::GetGroupTable(count);
    for (int i = 0; i < count; ++i) {
        if (table[i].id != id)
            continue;
        std::unique_ptr<CKepSettings> settings = table[i].settingsClass->create();
        settings->Init(table[i].variant, table[i].qualifier);
        settings->ResetDefaults();
        return settings;
    }
    return nullptr;
}

bool MakeTemplate(const TemplateKind& kind, CKepArchive& archive, std::string& error)
{
    archive.Clear();
    const std::string creator = VrxGetProductName(VrxGetProductCode(), false) + " " + VrxFormatVersion(VrxGetBuildWord());
    archive.SetHeader("vrt", kind.reportType, VrxGetBuildWord(), creator, "", 0);
    for (const TemplateGroup& group : kind.groups) {
        std::unique_ptr<CKepSettings> settings = MakeGroup(group.id);
        // Sections added before the missing group stay in the archive, so the caller should use it
        // only after a true result.
        if (!settings) {
            error = std::string(kind.name) + ": no settings group " + std::to_string(group.id);
            return false;
        }
        KepStringMap map;
        settings->WriteToMap(map);
        // Our templates show the bass a chart gives its chords ("D/F#") on the chord and lyric sheets.
        for (const char* slash : {"SlashChord", "SlashBass"}) {
            // Looking the key up with find changes only groups that already have it; indexing the
            // map would add the key to every section.
            if (auto it = map.find(slash); it != map.end())
                it->second = "1";
        }
        archive.AddSection(group.section, map);
    }
    return true;
}

} // namespace templategen
