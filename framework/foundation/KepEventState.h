#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventKindMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A state rather than a history: at most one record per kind code (a channel's
// controller set-up, a track's initial settings, the values in force at a point).
// Records keep the order in which their kinds first arrived; setting a record of a
// present kind replaces it in place. The text form is the records' texts joined by "|".
class CKepEventState {
public:
    explicit CKepEventState(bool ordered = false);
    virtual ~CKepEventState();
    // Deep copies: the records are owned.
    CKepEventState(const CKepEventState& other);
    CKepEventState& operator=(const CKepEventState& other);
    CKepEventState(CKepEventState&&) noexcept = default;
    CKepEventState& operator=(CKepEventState&&) noexcept = default;

    // Receives the kind registry, once, from KepShareEventKindMap.
    static void SetKindMap(const KepEventKindMap* map);

    bool IsOrdered() const { return m_ordered; }
    int GetCount() const { return int(m_records.size()); }
    CKepEventKernel* GetAt(int index) const;
    // The index of the record of that kind, or KEP_NONE.
    int FindIndex(uint32_t type) const;
    CKepEventKernel* Find(uint32_t type) const;

    // A small value of the record of that kind; 0 when the kind is absent.
    uint32_t GetDword(uint32_t type, int index) const;
    uint16_t GetWord(uint32_t type, int index) const;
    uint8_t GetByte(uint32_t type, int index) const;

    // Adds a copy, or copies over the record of the same kind keeping its position.
    void SetEvent(const CKepEventKernel* kernel);
    void Copy(const CKepEventState& other);
    // Copy without removing first.
    void Append(const CKepEventState& other);
    // Rows of {kind, small value 0, small value 1} for kinds of at most two small values.
    void SetValues(int count, const uint32_t (*triples)[3], bool clearFirst);

    void RemoveAt(int index);
    bool Remove(uint32_t type);
    void RemoveAll();

    // Same records regardless of order, compared with data and flags.
    bool IsEqual(const CKepEventState& other) const;

    void ToText(std::string& text) const;
    // Adds to the state (not cleared first); false at the first unreadable item, whose
    // predecessors stay.
    bool FromText(std::string_view text);

private:
    bool m_ordered;
    std::vector<std::unique_ptr<CKepEventKernel>> m_records;
};
