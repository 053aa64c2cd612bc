#pragma once
#include "platform/gdi/KepDC.h"
#include "platform/ui/KepWnd.h"

#include <QPointer>

#include <array>
#include <string>

class QPushButton;

// How a text line of the splash window is drawn.
struct KepSplashLineStyle {
    bool large = false;
    bool bold = false;
    uint32_t format = 0;  // DrawText format
    KepColor color = 0;
};

// One window in two modes: the splash shown while the first process of the program starts,
// and the About box. It shows a background picture and text lines 2 to 8 (version, notice,
// installation number, support text, web address, system); the About box adds a caption
// and an OK button and opens the web address when it is clicked. The product supplies the
// picture and where everything goes.
class CKepSplashScreen : public KepWnd {
public:
    static constexpr int kLineCount = 9;
    static constexpr int kCloseTimer = 1;

    CKepSplashScreen();
    ~CKepSplashScreen() override;

    // Shows the window centred over the parent (About), else on the work area of the
    // screen holding the point, else on the desktop. False when it was not shown.
    bool Show(QWidget* parent, bool about, const QPoint* point);
    // 0 closes now; otherwise the window closes that many milliseconds later.
    void CloseAfter(int milliseconds);
    bool IsShown() const { return isVisible(); }
    bool IsAbout() const { return about_; }
    // The window the About box belongs to.
    QWidget* GetOwner() const { return owner_; }
    // What a click on the web address opens.
    const std::string& GetLinkTarget() const { return linkTarget_; }
    const std::string& GetLine(int index) const { return lines_[static_cast<size_t>(index)]; }
    // The installation number of line 5.
    void SetInstallationNumber(const std::string& number) { installationNumber_ = number; }
    // Paints the window's contents as the screen shows them.
    void Render(KepDC& dc);

    virtual uint32_t GetBitmapId() const = 0;
    virtual void PaintExtra(KepDC& dc);
    // True replaces the line's text.
    virtual bool GetLineText(std::string& text, int line) const;
    virtual KepRect GetItemRect(bool about, int item) const = 0;
    virtual KepSplashLineStyle GetLineStyle(int line) const;

protected:
    void ComposeLines();
    KepLogFont GetLineFont(bool large, bool bold) const;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Destroy();

    bool about_ = false;
    std::string systemName_;
    std::string installationNumber_;
    std::array<std::string, kLineCount> lines_;
    std::string linkTarget_;
    QPushButton* ok_ = nullptr;
    QPointer<QWidget> owner_;
    KepBitmap bitmap_;
    bool bitmapLoaded_ = false;
};
