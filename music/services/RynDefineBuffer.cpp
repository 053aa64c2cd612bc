/*
 * Holds one named list and fills it from "key=value" lines. SetName comes first: it empties the
 * buffer and sets the mode that decides how ParseLine reads every following line, either as
 * numbered names with an optional base list or as bracketed instrument keys. Lines that fit
 * neither form are dropped silently, and the accepted ones become entries in the order they
 * arrive, read back by index.
 */
#include "music/services/RynDefineBuffer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

#include <cctype>

namespace {

constexpr uint16_t kFileId = 2029;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    CVrxTraceScope trace(kFileId, 4);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a signed char
        // above 0x7F would give.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The limits passed in, 16383 and 127, lie far below 0xFFFF, so a parsed number cannot be mistaken
// for the wildcard. On failure value is left unchanged.
bool ParseArgument(uint16_t& value, std::string_view text, int max)
{
    CVrxTraceScope trace(kFileId, 5);
    if (text == "*") {
        value = kDefineWildcard;
        return true;
    }
    int number = 0;
    if (!VrxTextToInt(number, text, 0, max))
        return false;
    value = static_cast<uint16_t>(number);
    return true;
}

} // namespace

bool DefineParseKey(uint16_t& bank, uint16_t& program, bool twoArguments, std::string_view key, std::string_view prefix)
{
    CVrxTraceScope trace(kFileId, 1);
    // The length test must come first: it guarantees room for both brackets, so key[prefix.size()]
    // exists and the argument length below cannot wrap.
    if (key.size() < prefix.size() + 2 || !EqualNoCase(key.substr(0, prefix.size()), prefix) || key[prefix.size()] != '['
        || key.back() != ']')
        return false;
    // For "Patch[*]" this takes 8 - 5 - 2 = 1 character from position 6, the "*".
    const std::string_view arguments = key.substr(prefix.size() + 1, key.size() - prefix.size() - 2);
    uint16_t newBank = kDefineWildcard;
    uint16_t newProgram = kDefineWildcard;
    if (!twoArguments) {
        if (!ParseArgument(newBank, arguments, 16383))
            return false;
    } else {
        const size_t comma = arguments.find(',');
        if (arguments.empty() || comma == std::string_view::npos || comma == 0)
            return false;
        if (!ParseArgument(newBank, arguments.substr(0, comma), 16383)
            || !ParseArgument(newProgram, arguments.substr(comma + 1), 127))
            return false;
    }
    // The outputs are written only once every argument has parsed, so a failed call leaves the
    // caller's values as they were.
    bank = newBank;
    program = newProgram;
    return true;
}

CRynDefineBuffer::~CRynDefineBuffer() = default;

void CRynDefineBuffer::Clear()
{
    CVrxTraceScope trace(kFileId, 6);
    m_name.clear();
    m_basedOn.clear();
    m_instrument = false;
    m_entries.clear();
}

void CRynDefineBuffer::SetName(std::string_view name, bool instrument)
{
    CVrxTraceScope trace(kFileId, 7);
    // Clearing comes before the assignment, so name must not be a view of this buffer's own name.
    Clear();
    m_name = name;
    m_instrument = instrument;
}

void CRynDefineBuffer::AddEntry(uint16_t kind, uint16_t number, uint16_t program, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    m_entries.push_back(DefineEntry{kind, number, program, std::string(text)});
}

void CRynDefineBuffer::ParseLine(std::string_view line)
{
    CVrxTraceScope trace(kFileId, 2);
    // Only the first "=" splits the line; later ones stay in the value. Neither side is trimmed.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (!m_instrument) {
        if (EqualNoCase(key, "BasedOn")) {
            // The first non-empty base wins; later BasedOn lines are ignored.
            if (m_basedOn.empty())
                m_basedOn = value;
            return;
        }
        int number = 0;
        if (VrxTextToInt(number, key, 0, 16383))
            AddEntry(0, static_cast<uint16_t>(number), kDefineWildcard, value);
        return;
    }
    struct KeyKind {
        const char* prefix;
        bool twoArguments;
        uint16_t kind;
    };
    // The order does not matter, since "[" must directly follow the prefix. "Patch[128]=X" becomes
    // kind 1, number 128, program 0xFFFF, text "X".
    static constexpr KeyKind kKeys[] = {{"Patch", false, 1}, {"Key", true, 2}, {"Kit", true, 4}, {"Drum", true, 3}};
    for (const KeyKind& k : kKeys) {
        uint16_t bank = kDefineWildcard;
        uint16_t program = kDefineWildcard;
        if (DefineParseKey(bank, program, k.twoArguments, key, k.prefix)) {
            AddEntry(k.kind, bank, program, value);
            return;
        }
    }
}

void CRynDefineBuffer::CopyFrom(const CRynDefineBuffer& other)
{
    CVrxTraceScope trace(kFileId, 9);
    if (&other == this)
        return;
    m_name = other.m_name;
    m_instrument = other.m_instrument;
    m_basedOn = other.m_basedOn;
    m_entries = other.m_entries;
}

const DefineEntry& CRynDefineBuffer::GetEntry(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    // Gives the returned reference something lasting to point to. Its kind is 0 and its number 0,
    // so it reads like a name entry with empty text.
    static const DefineEntry empty;
    if (index < 0 || index >= GetCount()) {
        AssertFail(337);
        return empty;
    }
    return m_entries[static_cast<size_t>(index)];
}
