#pragma once
#include "framework/windows/KepDialog.h"
#include "music/segment/model/RynEventGridModel.h"

#include <string>
#include <vector>

class QLineEdit;

// The Select Events dialog: one criterion (location, type, duration, velocity or row) with
// its bounds, and how the events it finds combine with the present selection.
class CRynSelectEventsDlg : public CKepDialog {
public:
    static constexpr int kTemplateId = 8531;

    explicit CRynSelectEventsDlg(QWidget* parent = nullptr);

    // The part kind, where the cell stands, the grid's row labels (row 0 first) and the
    // kinds of the creation tools (entry 0, the selection tool, unused); all must outlive it.
    void Setup(int partKind, const SegmentPlacement& placement, const std::vector<std::string>& rowLabels,
               const std::vector<uint32_t>& kinds);
    RynSelectCriteria GetCriteria() const;
    int GetCriterion() const { return criterion_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetCriterion(int criterion);
    void SetCombine(int combine);
    void EditFinished(int id);
    std::string FormatValue(int id, int32_t value) const;
    bool ParseValue(int id, const std::string& text, int32_t& value) const;
    QLineEdit* Edit(int id) const;

    const SegmentPlacement* placement_ = nullptr;
    const std::vector<std::string>* rows_ = nullptr;
    const std::vector<uint32_t>* kinds_ = nullptr;
    bool percent_ = false;
    bool noRowCriterion_ = false;
    std::string rowLabel_;
    int criterion_ = 1;
    int combine_ = 1;
    int32_t first_ = 0;
    int32_t second_ = 0;
    bool initialised_ = false;
};
