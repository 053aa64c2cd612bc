#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QComboBox>

#include <string>
#include <vector>

// A combo box painted, with its list, in its owner's colours for the enabled and the
// disabled state.
class CKepComboBox : public QComboBox {
public:
    explicit CKepComboBox(QWidget* parent = nullptr);
    // Takes the place of a drop-down list of a dialog's form: its rectangle, id, stacking and
    // tab order, and the choice notification (CBN_SELCHANGE) the form's list sent. False when
    // the form has no such item.
    bool CreateFromItem(QWidget* parent, int itemId);
    // False when the colours were the same and nothing repainted.
    bool SetColors(KepColor text, KepColor background, KepColor disabledText, KepColor disabledBackground);
    // Kept for the caller; the desktop draws combo boxes with their own frame, so no extra
    // border is painted (as on the newer systems the program was made for).
    void SetBorderColor(KepColor color) { border_ = color; }
    KepColor BorderColor() const { return border_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Apply();

    KepColor text_, background_, disabledText_, disabledBackground_;
    KepColor border_ = 0xFFFFFFFF;
};
