#pragma once
#include "framework/reports/KepReportModeChoice.h"
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepReportManager;

// One report the active view offers: its type and its name.
struct KepReportRow {
    uint16_t type = 0;
    std::string name;
};

// Before a report is printed or previewed the user picks it here and decides whether to
// preview it first and whether to show the printing options. Given the report manager, it
// also lists the printing templates of the chosen report, loads the one picked and saves the
// current options as a new one.
class CKepReportModeDlg : public CKepDialog, public CKepReportModeChoice {
public:
    enum Mode { kPrint = 1, kPreview = 2, kOptions = 3 };

    explicit CKepReportModeDlg(QWidget* parent = nullptr);

    // Flags as the report type table's (preview and options allowed, zone prints itself).
    void Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, bool previewFirst,
               uint32_t flags = KepReportTypeTable::kAllowsPreview, bool showOptions = false);
    void SetupChoice(const KepReportTypeTable& table, int mode, int initialRow, bool previewFirst, bool showOptions,
                     CKepReportManager* reports) override;
    bool RunChoice() override { return DoModal() == 1; }
    uint16_t GetChosenType() const override { return GetReportType(); }
    bool GetShowOptions() const override { return showOptions_; }
    void SetReportManager(CKepReportManager* reports) { reports_ = reports; }
    uint16_t GetReportType() const;
    bool GetPreviewFirst() const override { return previewFirst_; }
    int GetSelectedRow() const { return selected_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateTemplateControls();
    void OnSelectReport(int row);
    void OnSelectTemplate(int index);
    void OnSaveTemplate();
    void OnPreviewFirst();
    void OnShowOptions();
    bool Allows(uint32_t flag) const { return (flags_ & flag) != 0; }

    CKepReportManager* reports_ = nullptr;
    int templateSelection_ = -1;
    std::vector<KepReportRow> rows_;
    int mode_ = kPrint;
    int selected_ = 0;
    bool previewFirst_ = false;
    bool showOptions_ = false;
    uint32_t flags_ = KepReportTypeTable::kAllowsPreview;
};
