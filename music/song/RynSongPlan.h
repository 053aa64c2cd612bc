#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The play order of a song: which section plays, how many times, one entry after another.
// Text form: entries "%hX,%d" (section id, repeat count) joined by "|".
class CRynSongPlan {
public:
    struct Entry {
        uint32_t sectionId = 0; // 16-bit id in a 32-bit slot; 0 is no section
        int32_t repeatCount = 0;
    };

    CRynSongPlan();
    virtual ~CRynSongPlan();
    CRynSongPlan(const CRynSongPlan&) = delete;
    CRynSongPlan& operator=(const CRynSongPlan&) = delete;

    void RemoveAll();
    void Add(uint32_t sectionId, int32_t repeatCount);
    void AddCopy(const Entry& entry);
    int GetCount() const { return int(m_entries.size()); }
    const Entry* GetAt(int index) const;
    void Copy(const CRynSongPlan& other);
    // True when every entry names a section of the list (not 0) at least once; an empty
    // plan is valid.
    bool Validate(const std::vector<uint32_t>& sectionIds) const;

    void WriteText(std::string& text) const;
    // False on the first bad item; the entries read before it stay.
    bool ReadText(std::string_view text);

private:
    std::vector<Entry> m_entries;
};
