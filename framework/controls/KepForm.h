#pragma once
#include "framework/controls/KepCtrl.h"
#include "platform/core/KepWheelSteps.h"
#include "platform/gdi/KepBitmap.h"

#include <QPointer>

class QScrollBar;

#include <QFont>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CKepDisplaySettings;

// A panel whose children and painted decorations are laid out once in design units and
// scaled as a whole to the client area: centred, aspect kept, never below a minimum height.
// A panel that asks for it is also never scaled below the height at which its writing is
// still readable, and a client lower than the panel scrolls it up and down.
class CKepForm : public CKepCtrl {
public:
    CKepForm(int designWidth, int designHeight, int margin, int designFontHeight, int minimumHeight,
             QWidget* parent = nullptr);

    void AddItem(QWidget* window, const KepRect& design, bool setFont);
    void ClearItems() { items_.clear(); }
    void Relayout();
    KepPoint DesignToPixel(KepPoint design) const;
    KepSize DesignToPixelSize(KepSize design) const;
    KepRect DesignToPixelRect(const KepRect& design) const;
    KepRect DesignArea() const { return EnsureLayout(), area_; }
    const KepLogFont& ScaledFont() const { return EnsureLayout(), font_; }
    // Gives the scheme to every direct child that is a framework control.
    void PropagateColorScheme(uint16_t scheme);
    // Where the form finds the display settings whose "Panel Backgrounds" element it paints:
    // asked at each use, since reloading the settings replaces them. Without them, or while the
    // element's picture is not to be had, the scheme's panel colour.
    void SetDisplaySource(std::function<const CKepDisplaySettings*()> source) { displaySource_ = std::move(source); }
    // The element's picture again, tinted with the form's scheme when it has one.
    void UpdateBackground();
    // Tips for the children named by id, each showing the child's text as it is now, written
    // in the font given (the tip's own without one). The tips of an earlier call go first; an
    // empty list changes nothing.
    void CreateToolTips(const std::vector<int>& controlIds, const QFont* font = nullptr);
    // The smallest client that shows the whole panel at its readable size.
    QSize minimumSizeHint() const override;
    // The scroll bar of a client too low for the panel; hidden otherwise.
    QScrollBar* GetScrollBar() const { return scroll_; }
    bool KeepsReadable() const { return readable_; }

protected:
    virtual void PaintDecoration(KepDC& dc, const KepRect& rect);
    virtual void PaintOverlay(KepDC& dc);
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    void SetKeepsReadable(bool keep) { readable_ = keep; }
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int MinimumHeight() const;

    struct Item {
        QPointer<QWidget> window;
        bool hasWindow = false;
        KepRect design;
        bool setFont = false;
    };
    int w_, h_, margin_, fontHeight_, minimum_;
    std::function<const CKepDisplaySettings*()> displaySource_;
    KepBitmap background_;
    KepRect area_;
    KepLogFont font_;
    std::vector<Item> items_;
    QScrollBar* scroll_ = nullptr;
    bool readable_ = false;
    std::vector<QPointer<QWidget>> tipped_;  // the children given a tip by CreateToolTips
    std::optional<QFont> tipFont_;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
