#pragma once
#include "framework/controls/KepCtrl.h"

#include <string>

inline constexpr uint16_t KEP_DC_KILLFOCUS = 0x421;
inline constexpr uint16_t KEP_DC_TAB = 0x424;
inline constexpr uint16_t KEP_DC_DELETE = 0x425;
inline constexpr uint16_t KEP_DC_UP = 0x426;
inline constexpr uint16_t KEP_DC_DOWN = 0x427;
inline constexpr uint16_t KEP_DC_DROPDOWN = 0x428;
inline constexpr uint16_t KEP_DC_DROPRELEASE = 0x429;
inline constexpr uint16_t KEP_DC_LEFT = 0x42A;
inline constexpr uint16_t KEP_DC_RIGHT = 0x42B;
inline constexpr uint16_t KEP_DC_PAGEUP = 0x42C;
inline constexpr uint16_t KEP_DC_PAGEDOWN = 0x42D;
inline constexpr uint16_t KEP_DC_HOME = 0x42E;
inline constexpr uint16_t KEP_DC_END = 0x42F;

// A field with a button at its right end. It owns no list: the button, Enter or Space
// tell the owner that a list should drop down, and navigation keys are reported as codes.
class CKepDropCtrl : public CKepCtrl {
public:
    CKepDropCtrl(bool ownerDrawnText, bool dialogKeys, bool comboLook, QWidget* parent = nullptr);

    bool CreateFromItem(QWidget* parent, int itemId, bool keepText);
    void SetColors(bool centreText, KepColor text, KepColor background, KepColor selectedText,
                   KepColor selectedBackground);
    void SetButtonPercent(int percent);
    int GetButtonWidth(int height) const;
    void Drop();
    bool IsTextTruncated() const { return textCut_; }
    void SetText(const std::string& text);  // Windows-1252
    const std::string& GetText() const { return text_; }
    // The font given in our terms; a font given the Qt way (setFont) takes over after it,
    // as the last font sent to the control does.
    void SetTextFont(const KepLogFont& font);
    KepLogFont GetTextFont() const;
    KepColor GetTextColor() const { return textColor_; }
    KepColor GetBackgroundColor() const { return background_; }
    bool IsPressed() const { return pressed_; }
    bool IsPressedInside() const { return pressedInside_; }
    bool IsHot() const { return hot_; }

    virtual void OnDropDown(bool post);
    virtual void OnDropRelease(bool post);

protected:
    void OnDraw(KepDC& dc) override;
    // A new size can cut the text off or give it room again.
    void OnSize() override { UpdateTextFit(); }
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void Report(uint16_t code, bool post);
    void DrawArrow(KepDC& dc, const KepRect& button, bool enabled) const;

private:
    void UpdateTextFit();

    bool ownerDrawn_;
    bool dialogKeys_;
    bool comboLook_;
    KepLogFont font_;
    bool ownFont_ = false;  // font_ was given by SetTextFont, after any setFont
    int percent_ = 85;
    bool centre_ = false;
    KepColor textColor_;
    KepColor background_;
    KepColor selectedText_;
    KepColor selectedBackground_;
    bool pressed_ = false;
    bool pressedInside_ = false;
    bool hot_ = false;
    bool textCut_ = false;
    std::string text_;
};
