#pragma once
#include "framework/controls/KepCtrlColors.h"
#include "framework/drawing/KepIconProvider.h"
#include "platform/gdi/KepDC.h"
#include "platform/ui/KepWnd.h"

#include <QImage>

#include <memory>

class CKepThemeXP;

// The base of the framework's own controls: the face is painted into an off-screen
// image the size of the client area and copied to the screen in one step, so nothing
// flickers; the colour scheme selects the colours the control draws with.
class CKepCtrl : public KepWnd {
public:
    explicit CKepCtrl(QWidget* parent = nullptr);

    // The visual-styles object and the icon manager every control draws with; set once by
    // the application at start-up, before controls are made, and never owned by them.
    // Without a visual-styles object controls draw their classic faces.
    static void SetGlobals(const CKepThemeXP* theme, KepIconProvider* icons);
    static const CKepThemeXP* Theme() { return theme_; }
    static KepIconProvider* Icons() { return icons_; }

    virtual void SetColorScheme(uint16_t scheme);
    uint16_t GetColorScheme() const { return scheme_; }
    // A scheme element's colour: through the visual-styles object when there is one (the
    // scheme then counts only while the program is themed).
    KepColor SchemeColor(int element) const;
    // Whether this control draws its themed faces now.
    bool IsThemed() const;

    // Paints the whole face into a device context, in client coordinates. Tests record it.
    void Render(KepDC& dc);
    // The face as painted now, from the off-screen image.
    QImage PaintedFace();
    // Replaces a placeholder control of a form: takes its id, geometry and place among
    // its siblings; the placeholder is deleted. False when the parent has no such item.
    bool ReplaceItem(QWidget* parent, int itemId);

    // Lays the control out for its current size when that changed since the last time
    // (widgets that are not shown get their resize events only when they are).
    void EnsureLayout() const;

protected:
    // Computes the geometry that depends on the size; called once per size.
    virtual void OnSize() {}
    // Draws the face; the client rectangle is (0, 0, width, height).
    virtual void OnDraw(KepDC& dc) = 0;
    // The off-screen image is made at every size change, not at every paint.
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void CreateOffscreenBitmap();
    const QImage& Offscreen() const { return offscreen_; }

private:
    static const CKepThemeXP* theme_;
    static KepIconProvider* icons_;
    uint16_t scheme_ = 0;
    QImage offscreen_;
    bool painting_ = false;
    mutable QSize laidOut_{-1, -1};
};
