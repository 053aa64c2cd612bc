/*
 * Holds up to 128 names by MIDI number, with a count of the filled entries. Load fetches a
 * resource text and hands it to LoadText, which clears the table and stores each accepted line
 * through SetName, where the count is kept in step. Lookups return a pointer to the stored name or
 * a copy of it.
 */
#include "music/tracks/RynMidiTextMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

#include <cstddef>
#include <vector>

extern const unsigned char kRynInstrumentNames[];
extern const std::size_t kRynInstrumentNamesSize;

namespace {
constexpr uint16_t kFileId = 2149;
}  // namespace

// Knows a single resource; any other pair gives an empty view, which LoadText takes as nothing to
// load.
std::string_view RynGetResourceText(int type, int id) {
    CVrxTraceScope trace(kFileId, 4);
    if (type == kRynResourceData && id == kRynInstrumentNamesId)
        return {reinterpret_cast<const char*>(kRynInstrumentNames), kRynInstrumentNamesSize};
    return {};
}

CRynMidiTextMap::CRynMidiTextMap() = default;

CRynMidiTextMap::~CRynMidiTextMap() = default;

void CRynMidiTextMap::RemoveAll() {
    CVrxTraceScope trace(kFileId, 5);
    for (auto& name : m_names)
        name.reset();
    m_count = 0;
}

void CRynMidiTextMap::SetName(int number, std::optional<std::string_view> text) {
    CVrxTraceScope trace(kFileId, 2);
    if (number < 0 || number > 127) {
        AssertFail(2160);
        return;
    }
    auto& entry = m_names[size_t(number)];
    // The old name goes first, so replacing a name leaves the count unchanged. The new text must
    // therefore not be a view into the name it replaces.
    if (entry) {
        entry.reset();
        --m_count;
    }
    if (text) {
        entry.emplace(*text);
        ++m_count;
    }
}

const std::string* CRynMidiTextMap::GetName(int number) const {
    CVrxTraceScope trace(kFileId, 3);
    if (number < 0 || number > 127) {
        AssertFail(2161);
        return nullptr;
    }
    const auto& entry = m_names[size_t(number)];
    // The pointer holds until this entry is set again or removed.
    return entry ? &*entry : nullptr;
}

std::string CRynMidiTextMap::GetNameOrEmpty(int number) const {
    CVrxTraceScope trace(kFileId, 6);
    const std::string* name = GetName(number);
    return name != nullptr ? *name : std::string();
}

void CRynMidiTextMap::Load(int type, int id) {
    CVrxTraceScope trace(kFileId, 7);
    LoadText(RynGetResourceText(type, id));
}

void CRynMidiTextMap::LoadText(std::string_view text) {
    CVrxTraceScope trace(kFileId, 1);
    if (text.empty())
        return;
    std::vector<std::string> lines;
    VrxSplitText(lines, text, "\r\n");
    // Any text that is not empty clears the table, even if none of its lines can be used.
    RemoveAll();
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // The first equals sign splits the line: "5=A=B" names 5 "A=B", "5=" stores an empty name,
        // and "=A" is skipped.
        if (line.empty() || equals == std::string::npos || equals == 0)
            continue;
        int number = 0;
        if (!VrxTextToInt(number, std::string_view(line).substr(0, equals), 0, 127))
            continue;
        if (!m_names[size_t(number)])
            SetName(number, std::string_view(line).substr(equals + 1));
    }
}
