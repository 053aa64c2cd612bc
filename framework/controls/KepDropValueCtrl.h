#pragma once
#include "framework/controls/KepDropComboCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

// A drop combo filled with numbers through a format, or with texts behind a prefix,
// that shows a value or text not in its list by inserting one extra item for it in order.
class CKepDropValueCtrl : public CKepDropComboCtrl {
public:
    explicit CKepDropValueCtrl(QWidget* parent = nullptr) : CKepDropComboCtrl(parent) {}

    void FillValues(const std::vector<int32_t>& values, const char* format);
    void FillRange(int32_t first, int32_t last, const char* format);
    void FillStrings(const std::vector<std::string>& texts, const char* firstText, const char* prefix,
                     const char* customPrefix);
    int32_t GetValue(int32_t fallback) const;
    void SetValue(int32_t value);
    void SetText(const std::string& text);
    std::string GetText() const;
    int GetExtraItem() const { return extra_; }

private:
    std::string Format(int32_t value) const;

    bool valueMode_ = false;
    std::string format_;
    std::string prefix_;
    std::string customPrefix_;
    int extra_ = KEP_NONE;
};
