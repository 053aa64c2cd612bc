/*
 * Builds and looks up the look of each display element. Two tables are shared by the whole
 * process: definitions by id, and one ordered list with names and samples. Each settings object
 * holds its own elements, made by Init from those tables, so definitions and order must be
 * registered before Init runs. From then on ReadFromMap and WriteToMap carry the elements from and
 * to text, and the getters look them up by id.
 */
#include "framework/settings/KepDisplaySettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepSettingsKeys.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 1168;

struct OrderEntry {
    uint16_t id;
    std::string name;
    std::string sample;
};

struct Tables {
    std::unordered_map<uint16_t, KepDisplayElementDef> defs;
    std::vector<OrderEntry> order;
};

// A local static is built on the first call, so registration works however early it comes.
Tables& GetTables()
{
    CVrxTraceScope trace(kFileId, 62);
    static Tables tables;
    return tables;
}

// Colours are COLORREF values with blue in the high byte: 0x800000 is red 0, green 0, blue 128. An
// element without the face field, such as 101, names its sample font in fontSource instead.
constexpr KepDisplayElementDef kFrameworkElements[] = {
    { 101, kKepElementText | kKepElementColor, 0, 0x800000, 0, 0, 0xFFFF, 0 },
    { 102, kKepElementBackground | kKepElementColor, 0, 0xFFEAEA, 0, 103, 0, 0 },
    { 103, kKepElementText | kKepElementFace | kKepElementColor, 0, 0x800000, 0, 102, 0, 0 },
    { 104, kKepElementBackground | kKepElementColor | kKepElementImage, 0, 0xEEFFFF, 2, 105, 0, 0 },
    { 105, kKepElementText | kKepElementFace | kKepElementColor, kKepElementLargeFace, 0x000000, 0, 104, 0, 0 },
    { 106, kKepElementText | kKepElementFace | kKepElementBold | kKepElementColor, kKepElementBold | kKepElementLargeFace,
        0x800000, 0, 104, 0, 0 },
    { 107, kKepElementText | kKepElementFace | kKepElementItalic | kKepElementColor,
        kKepElementItalic | kKepElementLargeFace, 0x800080, 0, 104, 0, 0 },
    { 108, kKepElementBackground | kKepElementColor, 0, 0xF4E0F4, 0, 0, 0, 0 },
};

const OrderEntry* FindEntry(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 63);
    for (const OrderEntry& entry : GetTables().order) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace

CKepDisplaySettings::CKepDisplaySettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The static makes this run for the first object only; repeating it would overwrite
    // definitions registered later under the same ids.
    static const bool registered = (RegisterElementDefs(int(std::size(kFrameworkElements)), kFrameworkElements), true);
    (void)registered;
}

void CKepDisplaySettings::RegisterElementDefs(int count, const KepDisplayElementDef* records)
{
    CVrxTraceScope trace(kFileId, 2);
    // Records are copied, and a later record with a known id replaces the earlier one. Elements
    // that already exist keep their values until they are reset or read again.
    for (int index = 0; index < count; ++index)
        GetTables().defs[records[index].id] = records[index];
}

void CKepDisplaySettings::RegisterElementOrder(int count, const uint16_t* ids, const char* names, const char* samples)
{
    CVrxTraceScope trace(kFileId, 3);
    Tables& tables = GetTables();
    // The order is fixed by the first list that is not empty; a second one is a fault and changes
    // nothing.
    if (!tables.order.empty()) {
        AssertFail(1651);
        return;
    }
    std::vector<std::string> nameList;
    std::vector<std::string> sampleList;
    VrxSplitText(nameList, names != nullptr ? names : "", "|");
    VrxSplitText(sampleList, samples != nullptr ? samples : "", "|");
    // The ids decide the length: with three ids and the names "A|B", the third element gets an
    // empty name, and surplus pieces are ignored.
    for (int index = 0; index < count; ++index) {
        const size_t at = size_t(index);
        tables.order.push_back({ ids[index], at < nameList.size() ? nameList[at] : std::string(),
            at < sampleList.size() ? sampleList[at] : std::string() });
    }
}

void CKepDisplaySettings::ResetOrderForTest()
{
    CVrxTraceScope trace(kFileId, 64);
    GetTables().order.clear();
}

int CKepDisplaySettings::GetElementCount()
{
    CVrxTraceScope trace(kFileId, 65);
    return int(GetTables().order.size());
}

uint16_t CKepDisplaySettings::GetElementIdAt(int position)
{
    CVrxTraceScope trace(kFileId, 66);
    const auto& order = GetTables().order;
    // A position out of range gives 0, the id for which GetElement returns null without a fault.
    return position >= 0 && position < int(order.size()) ? order[size_t(position)].id : 0;
}

std::string CKepDisplaySettings::GetElementName(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 67);
    const OrderEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->name : std::string();
}

std::string CKepDisplaySettings::GetElementSample(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 68);
    const OrderEntry* entry = FindEntry(id);
    return entry != nullptr ? entry->sample : std::string();
}

const KepDisplayElementDef* CKepDisplaySettings::GetElementDef(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto& defs = GetTables().defs;
    const auto found = defs.find(id);
    if (found == defs.end()) {
        AssertFail(1652);
        return nullptr;
    }
    // Points into the shared table. Registering more ids does not move the entry, but registering
    // this id again changes it in place.
    return &found->second;
}

bool CKepDisplaySettings::IsElementDefined(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 69);
    return GetTables().defs.count(id) != 0;
}

void CKepDisplaySettings::Init(uint16_t variant, uint16_t qualifier)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepSettings::Init(variant, qualifier);
    // Old elements are dropped, so edited values are lost. An id that is defined but not in the
    // order gets no element here.
    m_elements.clear();
    for (const OrderEntry& entry : GetTables().order) {
        const KepDisplayElementDef* def = GetElementDef(entry.id);
        if (def == nullptr)
            continue;
        if (def->id != entry.id) {
            AssertFail(1653);
            continue;
        }
        CKepDisplayElement element(entry.id);
        element.SetFromDef(*def);
        m_elements.emplace(entry.id, std::move(element));
    }
}

void CKepDisplaySettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 6);
    // Walks the existing elements, not the order list, so after DeleteElements there is nothing to
    // reset.
    for (auto& [id, element] : m_elements) {
        if (const KepDisplayElementDef* def = GetElementDef(id))
            element.SetFromDef(*def);
    }
}

void CKepDisplaySettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 7);
    map.clear();
    for (const auto& [id, element] : m_elements)
        map["Item" + std::to_string(id)] = element.ToText();
}

bool CKepDisplaySettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 8);
    // Defaults come first, so an element with no text in the map ends with its default look rather
    // than its previous one.
    ResetDefaults();
    bool result = true;
    for (const auto& [key, value] : map) {
        // The first refused text ends the reading. If it is the third one, the two before it keep
        // what they read, the third is back at its definition and the rest stay at their defaults;
        // the caller gets false.
        if (!result)
            break;
        uint16_t id = 0;
        if (!KepParseItemKey(key, id))
            continue;
        // Searched directly because GetElement would raise a fault; a stored text for an element
        // this object lacks is simply skipped.
        const auto found = m_elements.find(id);
        if (found == m_elements.end())
            continue;
        const KepDisplayElementDef* def = GetElementDef(id);
        if (def != nullptr && !found->second.ReadText(value, *def))
            result = false;
    }
    return result;
}

void CKepDisplaySettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 9);
    // The class is checked before the base part is copied, so an object of another class leaves
    // this one untouched.
    const auto* display = dynamic_cast<const CKepDisplaySettings*>(&other);
    if (display == nullptr) {
        AssertFail(1656);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    // Replacing the map ends the life of pointers obtained from GetElement, as Init and
    // DeleteElements do; fetch them again afterwards.
    if (display != this)
        m_elements = display->m_elements;
}

CKepDisplayElement* CKepDisplaySettings::GetElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 70);
    // Shares the const lookup; the cast only takes off the const added in this same line.
    return const_cast<CKepDisplayElement*>(static_cast<const CKepDisplaySettings*>(this)->GetElement(id));
}

const CKepDisplayElement* CKepDisplaySettings::GetElement(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (id == 0)
        return nullptr;
    const auto found = m_elements.find(id);
    // The id inside the element is compared too, since SetFromDef and ReadText rewrite it from the
    // definition they are given.
    if (found == m_elements.end() || found->second.GetId() != id) {
        AssertFail(1654);
        return nullptr;
    }
    return &found->second;
}

uint32_t CKepDisplaySettings::GetColor(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 11);
    // Id 0 has to be caught here, because GetElement lets it pass silently. The result may also be
    // kKepDefaultColor, which a caller must turn into a real colour.
    if (id == 0) {
        AssertFail(1655);
        return 0;
    }
    const CKepDisplayElement* element = GetElement(id);
    return element != nullptr ? element->GetColor() : 0;
}

KepLogFont CKepDisplaySettings::GetFont(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 73);
    if (id == 0) {
        AssertFail(1657);
        return KepLogFont{};
    }
    const CKepDisplayElement* element = GetElement(id);
    // Uses the element's own face and ignores fontSource, so an element without the face field may
    // give an empty face name.
    return element != nullptr ? GetElementLogFont(*element) : KepLogFont{};
}
