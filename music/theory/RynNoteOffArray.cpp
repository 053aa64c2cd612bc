/*
 * Keeps a queue of note-offs sorted by due tick, stored back to front in a vector so that the next
 * one due sits at the end. Callers count indices from the earliest entry, and Physical turns them
 * into vector positions: of three entries, index 0 is position 2. Reads on an empty queue or with
 * a bad index give KEP_NONE or 128, while removals there assert and change nothing.
 */
#include "music/theory/RynNoteOffArray.h"

#include "common/VrxTrace.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2265;
}  // namespace

CRynNoteOffArray::CRynNoteOffArray() = default;

CRynNoteOffArray::~CRynNoteOffArray() = default;

void CRynNoteOffArray::Add(uint8_t pitch, int32_t tick) {
    CVrxTraceScope trace(kFileId, 1);
    // Stored latest first: the new entry goes after every entry with a tick at or below
    // its own in list order, that is in front of them here.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), tick,
                                     [](int32_t t, const Entry& e) { return t >= e.tick; });
    // With ticks 480 and 240 stored, another 240 goes between them, so the older 240 is still
    // taken first.
    m_entries.insert(at, Entry{pitch, tick});
}

// Of several entries with this pitch, the one due first is found. The index suits RemoveAt, but
// later additions or removals can shift it.
int CRynNoteOffArray::FindPitch(uint8_t pitch) const {
    CVrxTraceScope trace(kFileId, 2);
    for (int i = 0; i < GetCount(); ++i) {
        if (m_entries[size_t(Physical(i))].pitch == pitch)
            return i;
    }
    return KEP_NONE;
}

void CRynNoteOffArray::RemoveAt(int index) {
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2162);
        return;
    }
    m_entries.erase(m_entries.begin() + Physical(index));
}

int32_t CRynNoteOffArray::GetTick(int index) const {
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2163);
        return KEP_NONE;
    }
    return m_entries[size_t(Physical(index))].tick;
}

uint8_t CRynNoteOffArray::GetPitch(int index) const {
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2164);
        return 128;
    }
    return uint8_t(m_entries[size_t(Physical(index))].pitch);
}

int32_t CRynNoteOffArray::GetFirstTick() const {
    CVrxTraceScope trace(kFileId, 6);
    return m_entries.empty() ? KEP_NONE : m_entries.back().tick;
}

uint8_t CRynNoteOffArray::GetFirstPitch() const {
    CVrxTraceScope trace(kFileId, 7);
    return m_entries.empty() ? uint8_t(128) : uint8_t(m_entries.back().pitch);
}

void CRynNoteOffArray::RemoveFirst() {
    CVrxTraceScope trace(kFileId, 8);
    if (m_entries.empty()) {
        AssertFail(136);
        return;
    }
    m_entries.pop_back();
}

void CRynNoteOffArray::RemoveAll() {
    CVrxTraceScope trace(kFileId, 9);
    m_entries.clear();
}
