#pragma once
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// Window tree operations of the common library. A window's parent is its parent widget; for a
// top-level window (a dialog, a message box) that is its owner.

// Parent steps from the window up to the ancestor: 0 when they are the same, -1 when either
// is null or the chain ends without meeting the ancestor.
int VrxGetWindowDepth(const QWidget* ancestor, const QWidget* window);
bool VrxIsDescendantWindow(const QWidget* ancestor, const QWidget* window);
// The nearest popup window (a dialog, a message box, a menu, a tool window; not a main window) up
// the chain, the window itself excluded; null when none.
QWidget* VrxFindPopupParent(const QWidget* window);
// For a visible window: with invalidate, repaints it whole; without, paints what is pending;
// then its visible children the same way. Invisible windows and their children are skipped.
void VrxRepaintWindowTree(QWidget* window, bool invalidate);
// The program's top-level windows, only the visible ones when asked, only those at or below
// the under window when one is given; answers the count.
int VrxListTopWindows(std::vector<QWidget*>& windows, const QWidget* under, bool visibleOnly);
// The deepest visible top-level window at or below the main window (the first listed among
// equals): the window that should own a message box now. Without one, the active modal
// window or else the main window.
QWidget* VrxFindActivePopup(QWidget* mainWindow);
// Replaces every occurrence of the search text in the window's text (its title for a
// top-level window, else the control's text), left to right without overlap. Texts are
// Windows-1252; an empty search text changes nothing.
void VrxReplaceInWindowText(QWidget* window, std::string_view search, std::string_view replacement);
void VrxReplaceInDlgItemText(QWidget* dialog, int controlId, std::string_view search, std::string_view replacement);
// The text a window shows, and setting it.
std::string VrxGetWindowText(const QWidget* window);
void VrxSetWindowText(QWidget* window, const std::string& text);
