#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One section of a song as the song settings list it.
struct RynSectionDescriptor {
    uint16_t id = 0;          // not 0, unique within the song
    std::string name;         // not empty
    int32_t pickupBars = 0;   // 0 to 2
    uint16_t linkedId = 0;    // another section of the song, 0 for none
};

// The song's section descriptors in song order. Each is stored as the text line
// "%hX,<name as %02hX pairs>,%d,%hX" under the song key "Section%d".
class CRynSongSections {
public:
    CRynSongSections();
    virtual ~CRynSongSections();
    CRynSongSections(const CRynSongSections&) = delete;
    CRynSongSections& operator=(const CRynSongSections&) = delete;

    int GetCount() const { return int(m_descriptors.size()); }
    const RynSectionDescriptor* GetAt(int index) const;
    // Index of the section with the id (low 16 bits), else INT32_MIN.
    int Find(uint32_t id) const;
    void CollectIds(std::vector<uint32_t>& ids) const;
    bool IsValid() const;
    void Add(const RynSectionDescriptor& descriptor);
    void AddNew(uint16_t id, std::string_view name, int32_t pickupBars, uint16_t linkedId);
    void SetAt(int index, const RynSectionDescriptor& descriptor);
    void Copy(const CRynSongSections& other);
    void RemoveAll();

    // Reads one descriptor line and appends it; the index must be the current count. A bad
    // line is load problem 301 with the index as third value.
    bool ParseLine(int index, std::string_view text);
    void FormatLine(int index, std::string& text) const;

private:
    std::vector<RynSectionDescriptor> m_descriptors;
};
