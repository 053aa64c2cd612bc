#pragma once
#include "framework/controls/KepComboBox.h"

#include <cstdint>
#include <string>
#include <vector>

// A combo box of value texts behind a common prefix, an optional empty first item, and
// one custom item for a value the list does not hold.
class CKepValueComboBox : public CKepComboBox {
public:
    explicit CKepValueComboBox(QWidget* parent = nullptr) : CKepComboBox(parent) {}
    // Texts in Windows-1252; a null empty text adds no empty item, a null custom prefix
    // means the item prefix.
    void FillValues(const std::vector<std::string>& values, const char* emptyText, const char* prefix,
                    const char* customPrefix);
    std::string GetValueText() const;
    void SetValueText(const std::string& value);
    int CustomIndex() const { return custom_; }

private:
    std::string Text(int index) const;
    bool IsEmptyItem(int index) const;

    std::string prefix_;
    std::string customPrefix_;
    int custom_ = INT32_MIN;
};
