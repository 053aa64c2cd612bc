#pragma once
#include "music/songedits/BarSpanChooser.h"

#include <QWidget>

#include <string>

class CKepComboBox;
class CRynBarComboBox;
class QLabel;
class QRadioButton;

// Notification codes of the bar range control to its owner.
inline constexpr uint16_t kRynRangeTabOut = 0x614;
inline constexpr uint16_t kRynRangeUpOut = 0x616;
inline constexpr uint16_t kRynRangeDownOut = 0x617;
inline constexpr uint16_t kRynRangeChanged = 0x618;

// Chooses a span of bars of a section: the entire song, a first and a last bar, or one
// marker's span. The owner sets the range before creating it, hears kRynRangeChanged on
// every change (and once after creation) and reads the bounds.
class CRynRangeCtrl : public QWidget {
public:
    explicit CRynRangeCtrl(QWidget* parent = nullptr);

    void SetRange(const RynBarSpanSetup& setup, const std::string& barWord);
    bool CreateFromItem(QWidget* parent, int itemId);
    // Creates the control at a rectangle of the parent's client area, with the control id.
    bool Create(const QRect& rect, QWidget* parent, int id);
    int32_t GetBound(bool first) const { return m_chooser.GetBound(first); }
    int GetMode() const { return m_chooser.GetMode(); }
    // Takes the labels still being typed into the bar boxes, as leaving them would; the
    // bounds then hold them at once (the owner hears of it later, as of any change).
    void ConfirmTyped();
    // Whether the Tab that left the control went backwards.
    bool WasShiftOnTab() const { return m_shiftOnTab; }

    // The children, by their ids 1-6.
    QRadioButton* GetRadio(int mode) const;
    CRynBarComboBox* GetBarBox(bool from) const { return from ? m_from : m_to; }
    CKepComboBox* GetMarkerBox() const { return m_markerBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    // Places the children, chooses the opening mode and tells the owner the span.
    void Start();
    void Layout();
    void SetMode(int mode);
    void ShowSpan();
    void Notify(uint16_t code);
    // Which child holds the focus: its row 0-6, -1 for none.
    int FocusRow(QObject* watched) const;

    CRynBarSpanChooser m_chooser;
    std::string m_barWord;
    QRadioButton* m_radios[3] = {};
    CRynBarComboBox* m_from = nullptr;
    CRynBarComboBox* m_to = nullptr;
    QLabel* m_label = nullptr;
    CKepComboBox* m_markerBox = nullptr;
    bool m_shiftOnTab = false;
};
