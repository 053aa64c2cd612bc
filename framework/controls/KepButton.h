#pragma once
#include "framework/controls/KepCtrl.h"

#include <QIcon>
#include <QImage>
#include <QPointF>
#include <QPointer>

#include <string>
#include <vector>

inline constexpr uint32_t BS_PUSHBUTTON = 0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 1;
inline constexpr uint32_t BS_CHECKBOX = 2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 3;
inline constexpr uint32_t BS_RADIOBUTTON = 4;
inline constexpr uint32_t BS_3STATE = 5;
inline constexpr uint32_t BS_AUTO3STATE = 6;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 9;

// The framework's push, check and radio button, drawn by the program: an image and a text
// side by side, own colours or a gradient, flat or raised, and auto-repeat while held.
class QPushButton;

class CKepButton : public CKepCtrl {
public:
    explicit CKepButton(QWidget* parent = nullptr);

    void Create(const std::string& text, uint32_t buttonType, int id);
    // Takes the place, id, text and type of a form's button; false when there is none.
    bool CreateFromItem(int itemId, QWidget* parent);
    void SetLayout(int layout);
    void SetTextColor(KepColor color);
    KepColor GetTextColor() const { return textColor_; }
    void SetFlat(bool flat);
    void SetBackground(KepColor color, const std::vector<KepColor>* gradient, int offset, bool vertical);
    void SetAutoRepeat(int firstDelay, int interval);
    void SetIcons(const QIcon& normal, const QIcon& disabled);
    const QIcon& GetIcon() const { return normalIcon_; }
    // An image of the application's icon manager, by id; the none size is its own size.
    void SetImage(uint32_t imageId, int32_t width, int32_t height);
    uint32_t GetImageId() const { return imageId_; }
    void SetCheck(bool checked);
    bool GetCheck() const { return checked_; }
    void CancelPress();
    void SetText(const std::string& text);  // Windows-1252
    const std::string& GetText() const { return text_; }
    void SetTextFont(const KepLogFont& font);
    // The font the text is written in: the last one given, in our terms or set on the button.
    KepLogFont GetTextFont() const;
    uint32_t ButtonType() const { return type_; }
    bool IsPushed() const;
    // The image and text rectangles for a content rectangle; the none rectangle when not drawn.
    void CalcLayout(const KepRect& content, KepRect& image, KepRect& text) const;

protected:
    void OnDraw(KepDC& dc) override;
    // Answers BM_GETCHECK and BM_SETCHECK, so that a dialog's CheckDlgButton reaches it.
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // With more pixels than points, lays the image over the face at full resolution.
    void paintEvent(QPaintEvent* event) override;
    void OnTimer(int id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsCheckType() const;
    bool CursorInside() const;
    // Drawn as the dialog's default: its own type, or a push button lent the look while it
    // has the focus (the dialog's default then shows as a plain button).
    bool ShowsDefault() const;
    void BorrowDefaultLook();
    void ReturnDefaultLook();
    void Click();
    // The face in the look of the moment; answers the content rectangle.
    KepRect DrawFace(KepDC& dc);
    KepRect DrawThemedFace(KepDC& dc);
    KepRect DrawSchemeFace(KepDC& dc);
    void FillBackground(KepDC& dc, const KepRect& r) const;
    // The image for the rectangle at the paint's pixel ratio, from the provider's larger
    // image where there is one, else smoothly scaled; false when only the plain drawing can.
    bool PrepareSharpImage(const KepRect& rect, int state);
    // The image of the icon manager in its rectangle, scaled down when it is larger.
    void DrawImage(KepDC& dc, const KepRect& rect, int state);

    int layout_ = 0;
    KepColor textColor_;
    KepColor background_;
    const std::vector<KepColor>* gradient_ = nullptr;
    int gradientOffset_ = 0;
    bool vertical_ = true;
    bool flat_ = false;
    int firstDelay_ = 0;
    int interval_ = 0;
    KepLogFont font_;
    bool ownFont_ = false;  // font_ was given by SetTextFont, after any setFont
    QIcon normalIcon_;
    QIcon disabledIcon_;
    uint32_t imageId_ = 0;
    int32_t imageWidth_ = INT32_MIN;
    int32_t imageHeight_ = INT32_MIN;
    qreal sharpRatio_ = 1.0;  // the pixel ratio of the paint under way
    QImage sharpImage_;       // the image to lay over the face, in device pixels
    QPointF sharpAt_;
    bool hot_ = false;
    bool pressed_ = false;
    bool keyPressed_ = false;
    bool checked_ = false;
    bool repeatCancelled_ = false;
    uint32_t type_ = BS_PUSHBUTTON;
    std::string text_;
    bool borrowedDefault_ = false;   // a push button with the focus, drawn as the default
    bool lentDefault_ = false;       // a default button drawn plain while another has the look
    std::vector<QPointer<QPushButton>> lentButtons_;
    std::vector<QPointer<CKepButton>> lentKepButtons_;
};

// Makes framework buttons in place of a parent's form items and gives each its image.
void KepSetupButtons(QWidget* parent, std::vector<CKepButton*>& buttons, const std::vector<int>& itemIds,
                     const std::vector<uint32_t>& imageIds, int32_t width, int32_t height);
