#include "platform/ui/VrxApp.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepKeyboardCues.h"
#include "platform/ui/VrxMessageBox.h"
#include "platform/ui/VrxWindowTree.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace {
CVrxApp* g_app = nullptr;
std::string g_face = "Tahoma";
}  // namespace

CVrxApp::CVrxApp(std::string appName) : appName_(std::move(appName)) {
    g_app = this;
    // From the start, so that the key that opens the first dialog is seen.
    KepKeyboardCues::Watch();
}

CVrxApp::~CVrxApp() {
    if (g_app == this)
        g_app = nullptr;
}

CVrxApp* VrxGetVrxApp() { return g_app; }

std::string CVrxApp::SetUiFaceName(const char* face) {
    if (face != nullptr)
        g_face = std::string(face).substr(0, 31);
    return g_face;
}

void CVrxApp::CreateUiFonts(const std::vector<std::string>& faces) {
    const QStringList installed = QFontDatabase::families();
    std::string picked;
    for (const std::string& face : faces) {
        // Installed under exactly that name, letter case included, as the face pick asks.
        if (installed.contains(QString::fromStdString(Cp1252ToUtf8(face)), Qt::CaseSensitive)) {
            picked = face;
            break;
        }
    }
    if (picked.empty())
        picked = Utf8ToCp1252(QApplication::font().family().toStdString());
    SetUiFaceName(picked.c_str());
    for (int i = 0; i < 6; ++i) {
        QFont font(QString::fromStdString(Cp1252ToUtf8(g_face)));
        font.setPointSizeF(i < 3 ? 10.0 : 8.5);
        font.setWeight(i % 3 == 1 ? QFont::Bold : QFont::Normal);
        font.setItalic(i % 3 == 2);
        font.setStyleHint(QFont::SansSerif);
        const QFontMetrics metrics(font);
        fonts_[static_cast<size_t>(i)] = font;
        widths_[static_cast<size_t>(i)] = metrics.averageCharWidth();
        heights_[static_cast<size_t>(i)] = metrics.height();
    }
    // Tooltips of dialogs, pages and bars show their text in the dialog font; a control with
    // a font of its own for its tips sets it when it shows one.
    QApplication::setFont(GetFont(false, false, false), "QTipLabel");
}

QWidget* CVrxApp::GetActivePopup() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && (mainWindow_ == nullptr || VrxIsDescendantWindow(mainWindow_, active)))
        return active;
    // The program is not the active one: the deepest window open over the main window.
    return mainWindow_ != nullptr ? VrxFindActivePopup(mainWindow_) : nullptr;
}

int CVrxApp::DoMessageBox(const std::string& prompt, uint32_t type, uint32_t) {
    if (defer_) {
        deferred_.push_back(prompt);
        // Nobody sees the question now: answer as a box that is not shown.
        return VrxUnshownAnswer(type);
    }
    if (VrxIsMessageBoxOpen())
        return VrxUnshownAnswer(type);
    const uint32_t savedContext = helpContext;
    helpContext = 0;
    if ((type & 0xF0) == 0) {
        switch (type & 0xF) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNOCANCEL:
        case MB_YESNO: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    VrxMessageBoxRequest request;
    request.owner = GetActivePopup();
    request.text = prompt;
    request.caption = appName_;
    request.face = g_face;
    const QIcon own = GetMessageBoxIcon(type & 0xF0);
    int result = 0;
    if (!own.isNull()) {
        request.style = type & ~0xF0u;
        request.icon = own;
        result = VrxMessageBoxEx(request);
    } else {
        request.style = type;
        result = VrxMessageBox(request);
    }
    helpContext = savedContext;
    return result;
}

void CVrxApp::DeferMessageBoxes(bool on) {
    defer_ = on;
    if (on)
        return;
    std::vector<std::string> texts;
    texts.swap(deferred_);
    for (const std::string& text : texts)
        DoMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

QIcon CVrxApp::GetMessageBoxIcon(uint32_t) { return {}; }

bool CVrxApp::SaveRecoveryCopy(std::string&) { return false; }

QFont VrxGetAppFont(bool large, bool bold) {
    if (g_app == nullptr)
        return QApplication::font();
    return g_app->GetFont(large, bold, false);
}

void VrxSetFontTree(QWidget* root, const QFont& font) {
    if (root == nullptr)
        return;
    root->setFont(font);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setFont(font);
}
