/*
 * Keeps the look of printed report elements in two layers. Process-wide tables, filled by the
 * static Register functions, hold the element definitions and the ordered element list. Each
 * settings object holds its own elements, which Init builds from those tables for one report kind.
 * Both tables must therefore be filled before Init, because an element enters the object only if
 * the list has it for that kind and a definition exists. Reset, map reading and copying then work
 * on the object's elements.
 */
#include "framework/settings/KepFormatSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepSettingsKeys.h"
#include "platform/core/MulDiv.h"

#include <iterator>
#include <unordered_map>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1100;

// One place in the registered list, with the name and sample already split out of the "|" texts.
struct OrderEntry {
    uint16_t id;
    uint32_t mask;
    std::string name;
    std::string sample;
};

// The two tables are filled independently: a definition may have no place in the list, and a
// listed id may lack a definition. Init needs both.
struct Tables {
    std::unordered_map<uint16_t, KepPrintElementDef> defs;
    std::vector<OrderEntry> order;
};

Tables& GetTables()
{
    CVrxTraceScope trace(kFileId, 63);
    // Built on the first call, so code that registers during static initialisation of another
    // source file still finds constructed tables.
    static Tables tables;
    return tables;
}

constexpr uint32_t kFaceSizeText = kKepPrintFace | kKepPrintSize | kKepPrintTextColor;
// Elements 105 and 107 carry a text colour but no face or size. DrawSample uses them as the line
// colours around the texts of 106 and 108.
constexpr KepPrintElementDef kFrameworkElements[] = {
    { 101, kFaceSizeText | kKepPrintBold | kKepPrintItalic, kKepPrintItalic, 0x000000, 0, 0, 0 },
    { 102, kFaceSizeText | kKepPrintItalic, 0, 0x800000, 0, 0, 0 },
    { 103, kFaceSizeText | kKepPrintBold | kKepPrintItalic, 0, 0x000000, 0, 0, 0 },
    { 104, kFaceSizeText | kKepPrintBold | kKepPrintItalic, kKepPrintItalic, 0x800080, 0, 0, 0 },
    { 105, kKepPrintTextColor, 0, 0x800080, 0, 0, 0 },
    { 106, kFaceSizeText | kKepPrintBold | kKepPrintItalic | kKepPrintAlign, kKepPrintBold, 0x000000, 0, 0, 0 },
    { 107, kKepPrintTextColor, 0, 0x800080, 0, 0, 0 },
    { 108, kFaceSizeText | kKepPrintItalic, 0, 0x000000, 0, 0, 0 },
};

// Linear search in which the first entry wins if an id is listed twice. The pointer leads into the
// order vector, so it must not be kept across a registration or ResetOrderForTest.
const OrderEntry* FindEntry(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 64);
    for (const OrderEntry& entry : GetTables().order) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}
} // namespace

CKepFormatSettings::CKepFormatSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The static initialiser runs the registration once per process, at the first construction.
    // Later objects therefore don't overwrite definitions that were registered afterwards under
    // the same ids.
    static const bool registered = (RegisterElementDefs(int(std::size(kFrameworkElements)), kFrameworkElements), true);
    (void)registered;
}

void CKepFormatSettings::RegisterElementDefs(int count, const KepPrintElementDef* records)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int index = 0; index < count; ++index)
        GetTables().defs[records[index].id] = records[index];
}

void CKepFormatSettings::RegisterElementOrder(
    int count, const uint16_t* ids, const uint32_t* masks, const char* names, const char* samples)
{
    CVrxTraceScope trace(kFileId, 3);
    Tables& tables = GetTables();
    // The list is accepted once, since a second call would append to the first and repeat
    // elements. A call with a count of 0 leaves the list empty, so a further call is still taken.
    if (!tables.order.empty()) {
        AssertFail(1671);
        return;
    }
    std::vector<std::string> nameList;
    std::vector<std::string> sampleList;
    VrxSplitText(nameList, names != nullptr ? names : "", "|");
    VrxSplitText(sampleList, samples != nullptr ? samples : "", "|");
    for (int index = 0; index < count; ++index) {
        const size_t at = size_t(index);
        // Names and samples are matched to ids by position. With three ids and only two names,
        // position 2 is past the end of the name list and the third element gets an empty name.
        tables.order.push_back({ ids[index], masks[index], at < nameList.size() ? nameList[at] : std::string(),
            at < sampleList.size() ? sampleList[at] : std::string() });
    }
}

void CKepFormatSettings::ResetOrderForTest()
{
    CVrxTraceScope trace(kFileId, 65);
    // Definitions stay, because the constructor's one-time registration would not put the
    // framework's records back.
    GetTables().order.clear();
}

int CKepFormatSettings::GetElementCount()
{
    CVrxTraceScope trace(kFileId, 66);
    return int(GetTables().order.size());
}

uint16_t CKepFormatSettings::GetElementIdAt(int position)
{
    CVrxTraceScope trace(kFileId, 67);
    const auto& order = GetTables().order;
    // 0 stands for a position outside the list.
    return position >= 0 && position < int(order.size()) ? order[size_t(position)].id : 0;
}

std::string CKepFormatSettings::GetElementName(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 68);
    const OrderEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->name : std::string();
}

std::string CKepFormatSettings::GetElementSample(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 69);
    const OrderEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->sample : std::string();
}

bool CKepFormatSettings::IsElementInKind(uint16_t id, uint16_t reportKind)
{
    CVrxTraceScope trace(kFileId, 70);
    const OrderEntry* entry = FindEntry(id);
    // The range test must come before the shift, as shifting a 32-bit value by a negative count or
    // by 32 and more is undefined. With mask 5, kind 3 tests 1 << 2 = 4 and matches, while kind 2
    // tests 2 and does not.
    return entry != nullptr && reportKind >= 1 && reportKind <= 32 && (entry->mask & (1u << (reportKind - 1))) != 0;
}

// An unknown id is an internal fault here, not a quiet miss as in GetElementName. The returned
// pointer survives later registrations, since an unordered_map doesn't move its values when it
// grows.
const KepPrintElementDef* CKepFormatSettings::GetElementDef(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto& defs = GetTables().defs;
    const auto found = defs.find(id);
    if (found == defs.end()) {
        AssertFail(1672);
        return nullptr;
    }
    return &found->second;
}

void CKepFormatSettings::Init(uint16_t variant, uint16_t qualifier)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepSettings::Init(variant, qualifier);
    // Cleared first so that a second Init for another kind leaves none of the earlier kind's
    // elements behind.
    m_elements.clear();
    for (const OrderEntry& entry : GetTables().order) {
        // The variant serves as the report kind, so a variant outside 1 to 32 gives a group with
        // no elements.
        if (!IsElementInKind(entry.id, variant))
            continue;
        const KepPrintElementDef* def = GetElementDef(entry.id);
        if (def == nullptr)
            continue;
        CKepPrintElement element(entry.id);
        element.SetFromDef(*def);
        m_elements.emplace(entry.id, std::move(element));
    }
}

void CKepFormatSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 6);
    m_colorPrinting = true;
    // Restores the elements that are present but adds none. Which ids exist is settled by Init, so
    // a reset before Init has no elements to work on.
    for (auto& [id, element] : m_elements) {
        if (const KepPrintElementDef* def = GetElementDef(id))
            element.SetFromDef(*def);
    }
}

void CKepFormatSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 7);
    map.clear();
    map["Color"] = VrxWordToText(m_colorPrinting ? 1 : 0);
    for (const auto& [id, element] : m_elements)
        map[KepItemKey(id)] = element.ToText();
}

bool CKepFormatSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 8);
    // Starting from the defaults means that an element missing from the map ends up with its
    // default look, not its previous one.
    ResetDefaults();
    bool result = true;
    const auto color = map.find("Color");
    if (color != map.end())
        result = VrxTextToBool(m_colorPrinting, color->second);
    for (const auto& [key, value] : map) {
        // Reading stops at the first bad text. What was read before it stays, and the remaining
        // elements keep their defaults.
        if (!result)
            break;
        uint16_t id = 0;
        if (!KepParseItemKey(key, id))
            continue;
        const auto found = m_elements.find(id);
        // Well-formed keys of elements that this report kind lacks are skipped without failing the
        // read.
        if (found == m_elements.end())
            continue;
        const KepPrintElementDef* def = GetElementDef(id);
        if (def != nullptr && !found->second.ReadText(value, *def))
            result = false;
    }
    return result;
}

void CKepFormatSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 9);
    const auto* format = dynamic_cast<const CKepFormatSettings*>(&other);
    if (format == nullptr) {
        AssertFail(1673);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    // Copying onto itself has nothing left to do once the base part has run.
    if (format == this)
        return;
    m_colorPrinting = format->m_colorPrinting;
    // Replaces the whole set of elements, whatever copyVariant says, so the ids present afterwards
    // are the source's. Pointers obtained earlier from GetElement must not be used after this.
    m_elements = format->m_elements;
}

const CKepPrintElement* CKepFormatSettings::GetElement(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 71);
    const auto found = m_elements.find(id);
    return found == m_elements.end() ? nullptr : &found->second;
}

CKepPrintElement* CKepFormatSettings::GetElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 72);
    const auto found = m_elements.find(id);
    return found == m_elements.end() ? nullptr : &found->second;
}

uint32_t CKepFormatSettings::GetColor(uint16_t id, bool text) const
{
    CVrxTraceScope trace(kFileId, 10);
    // Decided before any lookup, so with colour printing off even an unknown id gives black or
    // white without a fault.
    if (!m_colorPrinting)
        return text ? 0x000000 : 0xFFFFFF;
    const CKepPrintElement* element = GetElement(id);
    const KepPrintElementDef* def = GetElementDef(id);
    // The definition must list the requested colour among its fields. Asking for the background of
    // an element that has only a text colour is a fault and gives white.
    if (element == nullptr || def == nullptr || (def->fields & (text ? kKepPrintTextColor : kKepPrintBackColor)) == 0) {
        AssertFail(1674);
        return text ? 0x000000 : 0xFFFFFF;
    }
    return text ? element->GetTextColor() : element->GetBackColor();
}

int CKepFormatSettings::ScaleHeight(uint16_t id, int height, int percent) const
{
    CVrxTraceScope trace(kFileId, 11);
    const CKepPrintElement* element = GetElement(id);
    if (element == nullptr) {
        AssertFail(1675);
        // An element missing from the group is a fault, and the height comes back unscaled.
        return height;
    }
    return element->ScaleSize(height, percent);
}
