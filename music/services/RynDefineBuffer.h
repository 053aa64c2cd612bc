#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of an instrument definition file's list.
struct DefineEntry {
    uint16_t kind = 0; // 0 name, 1 Patch, 2 Key, 3 Drum, 4 Kit
    uint16_t number = 0; // item number, or bank (0xFFFF for "*")
    uint16_t program = 0xFFFF; // program for Key, Drum and Kit (0xFFFF for "*")
    std::string text;
};

inline constexpr uint16_t kDefineWildcard = 0xFFFF;

// One named list of an instrument definition file: numbered names of a name section
// ("Patch Names", "Note Names", "Drum Kits"), or one instrument of the "Instrument
// Definitions" section.
class CRynDefineBuffer {
public:
    CRynDefineBuffer() = default;
    virtual ~CRynDefineBuffer();

    void Clear();
    void SetName(std::string_view name, bool instrument);
    void AddEntry(uint16_t kind, uint16_t number, uint16_t program, std::string_view text);
    // One "key=value" line of this list.
    void ParseLine(std::string_view line);
    void CopyFrom(const CRynDefineBuffer& other);

    const std::string& GetName() const { return m_name; }
    bool IsInstrument() const { return m_instrument; }
    const std::string& GetBasedOn() const { return m_basedOn; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // An index outside the entries is an internal fault and answers an empty entry.
    const DefineEntry& GetEntry(int index) const;

private:
    std::string m_name;
    bool m_instrument = false;
    std::string m_basedOn;
    std::vector<DefineEntry> m_entries;
};

// True when the key is prefix[...] with one argument (bank) or two (bank, program), each a
// number or "*" (0xFFFF); the prefix is matched in any case.
bool DefineParseKey(uint16_t& bank, uint16_t& program, bool twoArguments, std::string_view key, std::string_view prefix);
