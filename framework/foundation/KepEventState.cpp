/*
 * Keeps a set of event records with one record per kind, in the order in which the kinds first
 * came. SetEvent holds that rule for single records, and Append, Copy and SetValues all go through
 * it; FromText applies the same rule with its own index of positions. Lookups by kind are linear
 * searches, and the value getters answer 0 for an absent kind. The kind map has to be handed over
 * through SetKindMap before the first state is constructed, or the constructor raises an
 * assertion.
 */
#include "framework/foundation/KepEventState.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 1154;

// Shared by all states and set once. Only the pointer is kept, and the code here tests it for null
// without reading the map.
const KepEventKindMap* g_kindMap = nullptr;
} // namespace

CKepEventState::CKepEventState(bool ordered)
    : m_ordered(ordered)
{
    CVrxTraceScope trace(kFileId, 1);
    if (g_kindMap == nullptr)
        AssertFail(33);
}

CKepEventState::~CKepEventState()
{
    CVrxTraceScope trace(kFileId, 2);
}

CKepEventState::CKepEventState(const CKepEventState& other)
    : m_ordered(other.m_ordered)
{
    CVrxTraceScope trace(kFileId, 3);
    Append(other);
}

CKepEventState& CKepEventState::operator=(const CKepEventState& other)
{
    CVrxTraceScope trace(kFileId, 4);
    // Takes over the records only; the ordered flag given at construction stays as it was.
    Copy(other);
    return *this;
}

void CKepEventState::SetKindMap(const KepEventKindMap* map)
{
    CVrxTraceScope trace(kFileId, 5);
    // The first map stays in force; a second call is refused with an assertion.
    if (g_kindMap != nullptr) {
        AssertFail(57);
        return;
    }
    g_kindMap = map;
}

CKepEventKernel* CKepEventState::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetCount()) {
        AssertFail(95);
        return nullptr;
    }
    // The state still owns the record. Its address survives additions, since the vector holds
    // pointers, and ends with the record's removal.
    return m_records[size_t(index)].get();
}

int CKepEventState::FindIndex(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 7);
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]->GetType() == type)
            return int(i);
    }
    return KEP_NONE;
}

CKepEventKernel* CKepEventState::Find(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 8);
    const int index = FindIndex(type);
    return index == KEP_NONE ? nullptr : m_records[size_t(index)].get();
}

uint32_t CKepEventState::GetDword(uint32_t type, int index) const
{
    CVrxTraceScope trace(kFileId, 9);
    const CKepEventKernel* kernel = Find(type);
    return kernel != nullptr ? kernel->GetDword(index) : 0u;
}

uint16_t CKepEventState::GetWord(uint32_t type, int index) const
{
    CVrxTraceScope trace(kFileId, 10);
    const CKepEventKernel* kernel = Find(type);
    return kernel != nullptr ? kernel->GetWord(index) : uint16_t(0);
}

uint8_t CKepEventState::GetByte(uint32_t type, int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    const CKepEventKernel* kernel = Find(type);
    return kernel != nullptr ? kernel->GetByte(index) : uint8_t(0);
}

void CKepEventState::SetEvent(const CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 12);
    if (kernel == nullptr) {
        AssertFail(247);
        return;
    }
    if (CKepEventKernel* present = Find(kernel->GetType())) {
        // Overwritten in place, so the index and any pointer to this record stay valid while its
        // content changes.
        present->Copy(*kernel);
        return;
    }
    auto record = std::make_unique<CKepEventKernel>();
    record->Copy(*kernel);
    m_records.push_back(std::move(record));
}

void CKepEventState::Copy(const CKepEventState& other)
{
    CVrxTraceScope trace(kFileId, 13);
    // Without this test a self-copy would empty the source before reading it.
    if (&other == this)
        return;
    RemoveAll();
    Append(other);
}

void CKepEventState::Append(const CKepEventState& other)
{
    CVrxTraceScope trace(kFileId, 14);
    if (&other == this)
        return;
    // Kinds present in both take the other state's values but keep their place here: A, B with B,
    // C appended gives A, B, C, with B's values from the other state.
    for (const auto& record : other.m_records)
        SetEvent(record.get());
}

void CKepEventState::SetValues(int count, const uint32_t (*triples)[3], bool clearFirst)
{
    CVrxTraceScope trace(kFileId, 15);
    if (clearFirst)
        RemoveAll();
    CKepEventKernel kernel;
    for (int row = 0; row < count; ++row) {
        const uint32_t type = triples[row][0];
        const int values = KepEventValueCount(type);
        // A row has room for two values only. A kind with more is skipped with an assertion, and
        // the rows after it are still processed.
        if (values > 2) {
            AssertFail(368);
            continue;
        }
        kernel.SetType(type);
        // Columns the kind does not use are ignored: for a kind of one value, the row {kind, 5, 9}
        // stores 5 and drops 9.
        if (values >= 1)
            kernel.SetDword(0, triples[row][1]);
        if (values == 2)
            kernel.SetDword(1, triples[row][2]);
        SetEvent(&kernel);
    }
}

void CKepEventState::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 16);
    if (index < 0 || index >= GetCount()) {
        AssertFail(301);
        return;
    }
    // Destroys the record and moves the later ones down by one index.
    m_records.erase(m_records.begin() + index);
}

bool CKepEventState::Remove(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 17);
    const int index = FindIndex(type);
    if (index == KEP_NONE)
        return false;
    RemoveAt(index);
    return true;
}

void CKepEventState::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 18);
    m_records.clear();
}

bool CKepEventState::IsEqual(const CKepEventState& other) const
{
    CVrxTraceScope trace(kFileId, 19);
    if (GetCount() != other.GetCount())
        return false;
    // One direction is enough: the counts are equal and no kind occurs twice, so when each record
    // here finds its match, the other state has none left over.
    for (const auto& record : m_records) {
        const CKepEventKernel* match = other.Find(record->GetType());
        if (match == nullptr || !record->IsEqual(*match))
            return false;
    }
    return true;
}

void CKepEventState::ToText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 20);
    text.clear();
    for (const auto& record : m_records) {
        // Tells the first item from later ones, which works only because the text was cleared
        // above.
        if (!text.empty())
            text.push_back('|');
        record->AppendText(text);
    }
}

bool CKepEventState::FromText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepEventKernel kernel;
    // The kinds held, by position: searching the records for every item of a long text of
    // many kinds would take time quadratic in its length.
    std::unordered_map<uint32_t, size_t> positions;
    for (size_t i = 0; i < m_records.size(); ++i)
        positions.emplace(m_records[i]->GetType(), i);
    size_t start = 0;
    // For "A|B" the start runs 0, 2, 4 and the loop ends as 4 exceeds 3. A start equal to the
    // size, after a trailing bar, gives an empty item, which is skipped like the one in "A||B".
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        if (!kernel.FromText(item))
            return false;
        // As SetEvent: copied over the record of its kind in place, else appended.
        const auto [at, added] = positions.emplace(kernel.GetType(), m_records.size());
        if (added)
            m_records.push_back(std::make_unique<CKepEventKernel>(kernel));
        else
            m_records[at->second]->Copy(kernel);
    }
    return true;
}
