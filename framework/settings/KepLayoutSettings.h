#pragma once
#include "framework/settings/KepSettings.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kKepLayoutPlacement = 0x80000000;
inline constexpr uint32_t kKepLayoutNumber = 0x40000000;
inline constexpr uint32_t kKepPlaceHide = 0x800000;
inline constexpr uint32_t kKepPlaceLeft = 0x80000;
inline constexpr uint32_t kKepPlaceTop = 0x40000;
inline constexpr uint32_t kKepPlaceRight = 0x20000;
inline constexpr uint32_t kKepPlaceBottom = 0x10000;
inline constexpr uint32_t kKepPlaceShow = 0x8000;

// A layout item: a placement (flags within a mask) or a number (minimum in the low 16
// bits of the range, maximum in the high 16 bits). Ids are screen group x 100 + n.
struct KepLayoutItemDef {
    uint16_t id;
    uint16_t screenGroup;
    uint32_t kind;
    uint32_t defaultValue;
    uint32_t maskOrRange;
};

// The choices a placement mask offers, in the order the layout dialog lists them.
struct KepLayoutChoices {
    uint32_t mask = 0;
    std::vector<uint32_t> values;
    std::vector<std::string> texts;
};

// How each workspace screen is arranged (group 102). Map texts: "Item<id>" = "%lX".
class CKepDisplaySettings;
class KepDC;
struct KepRect;

class CKepLayoutSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKepLayoutSettings)
public:
    CKepLayoutSettings();

    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    virtual bool GetChoiceText(std::string& text, uint32_t flag) const;
    virtual bool GetChoices(KepLayoutChoices& choices, uint32_t mask) const;

    static void RegisterItemDefs(int count, const KepLayoutItemDef* records);
    // Names are "|"-separated, piece i for item i.
    static void RegisterItemOrder(int count, const uint16_t* ids, const char* names);
    static int GetItemCount();
    static uint16_t GetItemIdAt(int position);
    // Position in the ordered list, or the none value.
    static int32_t IndexOfItem(uint16_t id);
    static std::string GetItemName(uint16_t id);
    static const KepLayoutItemDef* GetItemDef(uint16_t id);
    static void ResetOrderForTest();

    uint32_t GetItem(uint16_t id) const;

    // Previews on the Layout page: the tutorials screen (group 101, true); false for other
    // groups, which derived levels draw with the bar and transport previews. The page passes
    // its variant, the item being edited (0 for none) and the colour scheme.
    virtual bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t screenGroup, uint32_t variant,
                            uint16_t markedItem, uint16_t scheme, const CKepDisplaySettings& display) const;
    void DrawTutorialsSample(KepDC& dc, const KepRect& rect, const CKepDisplaySettings& display) const;
    static void DrawBarSample(KepDC& dc, const KepRect& rect, bool wideButtons);
    static void DrawTransportSample(KepDC& dc, const KepRect& rect);
    // Stored unchecked.
    void SetItem(uint16_t id, uint32_t value);
    void ResetGroup(uint16_t screenGroup);
    const std::vector<uint32_t>& Values() const { return m_values; }

private:
    std::vector<uint32_t> m_values;
};

bool KepLayoutValueAccepted(const KepLayoutItemDef& def, uint32_t value);
// The registry key of a layout item ("Item" + id) and its reading (0 for a key of another form).
std::string KepLayoutKey(uint16_t id);
uint16_t KepParseLayoutKey(std::string_view key);
