#pragma once
#include "music/services/RynDefineBuffer.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRynMidiTextMap;

// A section of a definition file while it is read: its lists by name.
using DefineListMap = std::map<std::string, std::unique_ptr<CRynDefineBuffer>>;

// A display list: values and their texts, filled together.
struct DefineDisplayList {
    std::vector<uint32_t> values;
    std::vector<std::string> texts;
    void Clear()
    {
        values.clear();
        texts.clear();
    }
    void Add(uint32_t value, std::string text)
    {
        values.push_back(value);
        texts.push_back(std::move(text));
    }
};

inline constexpr uint32_t kDefineAllBanks = 0xFFFF;
inline constexpr uint32_t kDefineCustomBank = 0xFFFE;

// One instrument definition: its own list of Patch, Key, Kit and Drum entries, copies of
// the name lists it uses, and whether it is a drum instrument. Answers the names of the
// patches of a bank, of the notes or drum kits of a bank and program, and display lists of
// banks and patches.
class CRynDefineDevice {
public:
    CRynDefineDevice() = default;
    virtual ~CRynDefineDevice();
    CRynDefineDevice(const CRynDefineDevice&) = delete;
    CRynDefineDevice& operator=(const CRynDefineDevice&) = delete;

    void Clear();
    void Build(const CRynDefineBuffer& definition, const DefineListMap& patches, const DefineListMap& notes,
        const DefineListMap& kits);

    const std::string& GetName() const { return m_own.GetName(); }
    bool IsDrum() const { return m_drum; }
    // kind 1 patch lists, 2 note lists, 4 kit lists.
    const CRynDefineBuffer* FindList(std::string_view name, int kind) const;
    void GetListChain(std::vector<std::string>& names, std::string_view start, int kind) const;

    void GetPatchNames(CRynMidiTextMap& names, uint32_t bank) const;
    void GetNoteNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program) const;
    void GetKitNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program) const;
    void ListBanks(DefineDisplayList& list, bool withAll, bool withCustom) const;
    bool HasPatchName(uint32_t bank, uint32_t program, bool anyBank) const;
    void ListPatches(DefineDisplayList& list, uint32_t bank, bool numbered, bool fromOne) const;

private:
    const DefineListMap* MapOf(int kind) const;
    void FillFromChain(CRynMidiTextMap& names, std::string_view start, int kind) const;
    void GetProgramNames(CRynMidiTextMap& names, uint32_t bank, uint32_t program, int kind) const;

    bool m_drum = false;
    CRynDefineBuffer m_own;
    DefineListMap m_patches;
    DefineListMap m_notes;
    DefineListMap m_kits;
};
