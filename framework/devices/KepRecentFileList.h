#pragma once
#include <string>
#include <vector>

// The most recently used files, newest first: a file used again moves to the top, a new one
// pushes the oldest out. Names for a menu are shortened to the display length.
class CKepRecentFileList {
public:
    CKepRecentFileList(int size, int displayLength);

    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const;
    const std::vector<std::string>& Entries() const;
    // Empty entries are dropped; at most the list's size is kept.
    void SetEntries(const std::vector<std::string>& paths);
    // The entry shortened to the display length: the first folder, "..." and the file name,
    // or the file name alone.
    std::string GetDisplayName(int index) const;

private:
    int m_size;
    int m_displayLength;
    std::vector<std::string> m_entries;
};
