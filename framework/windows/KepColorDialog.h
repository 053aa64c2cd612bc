#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>

class QWidget;

// The system colour dialog in the program's interface font, its value fields a fifth wider.
class CKepColorDialog {
public:
    CKepColorDialog(const QFont* font, KepColor initial, uint32_t flags, QWidget* parent = nullptr);
    int DoModal();  // 1 for OK
    KepColor GetColor() const { return color_; }

private:
    const QFont* font_;
    KepColor color_;
    QWidget* parent_;
};

// The system print dialog: printer setup, or printing, always opening on all pages.
class QPrinter;
class CKepPrintDialog {
public:
    CKepPrintDialog(bool printSetupOnly, uint32_t flags, QPrinter* printer, QWidget* parent = nullptr);
    int DoModal();

private:
    bool setupOnly_;
    QPrinter* printer_;
    QWidget* parent_;
};
