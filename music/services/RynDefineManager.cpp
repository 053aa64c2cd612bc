#include "music/services/RynDefineManager.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepFileUtility.h"

#include <array>
#include <cctype>
#include <climits>

namespace {

constexpr uint16_t kFileId = 2031;
constexpr int kNone = INT32_MIN;

enum Section { kPatchNames, kNoteNames, kDrumKits, kInstruments, kSectionCount, kOtherSection = -1 };

int SectionOf(std::string_view name)
{
    if (name == "Patch Names")
        return kPatchNames;
    if (name == "Note Names")
        return kNoteNames;
    if (name == "Drum Kits")
        return kDrumKits;
    if (name == "Instrument Definitions")
        return kInstruments;
    return kOtherSection;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view ExtensionOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Lines end at CR LF, a lone LF or a lone CR, so files from any system read.
void SplitLineEnds(std::vector<std::string>& lines)
{
    std::vector<std::string> split;
    split.reserve(lines.size());
    for (const std::string& line : lines) {
        size_t start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == '\r' || line[i] == '\n') {
                split.emplace_back(Trim(std::string_view(line).substr(start, i - start)));
                start = i + 1;
            }
        }
    }
    lines.swap(split);
}

} // namespace

int DefineCompareNames(std::string_view a, std::string_view b)
{
    const int folded = Lower(a).compare(Lower(b));
    if (folded != 0)
        return folded;
    // Same letters: lower case sorts first.
    return -std::string(a).compare(std::string(b));
}

CRynDefineManager::CRynDefineManager(std::string_view folder)
{
    LoadAll(folder);
    m_default = std::make_unique<CRynDefineDevice>();
}

CRynDefineManager::~CRynDefineManager()
{
    RemoveAll();
}

void CRynDefineManager::RemoveAll()
{
    m_names.clear();
    m_definitions.clear();
}

void CRynDefineManager::LoadAll(std::string_view folder)
{
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
    std::vector<std::string> names;
    KepListFolder(names, folder, false, false, false);
    std::vector<std::string> files;
    for (const std::string& name : names) {
        if (Lower(ExtensionOf(name)) == "ins")
            files.push_back(name);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : files) {
            if ((Lower(name) == "master.ins") == (pass == 0))
                ParseFile(VrxJoinPath(folder, name));
        }
    }
}

bool CRynDefineManager::ParseFile(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<std::string> lines;
    if (!KepReadTextLines(lines, path, true, true))
        return false;
    SplitLineEnds(lines);

    std::array<DefineListMap, kSectionCount> sections;
    int section = kOtherSection;
    CRynDefineBuffer* current = nullptr;
    bool insideSection = false;
    for (std::string& line : lines) {
        const size_t comment = line.find(';');
        if (comment != std::string::npos)
            line.erase(comment);
        if (line.empty())
            continue;
        if (line.front() == '.') {
            section = SectionOf(std::string_view(line).substr(1));
            insideSection = true;
            current = nullptr;
            continue;
        }
        if (line.front() == '[') {
            current = nullptr;
            if (!insideSection || section == kOtherSection)
                continue;
            const size_t close = line.find(']', 1);
            if (line.size() < 2 || close == std::string::npos || close == 1)
                continue;
            std::string name = line.substr(1, close - 1);
            DefineListMap& map = sections[static_cast<size_t>(section)];
            if (map.count(name) != 0)
                continue;
            auto list = std::make_unique<CRynDefineBuffer>();
            list->SetName(name, section == kInstruments);
            current = list.get();
            map.emplace(std::move(name), std::move(list));
            continue;
        }
        if (current)
            current->ParseLine(line);
    }

    for (const auto& [name, list] : sections[kInstruments]) {
        if (name.empty())
            continue;
        const int position = FindInsertPosition(name);
        if (position == kNone)
            continue;
        auto device = std::make_unique<CRynDefineDevice>();
        device->Build(*list, sections[kPatchNames], sections[kNoteNames], sections[kDrumKits]);
        m_names.insert(m_names.begin() + position, name);
        m_definitions.insert(m_definitions.begin() + position, std::move(device));
    }
    return true;
}

std::string CRynDefineManager::GetName(int index) const
{
    if (index < 0 || index >= GetCount()) {
        AssertFail(159);
        return {};
    }
    return m_names[static_cast<size_t>(index)];
}

const CRynDefineDevice& CRynDefineManager::GetDefinition(int index) const
{
    if (index < 0 || index >= GetCount()) {
        AssertFail(181);
        return *m_default;
    }
    return *m_definitions[static_cast<size_t>(index)];
}

bool CRynDefineManager::IsDrumDefinition(int index) const
{
    if (index < 0 || index >= GetCount()) {
        AssertFail(170);
        return false;
    }
    return m_definitions[static_cast<size_t>(index)]->IsDrum();
}

int CRynDefineManager::FindName(std::string_view name) const
{
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name)
            return static_cast<int>(i);
    }
    return kNone;
}

int CRynDefineManager::FindInsertPosition(std::string_view name) const
{
    for (size_t i = 0; i < m_names.size(); ++i) {
        const int order = DefineCompareNames(name, m_names[i]);
        if (order == 0)
            return kNone;
        if (order < 0)
            return static_cast<int>(i);
    }
    return GetCount();
}
