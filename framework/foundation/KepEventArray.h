#pragma once
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventKindMap.h"
#include "framework/foundation/KepEventPool.h"
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The time-ordered list of events under every track-like object: a tick beside each
// owned record, sorted by tick. Ticks live in their own flat array so that the binary
// search touches no records. An inserted event goes before or after the events already
// at its tick, as the caller asks; in a list built as ordered, events of one tick also
// stand ascending by their kinds' order keys. The list always stores copies.
//
// Text form: one item per event, its tick and its record text joined by ",", items
// joined by "|", numbers in upper-case hexadecimal.
class CKepEventArray {
public:
    explicit CKepEventArray(bool ordered = false);
    virtual ~CKepEventArray();
    CKepEventArray(const CKepEventArray&) = delete;
    CKepEventArray& operator=(const CKepEventArray&) = delete;
    CKepEventArray(CKepEventArray&& other) noexcept;
    CKepEventArray& operator=(CKepEventArray&& other) noexcept;

    // Receives the kind registry, once, from KepShareEventKindMap.
    static void SetKindMap(const KepEventKindMap* map);

    // Inserts a copy of the record; answers its index (KEP_NONE for a null record).
    virtual int Insert(int32_t time, const CKepEventKernel* kernel, bool before);
    // Copies of the records, each after the events already at its time and after the
    // earlier records of the batch at that time: the list that inserting them one by one
    // would give, in one pass over the list however the batch's times fall.
    void InsertAfterAll(std::span<const int32_t> times, std::span<const CKepEventKernel* const> kernels);
    virtual void RemoveAt(int index);
    // The record at the index becomes a copy of the given one, flags included.
    virtual void SetAt(int index, const CKepEventKernel* kernel);
    virtual void RemoveAll();
    // Replaces every event by a copy of the source's, clearing the copies' flags unless kept.
    virtual void Copy(const CKepEventArray& source, bool keepFlags);
    // Ticks and the records' int values := MulDiv(v, numerator, denominator).
    virtual void ScaleTime(int32_t denominator, int32_t numerator);
    virtual void ToText(std::string& text) const;
    // Replaces the events; false at the first unreadable item, whose predecessors stay.
    virtual bool FromText(std::string_view text);
    // Room for count events in all, so that a list filled to a size known beforehand takes
    // its storage at once rather than growing to it.
    virtual void Reserve(int count);

    bool IsOrdered() const { return m_ordered; }
    int GetCount() const { return int(m_times.size()); }
    bool IsEmpty() const { return m_times.empty(); }
    CKepEventKernel* GetEvent(int index) const;
    int32_t GetTime(int index) const;
    uint32_t GetTypeAt(int index) const;
    // KEP_NONE when the list is empty.
    int32_t GetFirstTime() const;
    int32_t GetLastTime() const;

    // The index of the first event at or after the time; the count when all are earlier.
    int FindTime(int32_t time) const;
    // Where a new record would go by the same-tick rule.
    int FindInsertIndex(int32_t time, const CKepEventKernel* kernel, bool before) const;
    // Events with from <= time < to; KEP_NONE for either bound leaves that end open.
    int CountRange(int32_t from, int32_t to) const;
    int CountAt(int32_t time) const;
    bool HasTime(int32_t time) const { return CountAt(time) > 0; }
    // The first match stepping from the start index; KEP_NONE when none is found or the
    // start lies outside the list.
    int FindType(uint32_t type, int start, bool forward) const;
    // As FindType, for the first event whose flags hold every bit of the mask.
    int FindFlags(uint16_t mask, int start, bool forward) const;

    bool TestFlagsAt(int index, uint16_t mask) const;
    void SetFlagsAt(int index, uint16_t mask, bool set);
    void SetFlagsAll(uint16_t mask, bool set);
    // Every event holding all of the old bits loses them and gains the new ones.
    void ReplaceFlags(uint16_t oldMask, uint16_t newMask);

    // Source events with from <= time < to (KEP_NONE: open), inserted at time + offset
    // after the events already at that tick.
    void InsertRange(const CKepEventArray& source, int32_t from, int32_t to, int32_t offset);
    // Moves one event to a new time by the same-tick rule; answers its new index.
    int MoveEvent(int index, int32_t time, bool before);

    void RemoveType(uint32_t type);
    // Removes, from the last event to the first, each whose all-bits test equals the state.
    void RemoveByFlags(uint16_t mask, bool state);
    // Removes the events with from <= time < to (KEP_NONE from: the first event's time;
    // KEP_NONE to: past the last) of the kind, or of every other kind when allBut is set;
    // kind 0 selects every kind. Answers whether anything was removed.
    bool RemoveRangeOfType(int32_t from, int32_t to, uint32_t type, bool allBut);
    bool RemoveRange(int32_t from, int32_t to);

    void ShiftTimes(int32_t offset);

    // The listed events only, in the order of the list.
    void ToTextOf(std::string& text, std::span<const int> indices) const;

protected:
    bool IndexOk(int index) const { return index >= 0 && index < GetCount(); }

private:
    // The per-event getters are inline (below), trace scope included.
    static constexpr uint16_t kTraceFileId = 1001;
    int32_t OrderKey(uint32_t type) const;
    // The first index whose time is above the given time.
    int FindAfter(int32_t time) const;
    void AppendItem(std::string& text, int index) const;
    // Destroys every record and releases the pool's blocks and both arrays.
    void FreeRecords();

    bool m_ordered;
    std::vector<int32_t> m_times;
    // Owned records, made in the pool: reading a long list allocates blocks, not events.
    std::vector<CKepEventKernel*> m_events;
    CKepEventPool m_pool;
};

inline CKepEventKernel* CKepEventArray::GetEvent(int index) const
{
    CVrxTraceScope trace(kTraceFileId, 15);
    if (!IndexOk(index)) [[unlikely]] {
        AssertFail(352);
        return nullptr;
    }
    return m_events[size_t(index)];
}

inline int32_t CKepEventArray::GetTime(int index) const
{
    CVrxTraceScope trace(kTraceFileId, 16);
    if (!IndexOk(index)) [[unlikely]] {
        AssertFail(363);
        return KEP_NONE;
    }
    return m_times[size_t(index)];
}

inline uint32_t CKepEventArray::GetTypeAt(int index) const
{
    CVrxTraceScope trace(kTraceFileId, 17);
    if (!IndexOk(index)) [[unlikely]] {
        AssertFail(374);
        return 0;
    }
    return m_events[size_t(index)]->GetType();
}
