/*
 * Fills the combo with numbers or with prefixed texts, and shows a value outside that list by
 * slipping in an extra item at its sorted place. FillValues and FillStrings set the mode: SetValue
 * acts in value mode, SetText in the other. Both keep at most one extra item, found through
 * extra_, and remove the old one before they search again.
 */
#include "framework/controls/KepDropValueCtrl.h"

#include "common/VrxTraceScope.h"

#include <cstdio>
#include <strings.h>

namespace {
constexpr uint16_t kFileId = 1025;
}  // namespace

std::string CKepDropValueCtrl::Format(int32_t value) const {
    CVrxTraceScope trace(kFileId, 1);
    char buffer[64];
    // format_ must take a single int argument. The result is cut at 63 characters.
    std::snprintf(buffer, sizeof buffer, format_.empty() ? "%d" : format_.c_str(), value);
    return buffer;
}

void CKepDropValueCtrl::FillValues(const std::vector<int32_t>& values, const char* format) {
    CVrxTraceScope trace(kFileId, 2);
    ResetContent();
    valueMode_ = true;
    format_ = format != nullptr ? format : "";
    prefix_.clear();
    customPrefix_.clear();
    extra_ = KEP_NONE;
    for (int32_t v : values)
        SetItemData(AddString(Format(v)), v);
}

void CKepDropValueCtrl::FillRange(int32_t first, int32_t last, const char* format) {
    CVrxTraceScope trace(kFileId, 3);
    std::vector<int32_t> values;
    // A 64-bit counter, so that last = INT32_MAX still ends the loop; first > last gives an empty
    // list.
    for (int64_t v = first; v <= last; ++v)
        values.push_back(static_cast<int32_t>(v));
    FillValues(values, format);
}

void CKepDropValueCtrl::FillStrings(const std::vector<std::string>& texts, const char* firstText, const char* prefix,
                                    const char* customPrefix) {
    CVrxTraceScope trace(kFileId, 4);
    ResetContent();
    valueMode_ = false;
    format_.clear();
    prefix_ = prefix != nullptr ? prefix : "";
    // A null customPrefix falls back to prefix; an empty one means none.
    customPrefix_ = customPrefix != nullptr ? customPrefix : prefix_;
    extra_ = KEP_NONE;
    // KEP_NONE as data marks this item as no text: GetText returns empty for it and SetText's
    // searches step over it.
    if (firstText != nullptr)
        SetItemData(AddString(prefix_ + firstText), KEP_NONE);
    for (const std::string& text : texts)
        AddString(prefix_ + text);
}

int32_t CKepDropValueCtrl::GetValue(int32_t fallback) const {
    CVrxTraceScope trace(kFileId, 5);
    return valueMode_ ? GetCurItemData(fallback) : fallback;
}

void CKepDropValueCtrl::SetValue(int32_t value) {
    CVrxTraceScope trace(kFileId, 6);
    if (!valueMode_)
        return;
    if (GetCurSel() >= 0 && GetCurItemData(0) == value)
        return;
    if (extra_ != KEP_NONE) {
        if (GetItemData(extra_) == value) {
            SetCurSel(extra_);
            return;
        }
        DeleteString(extra_);
        extra_ = KEP_NONE;
    }
    if (GetCount() == 0) {
        SetCurSel(-1);
        return;
    }
    // Expects ascending values: the first larger item marks the place. In 10, 20, 40 the value 30
    // stops at index 2 and goes in before 40; a value above all is appended.
    for (int i = 0; i < GetCount(); ++i) {
        const int32_t item = GetItemData(i);
        if (item == value) {
            SetCurSel(i);
            return;
        }
        if (item > value) {
            extra_ = InsertString(i, Format(value));
            SetItemData(extra_, value);
            SetCurSel(extra_);
            return;
        }
    }
    extra_ = AddString(Format(value));
    SetItemData(extra_, value);
    SetCurSel(extra_);
}

std::string CKepDropValueCtrl::GetText() const {
    CVrxTraceScope trace(kFileId, 7);
    const int sel = GetCurSel();
    if (sel < 0 || GetItemData(sel) == KEP_NONE)
        return {};
    const std::string text = GetItemText(sel);
    // The extra item carries customPrefix_, the others prefix_, so the length to strip depends on
    // which is selected.
    const size_t n = (sel == extra_ ? customPrefix_ : prefix_).size();
    return n <= text.size() ? text.substr(n) : std::string();
}

void CKepDropValueCtrl::SetText(const std::string& text) {
    CVrxTraceScope trace(kFileId, 8);
    if (valueMode_)
        return;
    if (GetCurSel() >= 0 && GetText() == text)
        return;
    if (extra_ != KEP_NONE) {
        if (GetItemText(extra_) == customPrefix_ + text) {
            SetCurSel(extra_);
            return;
        }
        DeleteString(extra_);
        extra_ = KEP_NONE;
    }
    if (GetCount() == 0)
        return;
    if (text.empty() && GetItemData(0) == KEP_NONE) {
        SetCurSel(0);
        return;
    }
    const std::string full = prefix_ + text;
    // Case is ignored and the search ends at the first greater text, so the texts must be filled
    // in that order.
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemData(i) == KEP_NONE)
            continue;
        const int order = strcasecmp(GetItemText(i).c_str(), full.c_str());
        if (order == 0) {
            SetCurSel(i);
            return;
        }
        if (order > 0)
            break;
    }
    const std::string custom = customPrefix_ + text;
    // A second pass, because customPrefix_ can sort the new item elsewhere than prefix_ would.
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemData(i) == KEP_NONE)
            continue;
        if (strcasecmp(GetItemText(i).c_str(), custom.c_str()) > 0) {
            extra_ = InsertString(i, custom);
            SetCurSel(extra_);
            return;
        }
    }
    extra_ = AddString(custom);
    SetCurSel(extra_);
}
