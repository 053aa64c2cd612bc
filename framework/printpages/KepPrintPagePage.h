#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

class CKepPageSettings;
class CVrxEditCtrl;

// The "Page Setup" page of the printing options: margins (mirrored or not), the footer's
// three fields and line, and the printer's orientation, paper and tray. It edits the sheet's
// copy of a report type's page settings and applies it with command 0xC002. A protected
// song's sheets keep their fixed footers.
class CKepPrintPagePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 4355;
    static constexpr int kMarginLeft = 7200;
    static constexpr int kMarginTop = 7201;
    static constexpr int kMarginBottom = 7202;
    static constexpr int kMarginRight = 7203;
    static constexpr int kOrientation = 7204;
    static constexpr int kPaperSize = 7205;
    static constexpr int kPaperTray = 7206;
    static constexpr int kFooterLeft = 7207;
    static constexpr int kFooterCentre = 7208;
    static constexpr int kFooterRight = 7209;
    static constexpr int kFooterLeftLabel = 7210;
    static constexpr int kFooterCentreLabel = 7211;
    static constexpr int kFooterRightLabel = 7212;
    static constexpr int kMirror = 7213;
    static constexpr int kLeftLabel = 7214;
    static constexpr int kRightLabel = 7215;
    static constexpr int kBind = 7216;
    static constexpr int kBindLabel = 7217;
    static constexpr int kTopLabel = 7218;
    static constexpr int kBottomLabel = 7219;
    static constexpr int kShowFooter = 7197;
    static constexpr int kLineAbove = 7198;
    static constexpr int kPrintSetup = 7199;
    static constexpr int kReset = 7169;
    static constexpr int kApplyCommand = 0xC002;

    CKepPrintPagePage(CKepPageSettings* settings, uint16_t reportType, bool isProtected, uint16_t helpId);

    bool IsPrinterChanged() const { return printerChanged_; }
    bool AreFootersLocked() const;
    // The largest margins the printer allows, in millimetres.
    int GetMaxHorizontal() const { return maxHorizontal_; }
    int GetMaxVertical() const { return maxVertical_; }
    // Sets the largest margins (from the printer) and lowers the margins above them.
    bool ClampMargins(int maxHorizontal, int maxVertical);
    void OnOK() override;
    void OnCancel() override;

    // The printer's texts: orientation (1 portrait, 2 landscape), paper size and tray codes.
    static std::string OrientationText(int orientation);
    static std::string PaperSizeText(int size, int length, int width);
    static std::string PaperTrayText(int tray);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    bool ClampToPrinter();
    CVrxEditCtrl* MarginEdit(int id);
    void LoadControls();
    void ShowPrinterInfo();
    void UpdateMarginLabels();
    void UpdateFooterEnabling();
    void OnMarginEdited(int id);
    void RunPrintSetup();
    void OnReset();

    CKepPageSettings* settings_;
    uint16_t reportType_;
    bool protected_;
    int maxHorizontal_ = 99;
    int maxVertical_ = 99;
    bool printerChanged_ = false;
    bool committedLandscape_ = false;
    int editedMargin_ = 0;
    bool loading_ = false;
};
