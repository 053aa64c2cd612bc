#pragma once
#include "platform/vrmulti/VrmHelpViewer.h"

#include <QRect>

#include <functional>
#include <memory>

class CKepHelpWindow;
class QWidget;

// The help window of this instance behind the help requests: made on the first request, then
// raised for each; placed beside the main window as the request's tile setting says.
class CKepHelpViewer : public VrmHelpViewer {
public:
    // mainWindow: the window the help is placed beside; null for none.
    explicit CKepHelpViewer(std::function<QWidget*()> mainWindow);
    ~CKepHelpViewer() override;
    CKepHelpViewer(const CKepHelpViewer&) = delete;
    CKepHelpViewer& operator=(const CKepHelpViewer&) = delete;

    // Makes this viewer the one the instance's help requests reach; the destructor undoes it.
    void Install();
    bool ShowHelp(const std::string& helpFile, const std::string& windowName, uint32_t command, uint64_t data,
        uint64_t mainWindow, uint32_t tile) override;
    // Who hears the requests of the help pages' request links (see CKepHelpWindow).
    void SetRequestHandler(std::function<void(uint32_t)> handler);
    // The window, null before the first request.
    CKepHelpWindow* GetWindow() const { return window_.get(); }

private:
    void PlaceBesideMainWindow();
    // The window's frame rectangle (and whether it was maximised) in the user's settings, so
    // that the next run opens it where the reader left it; a window that is tiled is placed
    // beside the main window all the same.
    void SaveWindowPlace() const;
    void RestoreWindowPlace();

    std::function<QWidget*()> mainWindow_;
    std::function<void(uint32_t)> requestHandler_;
    std::unique_ptr<CKepHelpWindow> window_;
    bool placed_ = false;
    bool maximized_ = false; // the window opens maximised, as it was left
    QRect restored_;         // the frame it opens in, as it was left
    bool installed_ = false;
};
