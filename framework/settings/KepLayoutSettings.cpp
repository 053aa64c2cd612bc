/*
 * Holds the layout items' values and checks, saves and restores them against tables shared by the
 * whole process. Definitions and one ordered id list are registered through static methods; each
 * object then keeps only a vector of values whose position i belongs to the id at position i of
 * that list. The order therefore has to be registered before ResetDefaults, which gives the vector
 * its length; until then the item accessors fail their bounds check. Text from a map passes
 * through key parsing, a position lookup and the definition's check before it replaces a default.
 */
#include "framework/settings/KepLayoutSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepSettingsKeys.h"

#include <iterator>
#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 1098;

struct Tables {
    std::unordered_map<uint16_t, KepLayoutItemDef> defs;
    std::vector<uint16_t> order;
    // Parallel to order: both grow and are cleared together, so one position serves for either.
    std::vector<std::string> names;
};

// The tables are built on the first call, so registration works whatever the order in which static
// objects elsewhere are initialised.
Tables& GetTables()
{
    CVrxTraceScope trace(kFileId, 63);
    static Tables tables;
    return tables;
}

// A number's range packs both limits: 60 | (80 << 16) admits 60 to 80, with 70 as the default
// here.
constexpr KepLayoutItemDef kFrameworkItems[] = {
    { 10100, 101, kKepLayoutPlacement, kKepPlaceLeft, kKepPlaceLeft | kKepPlaceRight },
    { 10101, 101, kKepLayoutNumber, 70, 60 | (80u << 16) },
    { 10102, 101, kKepLayoutPlacement, kKepPlaceBottom, kKepPlaceHide | kKepPlaceTop | kKepPlaceBottom },
};

struct ChoiceText {
    uint32_t flag;
    const char* text;
};
// The pieces of "Hide|Left|Top|Right|Bottom|Show".
constexpr ChoiceText kChoiceTexts[] = {
    { kKepPlaceHide, "Hide" },
    { kKepPlaceLeft, "Left" },
    { kKepPlaceTop, "Top" },
    { kKepPlaceRight, "Right" },
    { kKepPlaceBottom, "Bottom" },
    { kKepPlaceShow, "Show" },
};
} // namespace

// A placement passes when it has no bit outside the mask, so zero and combinations of permitted
// flags pass too. With Left and Right allowed (0xA0000), 0x80000 is accepted, while 0x40000 leaves
// a bit over and is refused.
bool KepLayoutValueAccepted(const KepLayoutItemDef& def, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 64);
    if ((def.kind & kKepLayoutPlacement) != 0)
        return (value & ~def.maskOrRange) == 0;
    if ((def.kind & kKepLayoutNumber) != 0)
        return value >= (def.maskOrRange & 0xFFFF) && value <= (def.maskOrRange >> 16);
    // A definition with neither kind bit puts no limit on its value.
    return true;
}

std::string KepLayoutKey(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 77);
    return KepItemKey(id);
}

// Zero stands for failure, so an item with id 0 could not be told from a malformed key;
// ReadFromMap rejects both.
uint16_t KepParseLayoutKey(std::string_view key)
{
    CVrxTraceScope trace(kFileId, 78);
    uint16_t id = 0;
    return KepParseItemKey(key, id) ? id : 0;
}

CKepLayoutSettings::CKepLayoutSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The static initialiser runs once, with the first object constructed, and the comma
    // expression only supplies its value. Until then GetItemDef finds these three items only if
    // something else has registered them.
    static const bool registered = (RegisterItemDefs(int(std::size(kFrameworkItems)), kFrameworkItems), true);
    (void)registered;
}

void CKepLayoutSettings::RegisterItemDefs(int count, const KepLayoutItemDef* records)
{
    CVrxTraceScope trace(kFileId, 2);
    // A later record with the same id replaces the earlier one.
    for (int index = 0; index < count; ++index)
        GetTables().defs[records[index].id] = records[index];
}

void CKepLayoutSettings::RegisterItemOrder(int count, const uint16_t* ids, const char* names)
{
    CVrxTraceScope trace(kFileId, 3);
    Tables& tables = GetTables();
    // The order can be set only once, because existing objects hold values by position and a
    // changed list would attach them to other ids.
    if (!tables.order.empty()) {
        AssertFail(1661);
        return;
    }
    std::vector<std::string> pieces;
    VrxSplitText(pieces, names != nullptr ? names : "", "|");
    for (int index = 0; index < count; ++index) {
        tables.order.push_back(ids[index]);
        // Ids without a piece get an empty name, which keeps names as long as order; three ids
        // with "A|B" leave the third unnamed.
        tables.names.push_back(size_t(index) < pieces.size() ? pieces[size_t(index)] : std::string());
    }
}

// Definitions stay registered, and objects that already exist keep their old values until they are
// reset.
void CKepLayoutSettings::ResetOrderForTest()
{
    CVrxTraceScope trace(kFileId, 65);
    GetTables().order.clear();
    GetTables().names.clear();
}

int CKepLayoutSettings::GetItemCount()
{
    CVrxTraceScope trace(kFileId, 66);
    return int(GetTables().order.size());
}

uint16_t CKepLayoutSettings::GetItemIdAt(int position)
{
    CVrxTraceScope trace(kFileId, 67);
    const auto& order = GetTables().order;
    return position >= 0 && position < int(order.size()) ? order[size_t(position)] : 0;
}

// A linear search that doesn't assert, so it can be used to test whether an id is listed. If an id
// was listed twice, the first position wins.
int32_t CKepLayoutSettings::IndexOfItem(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 68);
    const auto& order = GetTables().order;
    for (size_t index = 0; index < order.size(); ++index) {
        if (order[index] == id)
            return int32_t(index);
    }
    return INT32_MIN;
}

std::string CKepLayoutSettings::GetItemName(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 69);
    const int32_t index = IndexOfItem(id);
    return index == INT32_MIN ? std::string() : GetTables().names[size_t(index)];
}

// Unlike IndexOfItem this asserts on an unknown id, so look up the position first when the id
// comes from outside. The pointer refers to the shared table and survives later registrations,
// since unordered_map doesn't move its elements when it grows.
const KepLayoutItemDef* CKepLayoutSettings::GetItemDef(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto& defs = GetTables().defs;
    const auto found = defs.find(id);
    if (found == defs.end()) {
        AssertFail(1662);
        return nullptr;
    }
    return &found->second;
}

void CKepLayoutSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 5);
    // Cleared before the order is tested, so without an order the object ends up empty instead of
    // keeping old values.
    m_values.clear();
    const auto& order = GetTables().order;
    if (order.empty()) {
        AssertFail(1663);
        return;
    }
    for (uint16_t id : order) {
        const KepLayoutItemDef* def = GetItemDef(id);
        // An id without a definition still takes a slot, with 0, or all later values would shift
        // by one position.
        m_values.push_back(def != nullptr ? def->defaultValue : 0);
    }
}

void CKepLayoutSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 6);
    map.clear();
    for (size_t index = 0; index < m_values.size(); ++index)
        map[KepLayoutKey(GetItemIdAt(int(index)))] = VrxDwordToText(m_values[index]);
}

// Starts from the defaults, so an item that is missing or refused keeps its default. One bad entry
// makes the result false but doesn't stop the others: a value of 90 for item 10101 leaves it at 70
// while the remaining keys are still applied. Missing items alone don't make the result false.
bool CKepLayoutSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 7);
    ResetDefaults();
    bool result = true;
    for (const auto& [key, text] : map) {
        const uint16_t id = KepParseLayoutKey(key);
        const int32_t index = id != 0 ? IndexOfItem(id) : INT32_MIN;
        uint32_t value = 0;
        if (index == INT32_MIN || size_t(index) >= m_values.size() || !VrxTextToDword(value, text)) {
            result = false;
            continue;
        }
        // Reached only for ids in the order, so foreign keys in the map don't trigger the
        // assertion in GetItemDef.
        const KepLayoutItemDef* def = GetItemDef(id);
        if (def == nullptr || !KepLayoutValueAccepted(*def, value)) {
            result = false;
            continue;
        }
        m_values[size_t(index)] = value;
    }
    return result;
}

void CKepLayoutSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 8);
    const auto* layout = dynamic_cast<const CKepLayoutSettings*>(&other);
    // Both tests come before the base class copies anything, so a source of another class or with
    // another number of values leaves this object unchanged.
    if (layout == nullptr || layout->m_values.size() != m_values.size()) {
        AssertFail(1664);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    m_values = layout->m_values;
}

// Matches one exact flag; a combination such as Left with Right finds nothing and empties the
// text.
bool CKepLayoutSettings::GetChoiceText(std::string& text, uint32_t flag) const
{
    CVrxTraceScope trace(kFileId, 70);
    for (const ChoiceText& choice : kChoiceTexts) {
        if (choice.flag == flag) {
            text = choice.text;
            return true;
        }
    }
    text.clear();
    return false;
}

bool CKepLayoutSettings::GetChoices(KepLayoutChoices& choices, uint32_t mask) const
{
    CVrxTraceScope trace(kFileId, 9);
    // Looked up by the exact mask, not bit by bit: Hide, Top and Bottom together give three
    // choices, while Top with Right is not listed, so the method returns false and leaves the
    // caller's choices untouched. A new combination in a definition needs an entry here.
    static const std::unordered_map<uint32_t, std::vector<uint32_t>> kMasks = {
        { kKepPlaceTop | kKepPlaceBottom, { kKepPlaceTop, kKepPlaceBottom } },
        { kKepPlaceLeft | kKepPlaceRight, { kKepPlaceLeft, kKepPlaceRight } },
        { kKepPlaceHide | kKepPlaceShow, { kKepPlaceHide, kKepPlaceShow } },
        { kKepPlaceHide | kKepPlaceTop | kKepPlaceBottom, { kKepPlaceHide, kKepPlaceTop, kKepPlaceBottom } },
    };
    const auto found = kMasks.find(mask);
    if (found == kMasks.end())
        return false;
    choices = {};
    choices.mask = mask;
    for (uint32_t flag : found->second) {
        std::string text;
        // The call is virtual; a flag for which an override returns false is left out of both
        // lists, so values and texts stay in step.
        if (GetChoiceText(text, flag)) {
            choices.values.push_back(flag);
            choices.texts.push_back(text);
        }
    }
    return true;
}

uint32_t CKepLayoutSettings::GetItem(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 61);
    const int32_t index = IndexOfItem(id);
    // The size test matters for an object that has not been reset since the order was registered:
    // the id is found, but its slot doesn't exist.
    if (index == INT32_MIN || size_t(index) >= m_values.size()) {
        AssertFail(1665);
        return 0;
    }
    return m_values[size_t(index)];
}

void CKepLayoutSettings::SetItem(uint16_t id, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 62);
    const int32_t index = IndexOfItem(id);
    if (index == INT32_MIN || size_t(index) >= m_values.size()) {
        AssertFail(1665);
        return;
    }
    m_values[size_t(index)] = value;
}

void CKepLayoutSettings::ResetGroup(uint16_t screenGroup)
{
    CVrxTraceScope trace(kFileId, 10);
    const auto& order = GetTables().order;
    if (order.empty()) {
        AssertFail(1663);
        return;
    }
    // Bounded by both lengths, because the object may hold fewer values than the order has ids.
    for (size_t index = 0; index < order.size() && index < m_values.size(); ++index) {
        const KepLayoutItemDef* def = GetItemDef(order[index]);
        if (def != nullptr && def->screenGroup == screenGroup)
            m_values[index] = def->defaultValue;
    }
}
