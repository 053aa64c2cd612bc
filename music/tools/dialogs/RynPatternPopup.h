#pragma once
#include "music/grid/controls/RynMatrixCtrl.h"

#include <QPointer>

#include <cstdint>

class CKepDropHolder;
class CRynFormulaSettings;
class QRect;
class QWidget;

// The chooser of chords (or scales) by roots that a button or drop-down box of a tool opens
// over its dialog, in the program's drop-down holder: the holder's thick frame around the
// matrix, its reports reaching the dialog as notifications of the opener's id (0x437 a
// pattern auditioned, 0x438 a pattern chosen, 0x439 closed, 0x43A closed by commit, Escape
// or Tab), and the chooser closing when the focus leaves it.
class CRynPatternPopup {
public:
    explicit CRynPatternPopup(QWidget* dialog);
    ~CRynPatternPopup();
    CRynPatternPopup(const CRynPatternPopup&) = delete;
    CRynPatternPopup& operator=(const CRynPatternPopup&) = delete;

    // Opens over the rectangle (client coordinates of the dialog) for the opener ownerId, with
    // the types in force, in the small interface font. fillFlags are the matrix's drop options
    // (0x10 sizes shown, 0x100 box style, 0x200 the choice shown); dropDown: grows down from
    // the top, else stands on the bottom; fit: shrinks to the matrix's height. select and
    // value: the pattern chosen when it opens. The opener gives it the focus (FocusList).
    bool Open(const QRect& rect, int ownerId, const CRynFormulaSettings* types, uint16_t fillFlags, bool dropDown,
              bool fit, bool select, uint32_t value);
    // committed: reported as 0x43A, else 0x439.
    void Close(bool committed = false);
    bool IsOpen() const;
    int GetOwnerId() const;
    void FocusList();
    // The pattern last chosen (0x438) and the pattern last auditioned (0x437).
    uint32_t GetChosenPattern() const;
    uint32_t GetAuditionPattern() const;
    // The matrix while the chooser is open, else null; the frame around it.
    CRynMatrixCtrl* GetMatrix() const;
    QWidget* GetFrame() const;

private:
    QWidget* dialog_;
    QPointer<CKepDropHolder> holder_;
    RynMatrixDropData data_;
};
