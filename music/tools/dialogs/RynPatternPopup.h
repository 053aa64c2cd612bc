#pragma once
#include <cstdint>

class CRynFormulaSettings;
class CRynMatrixCtrl;
class QRect;
class QWidget;

// The chooser of chords (or scales) by roots that an "Add" button of a tool opens over its
// dialog: a child of the dialog, so that its choices reach the dialog as notifications of
// the given id (0x508 chosen, 0x503 cancelled). A second click of the button closes it.
class CRynPatternPopup {
public:
    static constexpr int kPopupId = 11950;

    explicit CRynPatternPopup(QWidget* dialog) : dialog_(dialog) { }

    // Opens over the rectangle (client coordinates) with the types in force, in the small
    // interface font, with each type's size when asked; focus on it.
    bool Open(const QRect& rect, const CRynFormulaSettings* types, bool showSizes = false);
    void Close();
    bool IsOpen() const;
    uint32_t GetChosenPattern() const;
    CRynMatrixCtrl* GetMatrix() const { return matrix_; }

private:
    QWidget* dialog_;
    CRynMatrixCtrl* matrix_ = nullptr;
};
