#pragma once
#include "framework/reports/KepReportModeChoice.h"
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepIconListBox;
class KepReportTemplates;

// One report the active view offers: its type, its name and its icon.
struct KepReportRow {
    uint16_t type = 0;
    std::string name;
    uint32_t iconId = 0;
};

// Before a report is printed, previewed or its options are edited the user picks it here,
// decides whether to preview it first and whether to show the printing options, and can
// switch to or save a printing template. The report manager runs it as its mode choice.
class CKepReportModeDlg : public CKepDialog, public CKepReportModeChoice {
public:
    enum Mode { kPrint = 1, kPreview = 2, kOptions = 3 };
    static constexpr uint32_t kPreviewAllowed = KepReportTypeTable::kAllowsPreview;
    static constexpr uint32_t kOptionsAllowed = KepReportTypeTable::kAllowsOptions;
    static constexpr uint32_t kZonePrintsItself = KepReportTypeTable::kPrintsItself;
    static constexpr int kDialogId = 4367;
    static constexpr int kReportList = 7296;
    static constexpr int kPreviewFirst = 7297;
    static constexpr int kShowOptions = 7298;
    static constexpr int kTemplateGroup = 7293;
    static constexpr int kTemplateList = 7286;
    static constexpr int kTemplateSave = 7287;
    static constexpr int kExtraGroup = 7311;

    explicit CKepReportModeDlg(QWidget* parent = nullptr);
    ~CKepReportModeDlg() override;

    // Without templates the Template group stays disabled.
    void Setup(const std::vector<KepReportRow>& rows, int mode, int initialRow, uint32_t flags, bool previewFirst,
               bool showOptions, KepReportTemplates* templates);
    // The zone's table as the report manager gives it; the manager supplies the templates.
    void SetupChoice(const KepReportTypeTable& table, int mode, int initialRow, bool previewFirst, bool showOptions,
                     CKepReportManager* reports) override;
    bool RunChoice() override { return DoModal() == 1; }
    uint16_t GetChosenType() const override { return GetReportType(); }
    uint16_t GetReportType() const;
    bool GetPreviewFirst() const override { return previewFirst_; }
    bool GetShowOptions() const override { return showOptions_; }
    int GetSelectedRow() const { return selected_; }

protected:
    bool OnInitDialog() override;
    // The choices are the switches as OK finds them, fixed ones too.
    void OnOK() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CKepIconListBox* IconList();
    void UpdateTemplateControls();
    void OnPreviewFirst();
    void OnShowOptions();
    void OnSelectReport();
    void OnSaveTemplate();
    void OnSelectTemplate();
    bool PreviewAllowed() const { return (flags_ & kPreviewAllowed) != 0; }
    bool OptionsAllowed() const { return (flags_ & kOptionsAllowed) != 0; }
    bool ZonePrintsItself() const { return (flags_ & kZonePrintsItself) != 0; }

    std::vector<KepReportRow> rows_;
    int mode_ = kPrint;
    uint32_t flags_ = kPreviewAllowed | kOptionsAllowed;
    KepReportTemplates* templates_ = nullptr;
    // The report manager's templates when the manager set the dialog up.
    std::unique_ptr<KepReportTemplates> managerTemplates_;
    int selected_ = 0;
    int templateSelection_ = -1;
    bool previewFirst_ = false;
    bool showOptions_ = false;
};
