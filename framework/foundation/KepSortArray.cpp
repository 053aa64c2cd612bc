/*
 * Keeps three vectors in step, so one index names the key, value and pointer of a single entry.
 * Adding finds the place by key, and the getters read entries back by position, answering 0 or
 * null after an assertion for a bad index.
 */
#include "framework/foundation/KepSortArray.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1158;
}

CKepSortArray::~CKepSortArray() = default;

void CKepSortArray::Add(uint32_t key, int32_t value, void* pointer)
{
    CVrxTraceScope trace(kFileId, 1);
    // Passing equal keys keeps their order of arrival: with keys 3, 5, 5 a new 5 goes in at index
    // 3.
    size_t index = 0;
    while (index < m_keys.size() && m_keys[index] <= key)
        ++index;
    const auto at = std::ptrdiff_t(index);
    m_keys.insert(m_keys.begin() + at, key);
    m_values.insert(m_values.begin() + at, value);
    m_pointers.insert(m_pointers.begin() + at, pointer);
}

uint32_t CKepSortArray::GetKeyAt(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetCount()) {
        AssertFail(1);
        return 0;
    }
    return m_keys[size_t(index)];
}

int32_t CKepSortArray::GetValueAt(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2);
        return 0;
    }
    return m_values[size_t(index)];
}

void* CKepSortArray::GetPointerAt(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount()) {
        AssertFail(3);
        return nullptr;
    }
    return m_pointers[size_t(index)];
}

void CKepSortArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 5);
    m_keys.clear();
    m_values.clear();
    m_pointers.clear();
}
