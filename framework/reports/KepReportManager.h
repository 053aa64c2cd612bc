#pragma once
#include "framework/reports/KepPrintTemplate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CKepArchive;
class CKepConfigManager;

// The items of a template list as the report mode dialog shows them: " name" per template,
// and the item to select.
struct KepTemplateList {
    std::vector<std::string> items;
    int selected = -1;
};

// The reports of the program: it selects and prints them, draws their page footers and keeps
// their printing templates. It works on the application's settings store, which holds the
// reports' print settings.
class CKepReportManager {
public:
    explicit CKepReportManager(CKepConfigManager* settings);
    virtual ~CKepReportManager();
    CKepReportManager(const CKepReportManager&) = delete;
    CKepReportManager& operator=(const CKepReportManager&) = delete;

    // The notice printed in every page footer; none at this level.
    virtual void GetFooterNotice(std::string& text);
    CKepConfigManager* GetSettings() const { return settings_; }

    // The settings groups of a type's printing template, in file order; none for a type
    // without templates. This level knows the tutorials.
    virtual std::vector<KepTemplateGroup> GetTemplateGroups(uint16_t type) const;
    // Lists the templates of the type in the templates folder; true when the current name is
    // among them and selected, else "(custom settings)" heads the list and is selected.
    bool FillTemplateList(KepTemplateList& list, uint16_t type, std::string_view current) const;
    // The same, for the type's current template.
    bool UpdateTemplateList(KepTemplateList& list, uint16_t type) const;
    // Asks for a file and writes the type's options into it; true when it was written and
    // became the type's current template.
    bool SaveTemplate(uint16_t type);
    // Reads the named template of the templates folder into the type's settings, all or
    // nothing; true when it was taken. Offers to save custom options first.
    bool LoadTemplate(uint16_t type, const std::string& name);
    // The save file dialog for a template; false when the user cancelled.
    virtual bool AskTemplatePath(std::string& path);
    // Both show their own messages on failure. A written file takes its name only when all
    // of it was written.
    bool WriteTemplateFile(const std::string& path, CKepArchive& archive);
    bool ReadTemplateFile(CKepArchive& archive, const std::string& path);
    std::string GetTemplateFolder() const;

private:
    CKepConfigManager* settings_;
};
