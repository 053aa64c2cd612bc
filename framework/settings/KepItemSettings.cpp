/*
 * Implements a group of numbered integer items and numbered strings. Derived classes supply the
 * item list and definitions through virtual functions, and this code uses them to set defaults,
 * check values and convert to and from a text map. Items and strings live in separate maps, so the
 * same number can be used in both.
 */
#include "framework/settings/KepItemSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"

namespace {
constexpr uint16_t kFileId = 1091;

constexpr char kItemKey[] = "Item";
constexpr char kStringKey[] = "Str";
}

bool KepItemValueAllowed(const KepItemDef& def, int32_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    // No list means that each value is allowed; otherwise the list runs up to the kKepItemNone
    // mark, which it must contain. The range is not tested here.
    if (def.allowed == nullptr)
        return true;
    for (const int32_t* allowed = def.allowed; *allowed != kKepItemNone; ++allowed) {
        if (*allowed == value)
            return true;
    }
    return false;
}

bool KepItemDefIsValid(const KepItemDef& def)
{
    CVrxTraceScope trace(kFileId, 12);
    // The default has to lie in the range because SetItem falls back on it without a further
    // check.
    if (def.maximum < def.minimum || def.defaultValue < def.minimum || def.defaultValue > def.maximum)
        return false;
    if (def.allowed != nullptr) {
        for (const int32_t* allowed = def.allowed; *allowed != kKepItemNone; ++allowed) {
            if (*allowed < def.minimum || *allowed > def.maximum)
                return false;
        }
    }
    return true;
}

void CKepItemSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    m_items.clear();
    m_strings.clear();
    const int count = GetItemCount();
    for (int position = 0; position < count; ++position) {
        // A listed item without a definition gets no entry, and GetItem will then report a fault
        // for it.
        if (const KepItemDef* def = GetItemDef(GetItemIdAt(position)))
            m_items[def->id] = def->defaultValue;
    }
}

void CKepItemSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    map.clear();
    const int count = GetItemCount();
    for (int position = 0; position < count; ++position) {
        const uint16_t id = GetItemIdAt(position);
        // GetItem supplies the default for an item with no stored value, so each listed item is
        // written.
        map[kItemKey + std::to_string(id)] = VrxIntToText(GetItem(id));
    }
    for (const auto& [id, text] : m_strings)
        map[kStringKey + std::to_string(id)] = KepTextToHex(text);
}

bool CKepItemSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    // A virtual call, so a derived class decides what survives a read.
    ResetDefaults();
    const int count = GetItemCount();
    for (int position = 0; position < count; ++position) {
        const uint16_t id = GetItemIdAt(position);
        const auto found = map.find(kItemKey + std::to_string(id));
        if (found == map.end())
            continue;
        const KepItemDef* def = GetItemDef(id);
        if (def == nullptr) {
            AssertFail(1611);
            continue;
        }
        int value = 0;
        // A text that is refused ends the read at once: earlier items keep what was read, later
        // ones stay at their defaults, and the strings are not reached.
        if (!VrxTextToInt(value, found->second, def->minimum, def->maximum))
            return false;
        // A number in range but not in the allowed list is no failure. With range 0 to 2 and
        // allowed values 0 and 2, a stored 1 becomes the default.
        m_items[id] = KepItemValueAllowed(*def, value) ? value : def->defaultValue;
    }
    // "Str" keys sort together in the ordered map.
    for (auto it = map.lower_bound(kStringKey); it != map.end() && it->first.compare(0, 3, kStringKey) == 0; ++it) {
        int id = 0;
        // Takes the number after the prefix, 101 from "Str101"; a key whose rest is not a number
        // is skipped.
        if (!VrxTextToInt(id, std::string_view(it->first).substr(3)))
            continue;
        // A text that does not decode is kept as an empty one, as stored.
        m_strings[static_cast<uint16_t>(id)] = KepHexToText(it->second);
    }
    return true;
}

void CKepItemSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto* items = dynamic_cast<const CKepItemSettings*>(&other);
    if (items == nullptr) {
        AssertFail(1612);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    // The base part has run by now, and copying the maps onto themselves would change nothing.
    if (items == this)
        return;
    m_items = items->m_items;
    m_strings = items->m_strings;
}

int32_t CKepItemSettings::GetItem(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 5);
    const auto found = m_items.find(id);
    if (found != m_items.end())
        return found->second;
    // A defined item can be read before it has been stored or even listed; only an id without a
    // definition is a fault.
    if (const KepItemDef* def = GetItemDef(id))
        return def->defaultValue;
    AssertFail(1613);
    return 0;
}

void CKepItemSettings::SetItem(uint16_t id, int32_t value)
{
    CVrxTraceScope trace(kFileId, 6);
    // Unlisted items are ignored without a fault, so callers may set items that this group lacks.
    if (!IsItem(id))
        return;
    const KepItemDef* def = GetItemDef(id);
    if (def == nullptr) {
        AssertFail(1614);
        return;
    }
    if (value < def->minimum || value > def->maximum)
        value = def->defaultValue;
    m_items[id] = value;
}

std::string CKepItemSettings::GetString(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 7);
    const auto found = m_strings.find(id);
    return found != m_strings.end() ? found->second : std::string();
}

void CKepItemSettings::SetString(uint16_t id, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    if (text.empty())
        m_strings.erase(id);
    else
        m_strings[id] = std::string(text);
}

bool CKepItemSettings::AnyItemDiffers(int count, const uint16_t* ids, const CKepItemSettings& other) const
{
    CVrxTraceScope trace(kFileId, 9);
    for (int index = 0; index < count; ++index) {
        // Compares effective values, so an unset item equals one that was explicitly set to its
        // default.
        if (GetItem(ids[index]) != other.GetItem(ids[index]))
            return true;
    }
    return false;
}

// Afterwards GetItem falls back on the definitions' defaults. Strings go too, including those that
// the general group's reset would keep.
void CKepItemSettings::RemoveAllItems()
{
    CVrxTraceScope trace(kFileId, 10);
    m_items.clear();
    m_strings.clear();
}
