#pragma once
#include <QString>

#include <cstdint>

class QPrinter;
class QWidget;

// The system print dialog in the program's interface font: printer setup, or printing,
// always opening on all pages.
class CKepPrintDialog {
public:
    static constexpr uint32_t kNoSelection = 0x4; // no "Selection" choice
    static constexpr uint32_t kNoPageNumbers = 0x8; // no page range
    static constexpr uint32_t kPrinting = 0x40004;
    static constexpr uint32_t kPrinterSetup = 0x14000C;

    CKepPrintDialog(bool printSetupOnly, uint32_t flags, QPrinter* printer, QWidget* parent = nullptr);
    void SetTitle(const QString& title) { title_ = title; }
    int DoModal(); // 1 for OK

private:
    bool setupOnly_;
    uint32_t flags_;
    QString title_;
    QPrinter* printer_;
    QWidget* parent_;
};
