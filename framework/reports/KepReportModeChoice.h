#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CKepReportManager;

// One report a view zone offers: its type, the string id of its name and its icon id. A name
// given as text is shown instead of the string's.
struct KepReportTypeRow {
    uint16_t type = 0;
    uint32_t nameId = 0;
    uint32_t iconId = 0;
    std::string name;
};

// The reports of the active view zone and what the zone allows.
struct KepReportTypeTable {
    static constexpr uint32_t kAllowsPreview = 0x0001;
    static constexpr uint32_t kAllowsOptions = 0x0002;
    static constexpr uint32_t kPrintsItself = 0x8000;

    std::vector<KepReportTypeRow> rows;
    uint32_t flags = 0;
};

// The report mode dialog as the report manager runs it: set up with the zone's reports, the
// command's mode (1 Print, 2 Print Preview, 3 Printing Options) and the stored choices, run
// modally, then read back.
class CKepReportModeChoice {
public:
    virtual ~CKepReportModeChoice() = default;
    virtual void SetupChoice(const KepReportTypeTable& table, int mode, int initialRow, bool previewFirst,
                             bool showOptions, CKepReportManager* reports) = 0;
    // True when the user confirmed.
    virtual bool RunChoice() = 0;
    virtual uint16_t GetChosenType() const = 0;
    virtual bool GetPreviewFirst() const = 0;
    virtual bool GetShowOptions() const = 0;
};
