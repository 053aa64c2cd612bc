#include "framework/controls/KepComboBox.h"

#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractItemView>
#include <QEvent>

#include <strings.h>

namespace {
constexpr uint16_t kFileId = 1009;
}  // namespace

namespace {
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 1);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}
QString FromCp(const std::string& text) {
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(text));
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
    setEnabled(item->isEnabled());
    KepReplaceDlgItem(parent, itemId, this);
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

std::string CKepValueComboBox::Text(int index) const {
    CVrxTraceScope trace(kFileId, 7);
    return Utf8ToCp1252(itemText(index).toStdString());
}

bool CKepValueComboBox::IsEmptyItem(int index) const {
    CVrxTraceScope trace(kFileId, 8);
    return index >= 0 && index < count() && itemData(index).toInt() == KEP_NONE;
}

void CKepValueComboBox::FillValues(const std::vector<std::string>& values, const char* emptyText, const char* prefix,
                                   const char* customPrefix) {
    CVrxTraceScope trace(kFileId, 11);
    clear();
    prefix_ = prefix != nullptr ? prefix : "";
    customPrefix_ = customPrefix != nullptr ? customPrefix : prefix_;
    custom_ = KEP_NONE;
    if (emptyText != nullptr)
        addItem(FromCp(prefix_ + emptyText), KEP_NONE);
    for (const std::string& value : values)
        addItem(FromCp(prefix_ + value), 0);
    setCurrentIndex(-1);
}

std::string CKepValueComboBox::GetValueText() const {
    CVrxTraceScope trace(kFileId, 9);
    const int sel = currentIndex();
    if (sel < 0 || sel >= count() || IsEmptyItem(sel))
        return {};
    const std::string text = Text(sel);
    const size_t n = (sel == custom_ ? customPrefix_ : prefix_).size();
    return n <= text.size() ? text.substr(n) : std::string();
}

void CKepValueComboBox::SetValueText(const std::string& value) {
    CVrxTraceScope trace(kFileId, 12);
    if (currentIndex() >= 0 && GetValueText() == value)
        return;
    if (custom_ != KEP_NONE) {
        if (Text(custom_) == customPrefix_ + value) {
            setCurrentIndex(custom_);
            return;
        }
        removeItem(custom_);
        custom_ = KEP_NONE;
    }
    if (value.empty() && count() > 0 && IsEmptyItem(0)) {
        setCurrentIndex(0);
        return;
    }
    const std::string target = prefix_ + value;
    for (int i = 0; i < count(); ++i) {
        if (IsEmptyItem(i))
            continue;
        const int order = strcasecmp(Text(i).c_str(), target.c_str());
        if (order == 0) {
            setCurrentIndex(i);
            return;
        }
        if (order > 0) {
            const std::string custom = customPrefix_ + value;
            int at = count();
            for (int j = 0; j < count(); ++j) {
                if (!IsEmptyItem(j) && strcasecmp(Text(j).c_str(), custom.c_str()) > 0) {
                    at = j;
                    break;
                }
            }
            insertItem(at, FromCp(custom), 0);
            custom_ = at;
            setCurrentIndex(at);
            return;
        }
    }
    setCurrentIndex(-1);
}
