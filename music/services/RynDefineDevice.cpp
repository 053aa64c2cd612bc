/*
 * Answers bank, patch, note and kit name queries for one instrument from its own copies of the
 * lists. Build copies the instrument's definition and every list it refers to, including the
 * BasedOn chains, so later queries do not touch the source maps. A name query picks the best
 * matching entry of the definition, follows its list's chain and fills a text map from the base
 * upwards. The display lists are built on top of those queries, with the selected value stored
 * beside each text.
 */
#include "music/services/RynDefineDevice.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/services/MidiNaming.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/resources/KepResources.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 2030;
constexpr uint32_t kAllBanksString = 10329;
constexpr uint32_t kCustomBankString = 10444;

} // namespace

CRynDefineDevice::~CRynDefineDevice() = default;

void CRynDefineDevice::Clear()
{
    CVrxTraceScope trace(kFileId, 8);
    m_drum = false;
    m_patches.clear();
    m_notes.clear();
    m_kits.clear();
    m_own.Clear();
}

// Drum entries (kind 3) and plain names (kind 0) have no map, so lookups for them end in null.
const DefineListMap* CRynDefineDevice::MapOf(int kind) const
{
    CVrxTraceScope trace(kFileId, 9);
    switch (kind) {
    case 1:
        return &m_patches;
    case 2:
        return &m_notes;
    case 4:
        return &m_kits;
    default:
        return nullptr;
    }
}

// Replaces the definition but only adds to the list maps and the drum flag, so a device that is
// built again needs Clear first to lose its earlier lists.
void CRynDefineDevice::Build(const CRynDefineBuffer& definition, const DefineListMap& patches, const DefineListMap& notes,
    const DefineListMap& kits)
{
    CVrxTraceScope trace(kFileId, 1);
    m_own.CopyFrom(definition);
    for (int i = 0; i < definition.GetCount(); ++i) {
        const DefineEntry& entry = definition.GetEntry(i);
        if (entry.kind == 3) {
            // A drum entry for every bank and program makes a drum instrument, whatever its value.
            if (entry.number == kDefineWildcard && entry.program == kDefineWildcard)
                m_drum = true;
            continue;
        }
        const DefineListMap* section = entry.kind == 1 ? &patches : entry.kind == 2 ? &notes : entry.kind == 4 ? &kits : nullptr;
        if (!section)
            continue;
        DefineListMap& target = entry.kind == 1 ? m_patches : entry.kind == 2 ? m_notes : m_kits;
        std::string name = entry.text;
        // Copies the named list, then the list it is based on, and so on. A name already in target
        // ends the walk: its chain was followed when it was copied, and this also stops circular
        // references. If A is based on B and B on A, both are copied once.
        while (!name.empty()) {
            const auto source = section->find(name);
            if (source == section->end() || target.count(name) != 0)
                break;
            auto copy = std::make_unique<CRynDefineBuffer>();
            copy->CopyFrom(*source->second);
            // Read before the copy is moved into the map, because the pointer is empty afterwards.
            std::string next = copy->GetBasedOn();
            target.emplace(name, std::move(copy));
            name = std::move(next);
        }
    }
}

// The device keeps ownership of the result, which stays valid until Clear removes the list.
const CRynDefineBuffer* CRynDefineDevice::FindList(std::string_view name, int kind) const
{
    CVrxTraceScope trace(kFileId, 10);
    const DefineListMap* map = MapOf(kind);
    if (!map)
        return nullptr;
    const auto it = map->find(std::string(name));
    return it == map->end() ? nullptr : it->second.get();
}

// Appends names from start towards its base. Names already in the vector count as visited and end
// the walk, so a circular chain terminates; callers pass an empty vector to get the whole chain.
void CRynDefineDevice::GetListChain(std::vector<std::string>& names, std::string_view start, int kind) const
{
    CVrxTraceScope trace(kFileId, 11);
    std::string name(start);
    while (!name.empty()) {
        if (std::find(names.begin(), names.end(), name) != names.end())
            break;
        const CRynDefineBuffer* list = FindList(name, kind);
        if (!list)
            break;
        names.push_back(name);
        name = list->GetBasedOn();
    }
}

void CRynDefineDevice::FillFromChain(CRynMidiTextMap& names, std::string_view start, int kind) const
{
    CVrxTraceScope trace(kFileId, 2);
    names.RemoveAll();
    std::vector<std::string> chain;
    GetListChain(chain, start, kind);
    // Goes from the deepest base to the start list, so that a derived list's name is set last and
    // wins. If the base has 5 = "Piano" and the start list 5 = "Grand", program 5 ends as "Grand".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const CRynDefineBuffer* list = FindList(*it, kind);
        // GetListChain adds only names that FindList has found, so a null here means an internal
        // fault.
        if (!list) {
            AssertFail(kind == 1 ? 352 : kind == 2 ? 431 : 510);
            continue;
        }
        for (int i = 0; i < list->GetCount(); ++i) {
            const DefineEntry& entry = list->GetEntry(i);
            // Name sections accept numbers up to 16383, but patches and notes run from 0 to 127;
            // higher numbers are skipped.
            if (entry.kind == 0 && entry.number <= 127)
                names.SetName(entry.number, entry.text);
        }
    }
}

// An entry for the exact bank beats a "*" entry wherever each stands, and among equals the first
// one counts. The choice is final: if the chosen list is unknown, names stays empty and the
// wildcard is not tried.
void CRynDefineDevice::GetPatchNames(CRynMidiTextMap& names, uint32_t bank) const
{
    CVrxTraceScope trace(kFileId, 3);
    names.RemoveAll();
    if (bank > 16383)
        return;
    const std::string* wildcard = nullptr;
    const std::string* exact = nullptr;
    for (int i = 0; i < m_own.GetCount() && (!wildcard || !exact); ++i) {
        const DefineEntry& entry = m_own.GetEntry(i);
        if (entry.kind != 1)
            continue;
        if (!wildcard && entry.number == kDefineWildcard)
            wildcard = &entry.text;
        if (!exact && entry.number == bank)
            exact = &entry.text;
    }
    const std::string* chosen = exact ? exact : wildcard;
    if (chosen)
        FillFromChain(names, *chosen, 1);
}

// Prefers bank and program, then any bank with this program, then any of both. With [*,*]=A,
// [*,10]=B and [5,10]=C, bank 5 program 10 gives C, bank 6 program 10 gives B and bank 6 program
// 11 gives A.
void CRynDefineDevice::GetProgramNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program, int kind) const
{
    CVrxTraceScope trace(kFileId, 12);
    names.RemoveAll();
    const auto bank16 = static_cast<uint16_t>(bank);
    const auto program8 = static_cast<uint16_t>(program & 0xFF);
    const std::string* any = nullptr;
    const std::string* anyBank = nullptr;
    const std::string* exact = nullptr;
    for (int i = 0; i < m_own.GetCount() && (!any || !anyBank || !exact); ++i) {
        const DefineEntry& entry = m_own.GetEntry(i);
        if (entry.kind != kind)
            continue;
        if (!any && entry.number == kDefineWildcard && entry.program == kDefineWildcard)
            any = &entry.text;
        if (!anyBank && entry.number == kDefineWildcard && entry.program == program8)
            anyBank = &entry.text;
        if (entry.number == bank16 && entry.program == program8)
            exact = &entry.text;
    }
    const std::string* chosen = exact ? exact : anyBank ? anyBank : any;
    if (chosen)
        FillFromChain(names, *chosen, kind);
}

void CRynDefineDevice::GetNoteNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program) const
{
    CVrxTraceScope trace(kFileId, 4);
    GetProgramNames(names, bank, program, 2);
}

void CRynDefineDevice::GetKitNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program) const
{
    CVrxTraceScope trace(kFileId, 5);
    GetProgramNames(names, bank, program, 4);
}

void CRynDefineDevice::ListBanks(DefineDisplayList& list, bool withAll, bool withCustom) const
{
    CVrxTraceScope trace(kFileId, 6);
    list.Clear();
    std::vector<const DefineEntry*> banks;
    for (int i = 0; i < m_own.GetCount(); ++i) {
        const DefineEntry& entry = m_own.GetEntry(i);
        // A "*" entry names no particular bank, so it cannot be offered as a choice.
        if (entry.kind != 1 || entry.number == kDefineWildcard)
            continue;
        // Keeps the first entry of a repeated bank, the same one that GetPatchNames uses for it.
        const bool known = std::any_of(banks.begin(), banks.end(), [&](const DefineEntry* e) { return e->number == entry.number; });
        if (!known)
            banks.push_back(&entry);
    }
    if (withAll && !banks.empty())
        list.Add(kDefineAllBanks, KepLoadString(kAllBanksString));
    // Numbered but not forced: bank 0 shows its name alone, other banks show their number too.
    for (const DefineEntry* entry : banks)
        list.Add(entry->number, FormatBankName(entry->text, entry->number, true, false));
    if (withCustom)
        list.Add(kDefineCustomBank, KepLoadString(kCustomBankString));
}

// With anyBank false, the bank must have an entry of its own; with true, names supplied by a "*"
// entry count as well.
bool CRynDefineDevice::HasPatchName(uint32_t bank, uint32_t program, bool anyBank) const
{
    CVrxTraceScope trace(kFileId, 13);
    if (program > 127 || bank > 16383)
        return false;
    if (!anyBank) {
        DefineDisplayList banks;
        ListBanks(banks, false, false);
        if (std::find(banks.values.begin(), banks.values.end(), bank & 0xFFFF) == banks.values.end())
            return false;
    }
    CRynMidiTextMap names;
    GetPatchNames(names, bank);
    return names.GetName(static_cast<int>(program)) != nullptr;
}

// Each value packs the program above the bank: program 5 in bank 128 is 0x00050080. A real bank
// yields 128 rows, unnamed programs included; all banks together yield named programs only. Other
// values leave the list empty.
void CRynDefineDevice::ListPatches(DefineDisplayList& list, uint32_t bank, bool numbered, bool fromOne) const
{
    CVrxTraceScope trace(kFileId, 7);
    list.Clear();
    if (bank <= 16383) {
        CRynMidiTextMap names;
        GetPatchNames(names, bank);
        for (int program = 0; program < 128; ++program)
            list.Add(static_cast<uint32_t>(program) << 16 | bank, FormatProgramName(names.GetNameOrEmpty(program), program, numbered, fromOne));
        return;
    }
    if (bank != kDefineAllBanks)
        return;
    DefineDisplayList banks;
    // Asks for neither extra row, so only real bank numbers reach GetPatchNames and the packed
    // values.
    ListBanks(banks, false, false);
    // The names of each bank are resolved once before the program loop, instead of once for each
    // of the 128 programs.
    std::vector<CRynMidiTextMap> names(banks.values.size());
    for (size_t i = 0; i < banks.values.size(); ++i)
        GetPatchNames(names[i], banks.values[i]);
    // Programs form the outer loop, so the same program of different banks stands together in the
    // list.
    for (int program = 0; program < 128; ++program) {
        for (size_t i = 0; i < banks.values.size(); ++i) {
            const std::string* name = names[i].GetName(program);
            if (!name)
                continue;
            list.Add(static_cast<uint32_t>(program) << 16 | banks.values[i],
                FormatProgramBankName(*name, program, static_cast<int>(banks.values[i]), false, fromOne));
        }
    }
}
