/*
 * Holds unique integers in ascending order in one vector, which is what lets Find use binary
 * search. Contains, GetBounds, Insert and Remove all start from Find; the calls that write at a
 * position compare with the neighbours instead, and bulk copies and merges go through the values
 * in order. A bad position raises an assertion and changes nothing.
 */
#include "framework/foundation/KepSortIndex.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 1157;
}

CKepSortIndex::~CKepSortIndex() = default;

int32_t CKepSortIndex::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index >= GetCount()) {
        AssertFail(201);
        return KEP_NONE;
    }
    return m_values[size_t(index)];
}

bool CKepSortIndex::Find(int32_t value, int& index) const
{
    CVrxTraceScope trace(kFileId, 2);
    // The answer stays within low to high. For 6 in 2, 5, 9 the middle 5 moves low to 2, then 9
    // moves high to 2, so the miss answers index 2, the place of the first greater member.
    int low = 0;
    int high = GetCount();
    while (low != high) {
        const int middle = (low + high) / 2;
        const int32_t member = m_values[size_t(middle)];
        if (member == value) {
            index = middle;
            return true;
        }
        if (member < value)
            low = middle + 1;
        else
            high = middle;
    }
    index = low;
    return false;
}

bool CKepSortIndex::Contains(int32_t value) const
{
    CVrxTraceScope trace(kFileId, 3);
    int index = 0;
    return Find(value, index);
}

void CKepSortIndex::GetBounds(int32_t value, int32_t lowDefault, int32_t highDefault, int32_t& lower,
    int32_t& upper) const
{
    CVrxTraceScope trace(kFileId, 4);
    int index = 0;
    // With members 2, 5, 9 and defaults 0 and 99, value 5 gives 5 and 9, value 6 also gives 5 and
    // 9, and value 9 gives 9 and 99.
    const bool found = Find(value, index);
    // index is the value's own position, or the first member above it.
    lower = found ? value : (index > 0 ? m_values[size_t(index - 1)] : lowDefault);
    const int above = found ? index + 1 : index;
    upper = above < GetCount() ? m_values[size_t(above)] : highDefault;
}

int CKepSortIndex::Insert(int32_t value)
{
    CVrxTraceScope trace(kFileId, 5);
    int index = 0;
    if (Find(value, index))
        return KEP_NONE;
    m_values.insert(m_values.begin() + index, value);
    return index;
}

void CKepSortIndex::InsertAt(int index, int32_t value)
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index > GetCount()) {
        AssertFail(208);
        return;
    }
    if (index > 0 && m_values[size_t(index - 1)] >= value) {
        AssertFail(209);
        return;
    }
    if (index < GetCount() && m_values[size_t(index)] <= value) {
        AssertFail(210);
        return;
    }
    m_values.insert(m_values.begin() + index, value);
}

void CKepSortIndex::Append(int32_t value)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!m_values.empty() && m_values.back() >= value) {
        AssertFail(180);
        return;
    }
    m_values.push_back(value);
}

bool CKepSortIndex::SetAt(int index, int32_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetCount()) {
        AssertFail(202);
        return false;
    }
    // A clash with a neighbour answers false without an assertion. The old value at the index is
    // not compared, so writing it again succeeds.
    if (index > 0 && m_values[size_t(index - 1)] >= value)
        return false;
    if (index + 1 < GetCount() && m_values[size_t(index + 1)] <= value)
        return false;
    m_values[size_t(index)] = value;
    return true;
}

void CKepSortIndex::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index >= GetCount()) {
        AssertFail(203);
        return;
    }
    m_values.erase(m_values.begin() + index);
}

void CKepSortIndex::Remove(int32_t value)
{
    CVrxTraceScope trace(kFileId, 10);
    int index = 0;
    if (Find(value, index))
        m_values.erase(m_values.begin() + index);
}

void CKepSortIndex::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 11);
    // Swapping with an empty temporary also releases the storage, which clear would keep.
    std::vector<int32_t>().swap(m_values);
}

void CKepSortIndex::OffsetFrom(int start, int32_t delta)
{
    CVrxTraceScope trace(kFileId, 12);
    if (start < 0 || start > GetCount()) {
        AssertFail(204);
        return;
    }
    // Nothing to shift, and the check below would read past the end.
    if (start == GetCount())
        return;
    // A shift down must not reach the member before the shifted part: the order would break.
    if (delta < 0 && start > 0 && int64_t{m_values[size_t(start - 1)]} >= int64_t{m_values[size_t(start)]} + delta) {
        AssertFail(205);
        return;
    }
    for (size_t i = size_t(start); i < m_values.size(); ++i)
        m_values[i] = int32_t(uint32_t(m_values[i]) + uint32_t(delta));
}

void CKepSortIndex::Scale(int32_t denominator, int32_t numerator)
{
    CVrxTraceScope trace(kFileId, 13);
    // A zero numerator would turn every member into 0 and end the strict order. The denominator
    // comes first in the list: Scale(2, 3) turns 10 into 15.
    if (denominator == 0 || numerator == 0) {
        AssertFail(206);
        return;
    }
    for (int32_t& member : m_values)
        member = MulDiv(member, numerator, denominator);
}

void CKepSortIndex::CopyFrom(const std::vector<int32_t>& values)
{
    CVrxTraceScope trace(kFileId, 14);
    // GetArray hands out this very vector, so a caller can pass it back; clearing it would lose
    // the values before they are read.
    if (&values == &m_values)
        return;
    m_values.clear();
    m_values.reserve(values.size());
    // 4, 7, 5, 9 becomes 4, 7, 9, with one assertion however many values are dropped.
    bool reported = false;
    for (int32_t value : values) {
        if (!m_values.empty() && value <= m_values.back()) {
            // Out of order: leave it out so that the index stays strictly ascending.
            if (!reported)
                AssertFail(207);
            reported = true;
            continue;
        }
        m_values.push_back(value);
    }
}

void CKepSortIndex::Copy(const CKepSortIndex& other)
{
    CVrxTraceScope trace(kFileId, 15);
    if (&other != this)
        m_values = other.m_values;
}

int CKepSortIndex::Merge(const CKepSortIndex& other)
{
    CVrxTraceScope trace(kFileId, 16);
    if (&other == this)
        return 0;
    // One ordered pass into a new buffer: linear in both sizes, whatever the interleaving.
    std::vector<int32_t> merged;
    merged.reserve(m_values.size() + other.m_values.size());
    int added = 0;
    size_t cursor = 0;
    for (int32_t value : other.m_values) {
        while (cursor < m_values.size() && m_values[cursor] < value)
            merged.push_back(m_values[cursor++]);
        // A shared member is not written here: the cursor stays on it, and a later turn or the
        // tail copy writes it once. Merging 2, 4, 9 into 1, 4, 8 gives 1, 2, 4, 8, 9 and answers
        // 2.
        if (cursor < m_values.size() && m_values[cursor] == value)
            continue;
        merged.push_back(value);
        ++added;
    }
    if (added == 0)
        return 0;
    merged.insert(merged.end(), m_values.begin() + std::ptrdiff_t(cursor), m_values.end());
    m_values.swap(merged);
    return added;
}
