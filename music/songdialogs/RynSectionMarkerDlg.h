#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "framework/windows/KepDialog.h"

#include <QRect>

#include <cstdint>
#include <string>

class CVrxEditCtrl;
class QPainter;

// Section Marker: the label, substyle, key signature and new-line flag of the marker at one
// bar, each switched on or off, with a preview of the marker as it stands above the bar.
class CRynSectionMarkerDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8482;
    static constexpr int kLabelCheck = 11534;
    static constexpr int kLabel = 11535;
    static constexpr int kSubstyleCheck = 11532;
    static constexpr int kSubstyle = 11533;
    static constexpr int kKeyCheck = 11538;
    static constexpr int kKey = 11540;
    static constexpr int kNewLine = 11536;
    static constexpr int kPreview = 11528;
    static constexpr int kMaxLabel = 24;

    explicit CRynSectionMarkerDlg(QWidget* parent = nullptr);
    void Setup(int32_t pickupBars, int32_t bar, uint16_t substyleMask, bool styleDocument, uint16_t defaultKey,
        const CKepEventKernel* marker);
    // False when every property is off: the bar then loses its marker.
    bool GetMarker(CKepEventKernel& marker) const;
    bool IsNewLineChanged() const { return m_newLine != m_initialNewLine; }
    QRect GetPreviewRect() const { return m_preview; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowValues(bool labelWanted);
    std::string SubstyleText(int substyle) const;
    void LabelFocusLeft(QWidget* next);
    void PaintPreviewGround(QPainter& painter) const;

    int32_t m_pickupBars = 0;
    int32_t m_bar = 0;
    uint16_t m_substyleMask = 0;
    bool m_styleDocument = false;
    uint16_t m_defaultKey = 0;
    bool m_initialNewLine = false;
    uint8_t m_substyle = 0;
    uint16_t m_key = 0;
    std::string m_label;
    bool m_newLine = false;
    bool m_updating = false;
    QRect m_preview;
};
