#pragma once
#include "framework/controls/KepCtrl.h"
#include "platform/gdi/KepBitmap.h"

#include <QPointer>

class QScrollBar;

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
    // The display settings whose "Panel Backgrounds" element the form paints; not owned. Without
    // them, or while the element's picture is not to be had, the scheme's panel colour.
    void SetDisplaySettings(const CKepDisplaySettings* display) { display_ = display; }
    // The element's picture again, tinted with the form's scheme when it has one.
    void UpdateBackground();
    void CreateToolTips(const std::vector<int>& controlIds);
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

private:
    int MinimumHeight() const;

    struct Item {
        QPointer<QWidget> window;
        bool hasWindow = false;
        KepRect design;
        bool setFont = false;
    };
    int w_, h_, margin_, fontHeight_, minimum_;
    const CKepDisplaySettings* display_ = nullptr;
    KepBitmap background_;
    KepRect area_;
    KepLogFont font_;
    std::vector<Item> items_;
    QScrollBar* scroll_ = nullptr;
    bool readable_ = false;
};
