#pragma once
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
// preview it first. Given the report manager, it also lists the printing templates of the
// chosen report, loads the one picked and saves the current options as a new one.
class CKepReportModeDlg : public CKepDialog {
public:
    enum Mode { kPrint = 1, kPreview = 2, kOptions = 3 };

    explicit CKepReportModeDlg(QWidget* parent = nullptr);

    void Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, bool previewFirst);
    void SetReportManager(CKepReportManager* reports) { reports_ = reports; }
    uint16_t GetReportType() const;
    bool GetPreviewFirst() const { return previewFirst_; }
    int GetSelectedRow() const { return selected_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateTemplateControls();
    void OnSelectReport(int row);
    void OnSelectTemplate(int index);
    void OnSaveTemplate();

    CKepReportManager* reports_ = nullptr;
    int templateSelection_ = -1;
    std::vector<KepReportRow> rows_;
    int mode_ = kPrint;
    int selected_ = 0;
    bool previewFirst_ = false;
};
