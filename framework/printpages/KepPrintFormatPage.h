#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "platform/core/KepRect.h"

#include <cstdint>

class CKepFormatSettings;
class QComboBox;
class QPainter;
class QPoint;

// The "Formatting" page of the printing options: font, size, style, alignment and colours of
// each print element of a report type, with a sample. It edits the sheet's copy of the type's
// format settings and applies it with command 0xC001.
class CKepPrintFormatPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 4354;
    static constexpr int kElements = 7168;
    static constexpr int kElementsLabel = 7185;
    static constexpr int kColorPrinting = 7192;
    static constexpr int kFont = 7170;
    static constexpr int kFontLabel = 7178;
    static constexpr int kSize = 7187;
    static constexpr int kSizeLabel = 7191;
    static constexpr int kBold = 7175;
    static constexpr int kItalic = 7177;
    static constexpr int kAlign = 7186;
    static constexpr int kAlignLabel = 7193;
    static constexpr int kColor = 7195;
    static constexpr int kColorLabel = 7194;
    static constexpr int kColorMore = 7196;
    static constexpr int kBack = 7188;
    static constexpr int kBackLabel = 7189;
    static constexpr int kBackMore = 7190;
    static constexpr int kPreview = 7184;
    static constexpr int kReset = 7169;
    static constexpr int kResetAll = 7172;
    static constexpr int kApplyCommand = 0xC001;
    static constexpr int kStandardColors = 16;

    CKepPrintFormatPage(CKepFormatSettings* settings, uint16_t reportType, uint16_t helpId);

    uint16_t GetShownElement() const { return shown_; }
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    // The preview inside the preview group box, and the pane above the box that draws it.
    KepRect PreviewRect() const;
    void PaintPreview(QPainter& painter, const QPoint& origin);
    void ShowElement(uint16_t id);
    void StoreElement(uint16_t id);
    void ShowColor(QComboBox* combo, bool capable, uint32_t color);
    void ChooseColor(bool text);
    void SelectElement();

    CKepFormatSettings* settings_;
    uint16_t reportType_;
    uint16_t shown_ = 0;
    bool loading_ = false;
};
