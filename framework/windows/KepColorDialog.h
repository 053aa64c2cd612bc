#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>
#include <QString>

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

// The system print dialog in the program's interface font: printer setup, or printing,
// always opening on all pages.
class QPrinter;
class CKepPrintDialog {
public:
    static constexpr uint32_t kNoSelection = 0x4;    // no "Selection" choice
    static constexpr uint32_t kNoPageNumbers = 0x8;  // no page range
    static constexpr uint32_t kPrinting = 0x40004;
    static constexpr uint32_t kPrinterSetup = 0x14000C;

    CKepPrintDialog(bool printSetupOnly, uint32_t flags, QPrinter* printer, QWidget* parent = nullptr);
    void SetTitle(const QString& title) { title_ = title; }
    int DoModal();  // 1 for OK

private:
    bool setupOnly_;
    uint32_t flags_;
    QString title_;
    QPrinter* printer_;
    QWidget* parent_;
};
