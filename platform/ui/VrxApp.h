#pragma once
#include <QFont>
#include <QIcon>

#include <array>
#include <string>
#include <vector>

class QWidget;

// The common application base: the six interface fonts, the interface face name, and
// every message box of the program, which it shows in the program's own box or collects
// while the program starts. One object per process; the levels above derive from it.
class CVrxApp {
public:
    explicit CVrxApp(std::string appName);
    virtual ~CVrxApp();
    CVrxApp(const CVrxApp&) = delete;
    CVrxApp& operator=(const CVrxApp&) = delete;

    const std::string& GetAppName() const { return appName_; }
    // Picks the first installed face of the list (the system's interface face when none
    // is) and creates the fonts: 10 point large, 8.5 point small; normal, bold, italic.
    void CreateUiFonts(const std::vector<std::string>& faces);
    static std::string SetUiFaceName(const char* face);
    const QFont& GetFont(bool large, bool bold, bool italic) const { return fonts_[FontIndex(large, bold, italic)]; }
    int GetFontHeight(bool large, bool bold, bool italic) const { return heights_[FontIndex(large, bold, italic)]; }
    int GetFontWidth(bool large, bool bold, bool italic) const { return widths_[FontIndex(large, bold, italic)]; }
    static int FontIndex(bool large, bool bold, bool italic) { return (large ? 0 : 3) + (bold ? 1 : italic ? 2 : 0); }

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    QWidget* GetMainWindow() const { return mainWindow_; }
    // The window that should own a message box now: the active modal window, else the
    // program's active window, else the deepest visible window over the main window.
    QWidget* GetActivePopup() const;

    // Every message box of the program. Answers the id of the button pressed; while boxes
    // are collected, or while another box is open, the answer a box that is not seen
    // should give (VrxUnshownAnswer).
    // The upper levels expand the text's placeholders first.
    virtual int DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId = 0);
    // On: collect boxes. Off: show the collected texts in order, each with the
    // exclamation icon and OK, and empty the list.
    void DeferMessageBoxes(bool on);
    bool IsDeferringMessageBoxes() const { return defer_; }
    const std::vector<std::string>& DeferredMessages() const { return deferred_; }

    // The icon of a message-box icon code (type & 0xF0); none at this level.
    virtual QIcon GetMessageBoxIcon(uint32_t iconCode);
    // Saves a recovery copy of the edited file; nothing at this level.
    virtual bool SaveRecoveryCopy(std::string& path);
    // The help context of prompts, cleared while a box is up.
    uint32_t helpContext = 0;

private:
    std::string appName_;
    std::vector<std::string> deferred_;
    bool defer_ = false;
    std::array<QFont, 6> fonts_;
    std::array<int, 6> widths_{};
    std::array<int, 6> heights_{};
    QWidget* mainWindow_ = nullptr;
};

// The process's application object, or null.
CVrxApp* VrxGetVrxApp();
// The application's normal or bold interface font, large or small; the widget default
// when there is no application object.
QFont VrxGetAppFont(bool large, bool bold);
// Gives a widget and all its descendants the font.
void VrxSetFontTree(QWidget* root, const QFont& font);
