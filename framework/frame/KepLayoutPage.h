#pragma once
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/windows/KepPropertyPage.h"
#include "platform/core/KepRect.h"

#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepLayoutSettings;
class KepDC;
class QPainter;
class QPoint;

// The choices a placement item offers, kept for as long as the grid's rows point into them.
struct KepLayoutChoiceRecord {
    uint32_t key = 0;
    std::vector<int32_t> values;
    std::vector<std::string> texts;
};

// One page of the layout sheet: the items of one layout in a property grid, and beside it a
// preview that the settings draw with the values being edited, the edited item marked.
class CKepLayoutPage : public CKepPropertyPage {
public:
    CKepLayoutPage();
    ~CKepLayoutPage() override;

    // The layout shown, the sheet's copy of the settings (not owned) and the variant.
    void SetUp(uint16_t layoutId, CKepLayoutSettings* settings, uint32_t variant);
    uint16_t GetLayoutId() const { return layoutId_; }
    CKepPropGridCtrl* Grid() const { return grid_; }

    // One row per item of the layout that the variant shows, in table order.
    void FillGrid();
    // The choice list of a list key, made on first use.
    const KepLayoutChoiceRecord* GetChoices(uint32_t key);
    void FreeChoices();

    // The inside of the Preview box and the sample within it, in page coordinates.
    KepRect GetFrameRect() const { return frame_; }
    KepRect GetSampleRect() const { return sample_; }
    // The item of the grid's current row while the focus is in the grid, else 0.
    uint16_t GetMarkedItem() const;
    // The white margin between the frame and the sample, then the settings' sample; both
    // rectangles in the device context's coordinates.
    void DrawPreview(KepDC& dc, const KepRect& frame, const KepRect& sample, const CKepDisplaySettings* display,
                     uint16_t scheme) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    // The preview, drawn by a pane above the preview group box.
    void PaintPreview(QPainter& painter, const QPoint& origin);
    void OnValueChanged();
    void OnReset();
    void LeaveGrid(uint16_t code);
    void InvalidateSample();

    uint16_t layoutId_ = 0;
    CKepLayoutSettings* settings_ = nullptr;
    uint32_t variant_ = 0;
    std::vector<std::unique_ptr<KepLayoutChoiceRecord>> choices_;
    CKepPropGridCtrl* grid_ = nullptr;
    KepRect frame_;
    KepRect sample_;
};
