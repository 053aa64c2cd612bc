/*
 * Searches, lists, repaints and retitles the widgets of the program. The parent walk in
 * VrxGetWindowDepth is the base: the descendant test, the filter of the top-level listing and the
 * choice of the deepest popup rest on its -1 for "not below". Texts go through one pair of
 * functions that convert between Windows-1252 and Qt's strings, and the replace functions read,
 * rebuild and write back through that pair. Nothing is remembered between calls.
 */
#include "platform/ui/VrxWindowTree.h"

#include "platform/core/KepTraceHooks.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The common library's utilities: their trace codes carry its file number.
constexpr uint16_t kFileId = 5;
} // namespace

int VrxGetWindowDepth(const QWidget* ancestor, const QWidget* window)
{
    KepHookedTraceScope trace(kFileId, 44);
    if (ancestor == nullptr || window == nullptr)
        return -1;
    int depth = 0;
    // The walk crosses window borders, because an owned dialog has its owner as parent widget: a
    // control placed directly in a dialog of the main window is at depth 2 below that main window.
    for (const QWidget* step = window; step != nullptr; step = step->parentWidget(), ++depth) {
        if (step == ancestor)
            return depth;
    }
    return -1;
}

bool VrxIsDescendantWindow(const QWidget* ancestor, const QWidget* window)
{
    KepHookedTraceScope trace(kFileId, 45);
    return VrxGetWindowDepth(ancestor, window) >= 0;
}

QWidget* VrxFindPopupParent(const QWidget* window)
{
    KepHookedTraceScope trace(kFileId, 46);
    // Dialogs, message boxes, menus and tool windows are popups; a main window is not.
    for (QWidget* step = window != nullptr ? window->parentWidget() : nullptr; step != nullptr; step = step->parentWidget()) {
        // Plain controls fail isWindow, so the walk passes through them to the window that holds
        // them.
        if (step->isWindow() && step->windowType() != Qt::Window)
            return step;
    }
    return nullptr;
}

void VrxRepaintWindowTree(QWidget* window, bool invalidate)
{
    KepHookedTraceScope trace(kFileId, 47);
    if (window == nullptr || !window->isVisible())
        return;
    if (invalidate)
        window->repaint();
    else
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    for (QObject* child : window->children()) {
        // Owned dialogs are children too; the isWindow test keeps the repaint inside the one
        // window.
        if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
            VrxRepaintWindowTree(widget, invalidate);
    }
}

int VrxListTopWindows(std::vector<QWidget*>& windows, const QWidget* under, bool visibleOnly)
{
    KepHookedTraceScope trace(kFileId, 48);
    windows.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (visibleOnly && !window->isVisible())
            continue;
        // The under window itself is at depth 0 and so passes the filter.
        if (under != nullptr && !VrxIsDescendantWindow(under, window))
            continue;
        windows.push_back(window);
    }
    return static_cast<int>(windows.size());
}

QWidget* VrxFindActivePopup(QWidget* mainWindow)
{
    KepHookedTraceScope trace(kFileId, 49);
    std::vector<QWidget*> windows;
    VrxListTopWindows(windows, mainWindow, true);
    QWidget* deepest = nullptr;
    // Starting at -1 lets the main window itself win at depth 0. With a main window at 0, its
    // dialog at 1 and a message box over that dialog at 2, the box is chosen. For a null main
    // window each depth is -1, so nothing is chosen here and the modal window is tried below.
    int deepestDepth = -1;
    for (QWidget* window : windows) {
        const int depth = VrxGetWindowDepth(mainWindow, window);
        // The strict comparison keeps the first listed among equals.
        if (depth > deepestDepth) {
            deepest = window;
            deepestDepth = depth;
        }
    }
    if (deepest != nullptr)
        return deepest;
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : mainWindow;
}

std::string VrxGetWindowText(const QWidget* window)
{
    KepHookedTraceScope trace(kFileId, 50);
    QString text;
    if (window == nullptr)
        return {};
    // The top-level test must come first: a label or button shown as its own window answers its
    // title, not its text.
    if (window->isWindow())
        text = window->windowTitle();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(window))
        text = edit->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        text = plain->toPlainText();
    else if (const auto* label = qobject_cast<const QLabel*>(window))
        text = label->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(window))
        text = group->title();
    else
        text = window->windowTitle();
    return Utf8ToCp1252(text.toStdString());
}

void VrxSetWindowText(QWidget* window, const std::string& text)
{
    KepHookedTraceScope trace(kFileId, 51);
    if (window == nullptr)
        return;
    const QString value = QString::fromStdString(Cp1252ToUtf8(text));
    // The cases must stay in step with VrxGetWindowText, or a replacement would read one property
    // and write another.
    if (window->isWindow())
        window->setWindowTitle(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(value);
    else if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(value);
    else
        window->setWindowTitle(value);
}

void VrxReplaceInWindowText(QWidget* window, std::string_view search, std::string_view replacement)
{
    KepHookedTraceScope trace(kFileId, 52);
    if (window == nullptr || search.empty())
        return;
    const std::string text = VrxGetWindowText(window);
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    // The search runs on the unchanged original and resumes behind each match, so a replacement
    // that contains the search text is not replaced again. With "aaa", search "aa" and replacement
    // "b", the match at 0 moves start to 2 and the result is "ba".
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, start)) {
        result.append(text, start, at - start);
        result.append(replacement);
        start = at + search.size();
    }
    // Adds the rest after the last match, or the whole text when there was none.
    result.append(text, start, std::string::npos);
    VrxSetWindowText(window, result);
}

void VrxReplaceInDlgItemText(QWidget* dialog, int controlId, std::string_view search, std::string_view replacement)
{
    KepHookedTraceScope trace(kFileId, 53);
    // A null control is ignored by the function called.
    VrxReplaceInWindowText(KepGetDlgItem(dialog, controlId), search, replacement);
}
