/*
 * Keeps a bounded list of distinct, non-empty paths and shortens them for display. Add and
 * SetEntries both uphold these rules, comparing paths byte by byte, so two spellings of one file
 * count as two entries.
 */
#include "framework/devices/KepRecentFileList.h"
#include "platform/core/Cp1252.h"

#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 1064;

} // namespace

CKepRecentFileList::CKepRecentFileList(int size, int displayLength)
    : m_size(std::max(size, 1)), m_displayLength(displayLength)
{
    CVrxTraceScope trace(kFileId, 1);
}

void CKepRecentFileList::Add(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 2);
    if (path.empty())
        return;
    // Erasing before inserting keeps the entry unique. With size 3, adding c to a, b, c gives c,
    // a, b; adding d then gives d, c, a.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (int(m_entries.size()) > m_size)
        m_entries.resize(size_t(m_size));
}

void CKepRecentFileList::Remove(int index)
{
    CVrxTraceScope trace(kFileId, 3);
    if (index >= 0 && index < int(m_entries.size()))
        m_entries.erase(m_entries.begin() + index);
}

int CKepRecentFileList::GetSize() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_size;
}

const std::vector<std::string>& CKepRecentFileList::Entries() const
{
    CVrxTraceScope trace(kFileId, 7);
    return m_entries;
}

void CKepRecentFileList::SetEntries(const std::vector<std::string>& paths)
{
    CVrxTraceScope trace(kFileId, 4);
    m_entries.clear();
    // The order given is kept, and of duplicates the first one stays.
    for (const std::string& path : paths)
        if (!path.empty() && int(m_entries.size()) < m_size &&
            std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(path);
}

std::string CKepRecentFileList::GetDisplayName(int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= int(m_entries.size()))
        return {};
    // The entry is the file system's bytes; the menu shows the program's text, measured in letters.
    const std::string path = FileNameToCp1252(m_entries[size_t(index)]);
    if (int(path.size()) <= m_displayLength)
        return path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading slash is skipped, so that the first folder is found and not the root. For
    // "/home/work/songs/tune.mid" and length 20 the result is "/home/.../tune.mid", 18 letters; at
    // length 15 it is "tune.mid".
    const size_t firstEnd = path.find('/', path[0] == '/' ? 1 : 0);
    if (slash != std::string::npos && firstEnd != std::string::npos && firstEnd < slash) {
        std::string shortened = path.substr(0, firstEnd + 1) + ".../" + name;
        if (int(shortened.size()) <= m_displayLength)
            return shortened;
    }
    // Also reached when there is no folder to leave out; the name is returned whole even if it
    // exceeds the display length.
    return name;
}
