/*
 * Helpers the song dialogs share for swapping in their own controls, moving the focus, reading
 * display colours, scaling dialog units and expanding text. They hold no state of their own:
 * colours and settings come from the application and the document host on each call, with a
 * fallback when either is absent. Several accept an item that does not exist and then do nothing,
 * so callers need not test for it. RynOwnComboBox builds on RynReplaceItem, and RynFocusPast stays
 * within the scope that RynTabScope finds.
 */
#include "music/songdialogs/RynDialogItems.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPageWnd.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2118;
}  // namespace

bool RynReplaceItem(QWidget* replacement, QWidget* parent, int itemId)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepReplaceDlgItem(parent, itemId, replacement);
}

// Moves the focus to the next or previous tab stop outside the control, treating the control and
// its children as one stop. If no widget qualifies, the focus stays where it is.
void RynFocusPast(QWidget* control, bool previous)
{
    CVrxTraceScope trace(kFileId, 2);
    if (control == nullptr)
        return;
    const auto inside = [control](const QWidget* widget) { return widget == control || control->isAncestorOf(widget); };
    const QWidget* scope = RynTabScope(control);
    const auto inScope = [scope](const QWidget* widget) { return scope->isAncestorOf(widget); };
    // A stop must be shown, enabled and reachable by Tab. Widgets with a focus proxy are passed
    // over, since they hand the focus on to another widget.
    const auto takes = [](const QWidget* widget) {
        return widget->isVisibleTo(widget->window()) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
    };
    QWidget* widget = control;
    // Forward starts from the control's last child in the chain, backward from the control.
    if (!previous)
        while (inside(widget->nextInFocusChain()) && widget->nextInFocusChain() != control)
            widget = widget->nextInFocusChain();
    // Qt's focus chain is a ring, so coming back to the control means all of it has been tried;
    // the count is a second limit on the walk.
    for (int guard = 0; guard < 1000; ++guard) {
        widget = previous ? widget->previousInFocusChain() : widget->nextInFocusChain();
        if (widget == nullptr || widget == control)
            return;
        if (!inside(widget) && inScope(widget) && takes(widget)) {
            // The reason tells the receiving widget which direction the focus came from.
            widget->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

QWidget* RynTabScope(QWidget* control)
{
    CVrxTraceScope trace(kFileId, 19);
    // On a page the stops go round the page itself, not on into its sheet's tabs and buttons.
    for (QWidget* parent = control->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (dynamic_cast<KepPageWnd*>(parent) != nullptr)
            return parent;
    return control->window();
}

QColor RynElementColor(uint16_t element, const QColor& fallback)
{
    CVrxTraceScope trace(kFileId, 3);
    const CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    // The fallback covers a missing application, store or display settings as well as an element
    // the settings do not know.
    if (display == nullptr || display->GetElement(element) == nullptr)
        return fallback;
    const uint32_t color = display->GetColor(element);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

KepColor RynElementKepColor(uint16_t element, const QColor& fallback)
{
    CVrxTraceScope trace(kFileId, 16);
    const QColor colour = RynElementColor(element, fallback);
    // Packs red into the lowest byte, the reverse of the unpacking in RynElementColor: red 255,
    // green 128, blue 0 gives 0x0080FF.
    return KepColor(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

int32_t RynHostGeneralItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->GetGeneralItem(id, fallback) : fallback;
}

int RynDialogUnitsX(const QWidget* widget, int units)
{
    CVrxTraceScope trace(kFileId, 4);
    // A horizontal dialog unit is a quarter of the average character width. Multiplying first
    // keeps the precision: 3 units at 6 pixels give 18 / 4 = 4, whereas dividing first would give
    // 3.
    return units * QFontMetrics(widget->font()).averageCharWidth() / 4;
}

int RynDialogUnitsY(const QWidget* widget, int units)
{
    CVrxTraceScope trace(kFileId, 5);
    // A vertical unit is an eighth of the font height, so 16 units at a height of 16 make 32
    // pixels.
    return units * QFontMetrics(widget->font()).height() / 8;
}

std::string RynExpandBarWord(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string expanded = text;
    // The host goes first with its own wording; the loop below replaces only the marks still left,
    // or all of them when there is no host.
    if (const CKepDocHost* host = KepGetDocHost())
        expanded = host->ExpandPlaceholders(expanded);
    for (const char* word : { "#Bar#", "#bar#" })
        for (size_t at = expanded.find(word); at != std::string::npos; at = expanded.find(word))
            expanded.replace(at, 5, word[1] == 'B' ? "Bar" : "bar");
    return expanded;
}

void RynExpandItemText(QWidget* dialog, int itemId)
{
    CVrxTraceScope trace(kFileId, 7);
    QWidget* item = KepGetDlgItem(dialog, itemId);
    // A group box keeps its caption as a title, so it is handled apart from the other widgets.
    if (auto* group = qobject_cast<QGroupBox*>(item))
        group->setTitle(QString::fromStdString(RynExpandBarWord(group->title().toStdString())));
    else if (item != nullptr)
        RynSetWidgetText(item, RynExpandBarWord(RynWidgetText(item)));
}

void RynExpandWindowTitle(QWidget* dialog)
{
    CVrxTraceScope trace(kFileId, 8);
    dialog->setWindowTitle(QString::fromStdString(RynExpandBarWord(dialog->windowTitle().toStdString())));
}

QString RynQText(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 9);
    // Program text is in code page 1252 and Qt expects UTF-8; without the conversion accented
    // letters would come out wrong. RynCpText goes the other way.
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string RynCpText(const QString& text)
{
    CVrxTraceScope trace(kFileId, 10);
    return Utf8ToCp1252(text.toStdString());
}

void RynGroupRadios(QWidget* dialog, std::initializer_list<int> ids)
{
    CVrxTraceScope trace(kFileId, 18);
    // A QButtonGroup is exclusive by default, so checking one button clears the others in it. The
    // dialog owns the group and deletes it; ids without a button are skipped.
    auto* group = new QButtonGroup(dialog);
    for (const int id : ids)
        if (auto* button = qobject_cast<QAbstractButton*>(KepGetDlgItem(dialog, id)))
            group->addButton(button);
}

void RynCheck(QWidget* button, bool checked)
{
    CVrxTraceScope trace(kFileId, 11);
    if (auto* box = qobject_cast<QAbstractButton*>(button))
        box->setChecked(checked);
}

bool RynIsChecked(const QWidget* button)
{
    CVrxTraceScope trace(kFileId, 12);
    const auto* box = qobject_cast<const QAbstractButton*>(button);
    // A null pointer or a widget that is not a button counts as unchecked.
    return box != nullptr && box->isChecked();
}

void RynFillStyleList(CKepDropValueCtrl& list, const std::vector<std::string>& names, const std::string& noneText)
{
    CVrxTraceScope trace(kFileId, 13);
    list.FillStrings(names, nullptr, " ", " ?? ");
    // Inserted after the names so that it lands on row 0 above them; an empty list is given -1
    // instead. The row is marked with KEP_NONE through the index the insertion returns.
    list.SetItemData(list.InsertString(list.GetCount() > 0 ? 0 : -1, noneText), KEP_NONE);
}

bool RynStepStyleList(CKepDropValueCtrl& list, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 14);
    if ((code != KEP_DC_UP && code != KEP_DC_DOWN) || list.IsDroppedDown() || list.GetCount() == 0)
        return false;
    // The step stops at both ends: in a list of 5, going down from row 4 gives 5, is held to 4 and
    // returns false. With nothing selected (-1), either direction leads to row 0.
    const int row = std::clamp(list.GetCurSel() + (code == KEP_DC_UP ? -1 : 1), 0, list.GetCount() - 1);
    if (row == list.GetCurSel())
        return false;
    list.SetCurSel(row);
    return true;
}

CKepComboBox* RynOwnComboBox(QWidget* dialog, int itemId, KepColor text)
{
    CVrxTraceScope trace(kFileId, 15);
    auto* combo = new CKepComboBox(dialog);
    if (!RynReplaceItem(combo, dialog, itemId)) {
        // When the item cannot be replaced, the new box is deleted rather than left as a stray
        // child of the dialog, and the caller gets null.
        delete combo;
        return nullptr;
    }
    combo->SetColors(text, KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNFACE));
    // Qt emits activated only when the user picks an entry, so selecting a row from code sends no
    // CBN_SELCHANGE. The connection ends with the box itself.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { KepNotifyParent(combo, CBN_SELCHANGE); });
    return combo;
}
