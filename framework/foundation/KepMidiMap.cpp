/*
 * Keeps a table of 128 bytes that translates one MIDI value to another, with 128 and above meaning
 * unmapped. Methods that take an index check it through IndexOk, which reports a bad one and lets
 * the caller fall back. Compose and Invert build a whole table out of two others, and the searches
 * and the sum read it without changing it.
 */
#include "framework/foundation/KepMidiMap.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <cstring>

namespace {
constexpr uint16_t kFileId = 1011;

// An index with bit 7 set is a caller's fault: reported, and the access is dropped.
bool IndexOk(uint8_t index, uint16_t check)
{
    // The check number differs for each argument tested, so a report tells which one was bad.
    CVrxTraceScope trace(kFileId, 15);
    if (index & 0x80) {
        AssertFail(check);
        return false;
    }
    return true;
}
} // namespace

CKepMidiMap::CKepMidiMap()
{
    CVrxTraceScope trace(kFileId, 1);
    std::memset(m_entries, kUnmapped, sizeof m_entries);
}

CKepMidiMap::~CKepMidiMap()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CKepMidiMap::Fill(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 3);
    std::memset(m_entries, value, sizeof m_entries);
}

void CKepMidiMap::SetIdentity()
{
    CVrxTraceScope trace(kFileId, 4);
    for (int i = 0; i < kSize; ++i)
        m_entries[i] = uint8_t(i);
}

// Answers the index, not the value, even when the write was dropped.
uint8_t CKepMidiMap::SetAt(uint8_t index, uint8_t value)
{
    CVrxTraceScope trace(kFileId, 5);
    if (IndexOk(index, 1))
        m_entries[index] = value;
    return index;
}

// A bad index gives 128, which looks the same as an unmapped entry.
uint8_t CKepMidiMap::GetAt(uint8_t index) const
{
    CVrxTraceScope trace(kFileId, 6);
    return IndexOk(index, 2) ? m_entries[index] : kUnmapped;
}

void CKepMidiMap::FillRange(uint8_t first, uint8_t last, uint8_t value)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IndexOk(first, 3) || !IndexOk(last, 4))
        return;
    for (int i = first; i <= last; ++i)
        m_entries[i] = value;
}

void CKepMidiMap::Offset(uint8_t index, int delta)
{
    CVrxTraceScope trace(kFileId, 8);
    // Wrapping can cross the mapped limit both ways: 120 plus 10 gives 130, which counts as
    // unmapped, and 128 minus 1 gives 127, which counts as mapped.
    if (IndexOk(index, 5))
        m_entries[index] = uint8_t(m_entries[index] + delta);
}

void CKepMidiMap::Copy(const CKepMidiMap& other)
{
    CVrxTraceScope trace(kFileId, 9);
    // memcpy must not be given overlapping memory, so copying a map to itself is skipped.
    if (&other != this)
        std::memcpy(m_entries, other.m_entries, sizeof m_entries);
}

void CKepMidiMap::Compose(const CKepMidiMap& first, const CKepMidiMap& second, uint8_t defaultValue)
{
    CVrxTraceScope trace(kFileId, 10);
    uint8_t result[kSize];
    for (int i = 0; i < kSize; ++i) {
        const uint8_t c = first.m_entries[i];
        // The test also keeps c inside the second table. With first[36] = 40 and second[40] = 50,
        // entry 36 becomes 50. An unmapped entry of second is copied as it is, not replaced by the
        // default.
        result[i] = c < kUnmapped ? second.m_entries[c] : defaultValue;
    }
    // Built aside so that either source may be this map.
    std::memcpy(m_entries, result, sizeof m_entries);
}

void CKepMidiMap::Invert(const CKepMidiMap& first, const CKepMidiMap& second, uint8_t defaultValue)
{
    CVrxTraceScope trace(kFileId, 11);
    uint8_t result[kSize];
    std::memset(result, defaultValue, sizeof result);
    for (int i = 0; i < kSize; ++i) {
        const uint8_t c = first.m_entries[i];
        // A slot that still holds the default counts as free. With identity as second, default 128
        // and both first[10] and first[20] equal to 60, entry 60 becomes 10 and is left alone at i
        // = 20.
        if (c < kUnmapped && result[c] == defaultValue)
            result[c] = second.m_entries[i];
    }
    std::memcpy(m_entries, result, sizeof m_entries);
}

// Compares exact bytes: searching for 128 finds an entry of 128 but not one of 130.
uint8_t CKepMidiMap::FindFirst(uint8_t value) const
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = 0; i < kSize; ++i)
        if (m_entries[i] == value)
            return uint8_t(i);
    return kUnmapped;
}

uint8_t CKepMidiMap::FindLast(uint8_t value) const
{
    CVrxTraceScope trace(kFileId, 13);
    for (int i = kSize - 1; i >= 0; --i)
        if (m_entries[i] == value)
            return uint8_t(i);
    return kUnmapped;
}

uint16_t CKepMidiMap::SumRange(uint8_t first, uint8_t last) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (!IndexOk(first, 6) || !IndexOk(last, 7))
        return 0;
    // Even 128 entries of 255 add up to 32640, so 16 bits are enough.
    uint16_t sum = 0;
    for (int i = first; i <= last; ++i)
        sum = uint16_t(sum + m_entries[i]);
    return sum;
}
