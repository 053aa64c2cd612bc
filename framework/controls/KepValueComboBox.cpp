/*
 * Turns bare values into prefixed list items and back. FillValues sets the prefixes and drops any
 * custom item, GetValueText strips the prefix, and SetValueText selects a matching item or inserts
 * a custom one. The search stops at the first greater text, so it relies on values filled in
 * ascending order without regard to case.
 */
#include "framework/controls/KepValueComboBox.h"

#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/UiDefs.h"

#include <strings.h>

namespace {
constexpr uint16_t kFileId = 1110;
}  // namespace

namespace {
QString FromCp(const std::string& text) {
    CVrxTraceScope trace(kFileId, 1);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
}  // namespace

std::string CKepValueComboBox::Text(int index) const {
    CVrxTraceScope trace(kFileId, 2);
    return Utf8ToCp1252(itemText(index).toStdString());
}

bool CKepValueComboBox::IsEmptyItem(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    // The item data marks the empty entry; value items carry 0.
    return index >= 0 && index < count() && itemData(index).toInt() == KEP_NONE;
}

void CKepValueComboBox::FillValues(const std::vector<std::string>& values, const char* emptyText, const char* prefix,
                                   const char* customPrefix) {
    CVrxTraceScope trace(kFileId, 4);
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
    CVrxTraceScope trace(kFileId, 5);
    const int sel = currentIndex();
    if (sel < 0 || sel >= count() || IsEmptyItem(sel))
        return {};
    const std::string text = Text(sel);
    // The custom item may have a prefix of another length. With "Size: " the text "Size: 12" loses
    // 6 characters and gives "12".
    const size_t n = (sel == custom_ ? customPrefix_ : prefix_).size();
    return n <= text.size() ? text.substr(n) : std::string();
}

void CKepValueComboBox::SetValueText(const std::string& value) {
    CVrxTraceScope trace(kFileId, 6);
    if (currentIndex() >= 0 && GetValueText() == value)
        return;
    if (custom_ != KEP_NONE) {
        if (Text(custom_) == customPrefix_ + value) {
            setCurrentIndex(custom_);
            return;
        }
        // The old custom item goes before the search, so there is at most one and it cannot match
        // as a regular value.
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
        if (order > 0)
            break;
    }
    // A value the list does not hold, wherever it sorts, is shown as the custom item: a box
    // left blank would read back as no value and lose it.
    const std::string custom = customPrefix_ + value;
    // The custom item goes before the first greater text: without prefixes, "25" among "10", "20",
    // "30" lands at index 2. With no greater text it goes to the end.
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
}
