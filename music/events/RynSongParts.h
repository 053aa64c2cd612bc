#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "music/events/RynPartRecord.h"

class CKepSortIndex;

// One entry of a link table: parts matching the source end (by id, or by kind) become the
// link of parts matching the target end, through the entry's flags.
struct RynLinkEntry {
    uint16_t sourceKind;
    uint16_t sourceId;
    uint16_t targetKind;
    uint16_t targetId;
    uint16_t flags;
};

// The ordered parts (tracks) of a song. Owns its records, keeps track ids unique, answers
// lookups by id, kind and style part, keeps the links between parts, chooses the parts an
// adjust operation applies to, and reads and writes each record as one line of text.
class CRynSongParts {
public:
    CRynSongParts();
    virtual ~CRynSongParts();
    CRynSongParts(const CRynSongParts&) = delete;
    CRynSongParts& operator=(const CRynSongParts&) = delete;

    int GetCount() const;
    RynPartRecord* GetAt(int index) const;
    void Add(const RynPartRecord& record);
    void InsertAt(int index, const RynPartRecord& record);
    // The record at the index must keep its id.
    void SetAt(int index, const RynPartRecord& record);
    void RemoveAt(int index);
    void Move(int from, int to);
    void RemoveAll();
    void Copy(const CRynSongParts& other);

    // A failed search answers KEP_NONE for an index, 0 or null otherwise.
    int Find(uint16_t id) const;
    RynPartRecord* Lookup(uint16_t id) const;
    int FindKind(int32_t kind) const;
    uint16_t GetFirstIdOfKind(int32_t kind) const;
    int FindStylePart(uint8_t stylePart) const;
    void CollectIndicesOfKind(CKepSortIndex& indices, int32_t kind) const;
    int GetIds(std::vector<uint16_t>& ids) const;
    int GetStyleNames(std::vector<std::string>& names) const;
    bool HasMelodyOrRhythm() const;
    bool HasOnlyHarmonyParts() const;
    bool IsPartSilenced(uint16_t id) const;
    bool Validate() const;

    uint16_t GetLinkFlags(uint16_t sourceId, uint16_t partId) const;
    RynPartRecord* SetLink(uint16_t sourceId, uint16_t partId, uint16_t flags, bool set);
    void ClearLinksTo(uint16_t id);
    int GetLinkedParts(std::vector<uint16_t>& ids, uint16_t sourceId, uint16_t flags, bool acceptPartial) const;
    const CKepEventKernel* GetLinkedRange(uint16_t id) const;
    void ApplyLinks(const RynLinkEntry* table, int count, uint16_t filterId);
    bool DrivesOtherParts(uint16_t id) const;

    int GetLinkOrder(std::vector<uint16_t>& ids) const;
    int GetAdjustableParts(std::vector<uint16_t>& ids, int32_t operation) const;
    bool IsAdjustable(uint16_t id, int32_t operation) const;

    void FormatRecord(int index, std::string& text) const;
    // Reads one record and appends it; the index must be the current count. Malformed text is
    // recorded as load problem 401-404 and leaves the list unchanged.
    bool ParseRecord(int index, std::string_view text);

private:
    bool IndexOk(int index, uint16_t check) const;
    bool NewIdOk(uint16_t id, uint16_t check) const;

    std::vector<std::unique_ptr<RynPartRecord>> m_parts;
};
