#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <string>
#include <vector>

// One report the active view offers: its type and its name.
struct KepReportRow {
    uint16_t type = 0;
    std::string name;
};

// Before a report is printed or previewed the user picks it here and decides whether to
// preview it first.
class CKepReportModeDlg : public CKepDialog {
public:
    enum Mode { kPrint = 1, kPreview = 2, kOptions = 3 };

    explicit CKepReportModeDlg(QWidget* parent = nullptr);

    void Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, bool previewFirst);
    uint16_t GetReportType() const;
    bool GetPreviewFirst() const { return previewFirst_; }
    int GetSelectedRow() const { return selected_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<KepReportRow> rows_;
    int mode_ = kPrint;
    int selected_ = 0;
    bool previewFirst_ = false;
};
