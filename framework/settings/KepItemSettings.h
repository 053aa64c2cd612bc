#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The none value that ends a list of allowed values.
inline constexpr int32_t kKepItemNone = INT32_MIN;

// One integer item of an item group: its range, its default, optionally the only values
// allowed (ended by kKepItemNone) and the string id of its choice texts ("|"-separated).
struct KepItemDef {
    uint16_t id;
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
    const int32_t* allowed;
    uint32_t choiceText;
};

// A group whose values are numbered integer items and numbered text items. Which items
// exist, their ranges and defaults come from the derived class's static tables; the
// object holds only the values. Map keys: "Item<id>" = decimal value, "Str<id>" = text as
// two hexadecimal digits per byte.
class CKepItemSettings : public CKepSettings {
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // Null when the class has no definition for the id.
    virtual const KepItemDef* GetItemDef(uint16_t id) const = 0;
    virtual bool IsItem(uint16_t id) const = 0;
    virtual int GetItemCount() const = 0;
    // 0 outside the ordered item list.
    virtual uint16_t GetItemIdAt(int position) const = 0;

    // The stored value, else the definition's default.
    int32_t GetItem(uint16_t id) const;
    // Only listed items; a value outside the range becomes the default.
    void SetItem(uint16_t id, int32_t value);
    std::string GetString(uint16_t id) const;
    // An empty text removes the item.
    void SetString(uint16_t id, std::string_view text);
    bool HasString(uint16_t id) const { return m_strings.count(id) != 0; }
    bool AnyItemDiffers(int count, const uint16_t* ids, const CKepItemSettings& other) const;
    void RemoveAllItems();

    const std::map<uint16_t, int32_t>& Items() const { return m_items; }
    const std::map<uint16_t, std::string>& Strings() const { return m_strings; }

protected:
    std::map<uint16_t, std::string>& MutableStrings() { return m_strings; }

private:
    std::map<uint16_t, int32_t> m_items;
    std::map<uint16_t, std::string> m_strings;
};

// Whether a value is among a definition's allowed values (always true without a list).
bool KepItemValueAllowed(const KepItemDef& def, int32_t value);
// Checks a definition record: minimum <= default <= maximum and every allowed value in range.
bool KepItemDefIsValid(const KepItemDef& def);
