/*
 * Reads instrument definitions from the .ins text files of a folder and keeps them as a sorted
 * list. The constructor runs LoadAll, which hands files to ParseFile; that collects a file's lists
 * by section, builds a device for each instrument name not yet known and gives the devices to
 * MergeSorted. m_names and m_definitions run in parallel, so one index serves both, and they must
 * stay in DefineCompareNames order because FindInsertPosition does a binary search on them.
 * Callers turn a name into an index with FindName and then ask for the device.
 */
#include "music/services/RynDefineManager.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepFileUtility.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace {

constexpr uint16_t kFileId = 2031;
constexpr int kNone = INT32_MIN;

enum Section { kPatchNames, kNoteNames, kDrumKits, kInstruments, kSectionCount, kOtherSection = -1 };

int SectionOf(std::string_view name)
{
    CVrxTraceScope trace(kFileId, 6);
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
    CVrxTraceScope trace(kFileId, 7);
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view ExtensionOf(std::string_view name)
{
    CVrxTraceScope trace(kFileId, 8);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view Trim(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 9);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Lines end at CR LF, a lone LF or a lone CR, so files from any system read.
void SplitLineEnds(std::vector<std::string>& lines)
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<std::string> split;
    split.reserve(lines.size());
    for (const std::string& line : lines) {
        size_t start = 0;
        // The loop runs one step past the last character so that the final piece is stored too. CR
        // LF counts as two ends: "A\r\nB" becomes "A", an empty line and "B", and ParseFile passes
        // over empty lines.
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
    CVrxTraceScope trace(kFileId, 11);
    // Compared in place: a folder of thousands of definitions makes many comparisons.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Same letters: lower case sorts first.
    const int bytes = a.compare(b);
    // Upper case letters have the smaller bytes, so the sign of the byte comparison is turned
    // round: "Piano" is below "piano" by bytes, which gives 1 here and puts "piano" first. Zero is
    // left for identical names alone.
    return bytes < 0 ? 1 : bytes > 0 ? -1 : 0;
}

CRynDefineManager::CRynDefineManager(std::string_view folder)
{
    CVrxTraceScope trace(kFileId, 12);
    LoadAll(folder);
    m_default = std::make_unique<CRynDefineDevice>();
}

CRynDefineManager::~CRynDefineManager()
{
    CVrxTraceScope trace(kFileId, 13);
    RemoveAll();
}

void CRynDefineManager::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 14);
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
    // Two passes over the same files: pass 0 takes master.ins in whatever case it is spelled, pass
    // 1 the others. ParseFile skips names already listed, so this order is what lets the master
    // file's definitions win.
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

    // The lists belong to this one file, so a definition can use only name lists from the file it
    // stands in.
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
            // Reset before the checks below: lines under a header that is malformed, repeated or
            // outside a known section are then dropped, not added to the list before it.
            current = nullptr;
            if (!insideSection || section == kOtherSection)
                continue;
            // A header needs a closing bracket and at least one character before it: "[]" has
            // close at 1 and is refused, while text after the bracket is ignored.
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

    // The file's names are distinct (a second list of a name is ignored above), so its new
    // definitions can be sorted among themselves and merged in once.
    std::vector<Added> added;
    // Names listed by earlier files are left out here, because MergeSorted relies on getting none
    // that m_names already holds.
    for (const auto& [name, list] : sections[kInstruments]) {
        if (name.empty() || FindInsertPosition(name) == kNone)
            continue;
        auto device = std::make_unique<CRynDefineDevice>();
        device->Build(*list, sections[kPatchNames], sections[kNoteNames], sections[kDrumKits]);
        added.push_back({name, std::move(device)});
    }
    MergeSorted(added);
    return true;
}

void CRynDefineManager::MergeSorted(std::vector<Added>& added)
{
    CVrxTraceScope trace(kFileId, 15);
    if (added.empty())
        return;
    std::sort(added.begin(), added.end(),
        [](const Added& x, const Added& y) { return DefineCompareNames(x.name, y.name) < 0; });
    std::vector<std::string> names;
    std::vector<std::unique_ptr<CRynDefineDevice>> definitions;
    names.reserve(m_names.size() + added.size());
    definitions.reserve(m_names.size() + added.size());
    size_t old = 0;
    // Both sides are in the same order, so each old entry is moved once: with "A" and "D" listed
    // and "B" and "E" added, this loop takes A, B, D, E and the tail loop finds nothing left.
    for (Added& entry : added) {
        while (old < m_names.size() && DefineCompareNames(m_names[old], entry.name) < 0) {
            names.push_back(std::move(m_names[old]));
            definitions.push_back(std::move(m_definitions[old]));
            ++old;
        }
        names.push_back(std::move(entry.name));
        definitions.push_back(std::move(entry.device));
    }
    for (; old < m_names.size(); ++old) {
        names.push_back(std::move(m_names[old]));
        definitions.push_back(std::move(m_definitions[old]));
    }
    m_names.swap(names);
    m_definitions.swap(definitions);
}

std::string CRynDefineManager::GetName(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetCount()) {
        AssertFail(159);
        return {};
    }
    return m_names[static_cast<size_t>(index)];
}

// Merging moves the owning pointers and not the devices, so a returned reference outlasts further
// ParseFile calls, but not RemoveAll or LoadAll.
const CRynDefineDevice& CRynDefineManager::GetDefinition(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount()) {
        AssertFail(181);
        return *m_default;
    }
    return *m_definitions[static_cast<size_t>(index)];
}

bool CRynDefineManager::IsDrumDefinition(int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount()) {
        AssertFail(170);
        return false;
    }
    return m_definitions[static_cast<size_t>(index)]->IsDrum();
}

// kNone is negative, so passing a failed result on to GetName or GetDefinition counts as an index
// out of range; test it first, or use GetDefaultDefinition.
int CRynDefineManager::FindName(std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 16);
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name)
            return static_cast<int>(i);
    }
    return kNone;
}

int CRynDefineManager::FindInsertPosition(std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 17);
    // The names are kept in this very order, so a binary search finds the place.
    const auto at = std::lower_bound(m_names.begin(), m_names.end(), name,
        [](const std::string& listed, std::string_view wanted) { return DefineCompareNames(listed, wanted) < 0; });
    // lower_bound gives the first name not below the wanted one, so a single comparison tells
    // whether it is listed. A name that differs only in case does not compare equal and gets a
    // place of its own.
    if (at != m_names.end() && DefineCompareNames(*at, name) == 0)
        return kNone;
    return static_cast<int>(at - m_names.begin());
}
