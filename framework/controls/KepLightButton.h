#pragma once
#include "framework/controls/KepCtrl.h"

#include <string>

// A small toggle lamp with a one-letter label: a press toggles it and tells the owner.
class CKepLightButton : public CKepCtrl {
public:
    explicit CKepLightButton(QWidget* parent = nullptr);

    bool IsLit() const { return lit_; }
    void SetLit(bool lit);
    void SetLook(char letter, KepColor lampColor, int labelOffset, bool hoverHighlight);
    void SetTextFont(const KepLogFont& font);
    // The label's font: the last one given, in our terms or set on the lamp.
    KepLogFont GetTextFont() const;
    KepColor LightShade() const { return light_; }
    KepColor DarkShade() const { return dark_; }
    bool IsHovered() const { return hovered_; }

protected:
    void OnDraw(KepDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    KepLogFont LetterFont(KepDC& dc, const KepRect& pad) const;

    KepLogFont font_;
    bool ownFont_ = false;  // font_ was given by SetTextFont, after any setFont
    bool lit_ = false;
    std::string label_;
    int offset_ = 0;
    KepColor lamp_;
    KepColor light_ = 0;
    KepColor dark_ = 0;
    bool hover_ = false;
    bool hovered_ = false;
};
