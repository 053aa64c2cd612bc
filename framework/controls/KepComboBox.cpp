/*
 * Keeps a combo box and its drop-down list in four colours given by the owner, by writing them
 * into Qt palettes instead of painting anything itself. The constructor starts from system colours
 * and SetColors replaces them; both go through Apply, which picks the enabled or the disabled
 * pair. A change of the enabled state runs Apply again, so the owner need not call anything.
 * CreateFromItem puts the object into a dialog in place of an existing item.
 */
#include "framework/controls/KepComboBox.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractItemView>
#include <QEvent>

namespace {
constexpr uint16_t kFileId = 1009;
}  // namespace

namespace {
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 1);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}
}  // namespace

CKepComboBox::CKepComboBox(QWidget* parent)
    : QComboBox(parent),
      text_(KepGetSysColor(COLOR_WINDOWTEXT)),
      background_(KepGetSysColor(COLOR_WINDOW)),
      disabledText_(KepGetSysColor(COLOR_BTNSHADOW)),
      disabledBackground_(KepGetSysColor(COLOR_BTNFACE)) {
          CVrxTraceScope trace(kFileId, 3);
    Apply();
}

bool CKepComboBox::CreateFromItem(QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 10);
    const QWidget* item = KepGetDlgItem(parent, itemId);
    if (item == nullptr)
        return false;
    // The enabled state is taken over before KepReplaceDlgItem puts this box in the old item's
    // place.
    setEnabled(item->isEnabled());
    KepReplaceDlgItem(parent, itemId, this);
    // Qt emits activated only for a choice made by the user, so setting the index in code sends no
    // CBN_SELCHANGE.
    connect(this, &QComboBox::activated, this, [this] { KepNotifyParent(this, CBN_SELCHANGE); });
    return true;
}

bool CKepComboBox::SetColors(KepColor text, KepColor background, KepColor disabledText, KepColor disabledBackground) {
    CVrxTraceScope trace(kFileId, 4);
    if (text == text_ && background == background_ && disabledText == disabledText_ &&
        disabledBackground == disabledBackground_)
        return false;
    text_ = text;
    background_ = background;
    disabledText_ = disabledText;
    disabledBackground_ = disabledBackground;
    Apply();
    return true;
}

void CKepComboBox::Apply() {
    CVrxTraceScope trace(kFileId, 5);
    const bool enabled = isEnabled();
    QPalette colors = palette();
    // All three groups get the same pair, chosen by isEnabled, so the look does not depend on
    // which group Qt draws with.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Text, Q(enabled ? text_ : disabledText_));
        colors.setColor(group, QPalette::ButtonText, Q(enabled ? text_ : disabledText_));
        colors.setColor(group, QPalette::Base, Q(enabled ? background_ : disabledBackground_));
        colors.setColor(group, QPalette::Button, Q(enabled ? background_ : disabledBackground_));
        colors.setColor(group, QPalette::Window, Q(enabled ? background_ : disabledBackground_));
    }
    setPalette(colors);
    if (view() != nullptr)
        view()->setPalette(colors);
    update();
}

void CKepComboBox::changeEvent(QEvent* event) {
    CVrxTraceScope trace(kFileId, 6);
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Apply();
}
