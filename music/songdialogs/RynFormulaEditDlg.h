#pragma once
#include "framework/drawing/KepIcon.h"
#include "framework/windows/KepDialog.h"
#include "music/songdialogs/RynFormulaAudition.h"
#include "music/theory/RynFormula.h"
#include "platform/gdi/KepGdiTypes.h"

#include <array>
#include <string>

class CRynFormulaSettings;
class KepDC;
class QPushButton;

// Edits one chord or scale type of a set, or makes a new one: a grid of the kind's degrees
// with a button per degree to change its state and, where it has one, a button for its
// alternate name; below, the name.
class CRynFormulaEditDlg : public CKepDialog {
public:
    static constexpr int kChordDialog = 8450;
    static constexpr int kScaleDialog = 8451;
    static constexpr int kName = 11277;
    static constexpr int kActive = 11282;
    static constexpr int kAddToEnd = 11284;
    static constexpr int kPlay = 11274;
    static constexpr int kFirstNameButton = 10240;
    static constexpr int kFirstStateButton = 10272;

    struct Options {
        bool chord = true;
        const CRynFormulaSettings* set = nullptr;
        uint32_t id = 0; // 0: a new type
        bool locked = false;
        bool song = false;
        KepColor text = 0;
        KepColor background = 0xFFFFFF;
        uint16_t partId = 0;
        uint8_t octave = 128;
        bool pending = false;
    };
    CRynFormulaEditDlg(const Options& options, QWidget* parent = nullptr);

    const CRynFormula& GetFormula() const { return formula_; }
    bool GetAddToEnd() const { return addToEnd_; }
    bool HasNameButton(int index) const;
    bool HasStateButton(int index) const;
    // The grid as the dialog paints it.
    void DrawGrid(KepDC& dc) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeButtons();
    void FitFormToGrid();
    void OnStateButton(int index);
    void ShowFailure(const std::string& message);
    void DrawMark(KepDC& dc, uint32_t iconId, const KepRect& rect) const;

    Options options_;
    CRynFormula formula_;
    const CRynFormula* stored_ = nullptr;
    int columns_ = 18;
    std::array<int, 19> x_{};
    std::array<int, 5> y_{};
    bool active_ = true;
    bool addToEnd_ = true;
    // The degree marks, loaded when first drawn.
    mutable CKepIcon requiredMark_;
    mutable CKepIcon presentMark_;
};
