#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>

class QColorDialog;
class QWidget;

// The system colour dialog in the program's interface font, its value fields a fifth wider.
class CKepColorDialog {
public:
    CKepColorDialog(const QFont* font, KepColor initial, uint32_t flags, QWidget* parent = nullptr);
    int DoModal();  // 1 for OK
    KepColor GetColor() const { return color_; }

private:
    // Once the dialog's controls exist: the interface font for all of them, the value fields
    // widened.
    bool OnInitDialog(QColorDialog& dialog) const;

    const QFont* font_;
    KepColor color_;
    QWidget* parent_;
};
