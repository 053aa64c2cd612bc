#include "framework/foundation/KepEventArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr uint16_t kFileId = 1001;

const KepEventKindMap* g_kindMap = nullptr;

// Tick arithmetic wraps like the 32-bit words it stands for instead of overflowing.
int32_t AddTicks(int32_t time, int32_t offset)
{
    return int32_t(uint32_t(time) + uint32_t(offset));
}
} // namespace

CKepEventArray::CKepEventArray(bool ordered)
    : m_ordered(ordered)
{
    CVrxTraceScope trace(kFileId, 1);
    if (g_kindMap == nullptr)
        AssertFail(41);
}

CKepEventArray::~CKepEventArray()
{
    CVrxTraceScope trace(kFileId, 2);
}

CKepEventArray::CKepEventArray(CKepEventArray&& other) noexcept
    : m_ordered(other.m_ordered)
    , m_times(std::move(other.m_times))
    , m_events(std::move(other.m_events))
{
    CVrxTraceScope trace(kFileId, 38);
    other.m_times.clear();
    other.m_events.clear();
}

CKepEventArray& CKepEventArray::operator=(CKepEventArray&& other) noexcept
{
    CVrxTraceScope trace(kFileId, 39);
    if (&other != this) {
        m_ordered = other.m_ordered;
        m_times = std::move(other.m_times);
        m_events = std::move(other.m_events);
        other.m_times.clear();
        other.m_events.clear();
    }
    return *this;
}

void CKepEventArray::SetKindMap(const KepEventKindMap* map)
{
    CVrxTraceScope trace(kFileId, 3);
    if (g_kindMap != nullptr) {
        AssertFail(48);
        return;
    }
    g_kindMap = map;
}

int32_t CKepEventArray::OrderKey(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 4);
    return g_kindMap != nullptr ? KepGetEventOrderKey(*g_kindMap, type) : 0;
}

int CKepEventArray::Insert(int32_t time, const CKepEventKernel* kernel, bool before)
{
    CVrxTraceScope trace(kFileId, 5);
    if (kernel == nullptr) {
        AssertFail(171);
        return KEP_NONE;
    }
    const int index = FindInsertIndex(time, kernel, before);
    auto record = std::make_unique<CKepEventKernel>();
    record->Copy(*kernel);
    m_times.insert(m_times.begin() + index, time);
    m_events.insert(m_events.begin() + index, std::move(record));
    return index;
}

void CKepEventArray::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!IndexOk(index)) {
        AssertFail(188);
        return;
    }
    m_times.erase(m_times.begin() + index);
    m_events.erase(m_events.begin() + index);
}

void CKepEventArray::SetAt(int index, const CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IndexOk(index) || kernel == nullptr) {
        AssertFail(204);
        return;
    }
    CKepEventKernel& record = *m_events[size_t(index)];
    if (m_ordered && record.GetType() != kernel->GetType()) {
        AssertFail(208);
        return;
    }
    record.Copy(*kernel);
}

void CKepEventArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 8);
    m_events.clear();
    m_events.shrink_to_fit();
    m_times.clear();
    m_times.shrink_to_fit();
}

void CKepEventArray::Copy(const CKepEventArray& source, bool keepFlags)
{
    CVrxTraceScope trace(kFileId, 9);
    if (&source == this) {
        // Copying onto itself must not empty the source first.
        if (!keepFlags)
            SetFlagsAll(0xFFFF, false);
        return;
    }
    RemoveAll();
    const size_t count = source.m_times.size();
    m_times.reserve(count);
    m_events.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto record = std::make_unique<CKepEventKernel>();
        record->Copy(*source.m_events[i]);
        if (!keepFlags)
            record->ClearFlags();
        m_times.push_back(source.m_times[i]);
        m_events.push_back(std::move(record));
    }
}

void CKepEventArray::ScaleTime(int32_t denominator, int32_t numerator)
{
    CVrxTraceScope trace(kFileId, 10);
    if (denominator == 0) {
        // MulDiv would answer -1 for every tick: the list would be lost.
        AssertFail(262);
        return;
    }
    for (size_t i = 0; i < m_times.size(); ++i) {
        m_times[i] = MulDiv(m_times[i], numerator, denominator);
        m_events[i]->ScaleInts(denominator, numerator, std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max());
    }
}

void CKepEventArray::AppendItem(std::string& text, int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    AppendHex32(text, uint32_t(m_times[size_t(index)]));
    text.push_back(',');
    m_events[size_t(index)]->AppendText(text);
}

void CKepEventArray::ToText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 12);
    text.clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0)
            text.push_back('|');
        AppendItem(text, i);
    }
}

void CKepEventArray::ToTextOf(std::string& text, std::span<const int> indices) const
{
    CVrxTraceScope trace(kFileId, 13);
    text.clear();
    bool first = true;
    for (int index : indices) {
        if (!IndexOk(index)) {
            AssertFail(301);
            continue;
        }
        if (!first)
            text.push_back('|');
        first = false;
        AppendItem(text, index);
    }
}

bool CKepEventArray::FromText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 14);
    RemoveAll();
    // One item per "|"-separated part: size the flat arrays once instead of growing them.
    const size_t items = size_t(std::count(text.begin(), text.end(), '|')) + 1;
    m_times.reserve(items);
    m_events.reserve(items);
    CKepEventKernel kernel;
    // A text out of time order would move the list's tail for every item, quadratic in its
    // length. From the first item that goes back in time on, the items are gathered (with
    // those already read) and inserted in time order at the end; a stable sort keeps the text
    // order within a tick, so the list comes out as if each item had been inserted in turn.
    std::vector<std::pair<int32_t, CKepEventKernel>> gathered;
    bool gathering = false;
    bool readAll = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        const size_t comma = item.find(',');
        uint32_t time = 0;
        const std::string_view rest = comma == std::string_view::npos ? std::string_view() : item.substr(comma + 1);
        if (!ScanHex32(item.substr(0, comma), time) || !kernel.FromText(rest)) {
            readAll = false;
            break;
        }
        if (!gathering && (m_times.empty() || int32_t(time) >= m_times.back())) {
            Insert(int32_t(time), &kernel, false);
            continue;
        }
        if (!gathering) {
            gathering = true;
            gathered.reserve(m_times.size() + 1);
            for (size_t i = 0; i < m_times.size(); ++i)
                gathered.emplace_back(m_times[i], *m_events[i]);
            RemoveAll();
        }
        gathered.emplace_back(int32_t(time), std::move(kernel));
    }
    // Sorting the positions moves no records.
    std::vector<uint32_t> order(gathered.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(),
        [&gathered](uint32_t a, uint32_t b) { return gathered[a].first < gathered[b].first; });
    for (const uint32_t i : order)
        Insert(gathered[i].first, &gathered[i].second, false);
    return readAll;
}

int32_t CKepEventArray::GetFirstTime() const
{
    CVrxTraceScope trace(kFileId, 18);
    return m_times.empty() ? KEP_NONE : m_times.front();
}

int32_t CKepEventArray::GetLastTime() const
{
    CVrxTraceScope trace(kFileId, 19);
    return m_times.empty() ? KEP_NONE : m_times.back();
}

int CKepEventArray::FindTime(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 20);
    const int count = GetCount();
    if (count == 0 || time <= m_times.front())
        return 0;
    if (time > m_times.back())
        return count;
    // The first time is below and the last at or above the time: search 1 .. count-1.
    int low = 1;
    int high = count - 1;
    while (low != high) {
        const int middle = (low + high) / 2;
        if (m_times[size_t(middle)] < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int CKepEventArray::FindAfter(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 21);
    return time == std::numeric_limits<int32_t>::max() ? GetCount() : FindTime(time + 1);
}

int CKepEventArray::FindInsertIndex(int32_t time, const CKepEventKernel* kernel, bool before) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (m_times.empty())
        return 0;
    int first = FindTime(time);
    int last = FindAfter(time);
    if (first == last || !m_ordered || kernel == nullptr)
        return before ? first : last;
    const int32_t key = OrderKey(kernel->GetType());
    while (first < last && OrderKey(m_events[size_t(first)]->GetType()) < key)
        ++first;
    if (first == last)
        return last;
    while (last > first && OrderKey(m_events[size_t(last - 1)]->GetType()) > key)
        --last;
    if (last == first)
        return first;
    return before ? first : last;
}

int CKepEventArray::CountRange(int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 23);
    const int first = from == KEP_NONE ? 0 : FindTime(from);
    const int last = to == KEP_NONE ? GetCount() : FindTime(to);
    return last > first ? last - first : 0;
}

int CKepEventArray::CountAt(int32_t time) const
{
    CVrxTraceScope trace(kFileId, 24);
    return FindAfter(time) - FindTime(time);
}

int CKepEventArray::FindType(uint32_t type, int start, bool forward) const
{
    CVrxTraceScope trace(kFileId, 25);
    if (!IndexOk(start))
        return KEP_NONE;
    const int step = forward ? 1 : -1;
    for (int i = start; IndexOk(i); i += step) {
        if (m_events[size_t(i)]->GetType() == type)
            return i;
    }
    return KEP_NONE;
}

int CKepEventArray::FindFlags(uint16_t mask, int start, bool forward) const
{
    CVrxTraceScope trace(kFileId, 26);
    if (!IndexOk(start))
        return KEP_NONE;
    const int step = forward ? 1 : -1;
    for (int i = start; IndexOk(i); i += step) {
        if (m_events[size_t(i)]->TestFlags(mask))
            return i;
    }
    return KEP_NONE;
}

bool CKepEventArray::TestFlagsAt(int index, uint16_t mask) const
{
    CVrxTraceScope trace(kFileId, 27);
    return IndexOk(index) && m_events[size_t(index)]->TestFlags(mask);
}

void CKepEventArray::SetFlagsAt(int index, uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 28);
    if (!IndexOk(index)) {
        AssertFail(469);
        return;
    }
    m_events[size_t(index)]->SetFlags(mask, set);
}

void CKepEventArray::SetFlagsAll(uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 29);
    for (auto& record : m_events)
        record->SetFlags(mask, set);
}

void CKepEventArray::ReplaceFlags(uint16_t oldMask, uint16_t newMask)
{
    CVrxTraceScope trace(kFileId, 30);
    for (auto& record : m_events) {
        if (record->TestFlags(oldMask)) {
            record->SetFlags(oldMask, false);
            record->SetFlags(newMask, true);
        }
    }
}

void CKepEventArray::InsertRange(const CKepEventArray& source, int32_t from, int32_t to, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 31);
    if (&source == this) {
        // Inserting a list into itself would walk events it is adding; work from a copy.
        CKepEventArray copy(m_ordered);
        copy.Copy(*this, true);
        InsertRange(copy, from, to, offset);
        return;
    }
    const int first = from == KEP_NONE ? 0 : source.FindTime(from);
    const int last = to == KEP_NONE ? source.GetCount() : source.FindTime(to);
    for (int i = first; i < last; ++i)
        Insert(AddTicks(source.m_times[size_t(i)], offset), source.m_events[size_t(i)].get(), false);
}

int CKepEventArray::MoveEvent(int index, int32_t time, bool before)
{
    CVrxTraceScope trace(kFileId, 32);
    if (!IndexOk(index)) {
        AssertFail(521);
        return KEP_NONE;
    }
    const int target = FindInsertIndex(time, m_events[size_t(index)].get(), before);
    if (target == index || target == index + 1) {
        m_times[size_t(index)] = time;
        return index;
    }
    // Insert takes a copy, so the record stays valid until it is removed below.
    const int inserted = Insert(time, m_events[size_t(index)].get(), before);
    if (inserted == KEP_NONE)
        return KEP_NONE;
    if (inserted <= index) {
        RemoveAt(index + 1);
        return inserted;
    }
    RemoveAt(index);
    return inserted - 1;
}

void CKepEventArray::RemoveType(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 33);
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (i < GetCount() && m_events[size_t(i)]->GetType() == type)
            RemoveAt(i);
    }
}

void CKepEventArray::RemoveByFlags(uint16_t mask, bool state)
{
    CVrxTraceScope trace(kFileId, 34);
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (i < GetCount() && m_events[size_t(i)]->TestFlags(mask) == state)
            RemoveAt(i);
    }
}

bool CKepEventArray::RemoveRangeOfType(int32_t from, int32_t to, uint32_t type, bool allBut)
{
    CVrxTraceScope trace(kFileId, 35);
    if (m_times.empty())
        return false;
    const int64_t low = from == KEP_NONE ? m_times.front() : from;
    const int64_t high = to == KEP_NONE ? int64_t{m_times.back()} + 1 : to;
    if (low >= high)
        return false;
    const int first = FindTime(int32_t(low));
    const int last = high > std::numeric_limits<int32_t>::max() ? GetCount() : FindTime(int32_t(high));
    bool removed = false;
    for (int i = last - 1; i >= first; --i) {
        if (i >= GetCount())
            continue;
        const uint32_t kind = m_events[size_t(i)]->GetType();
        if (type == 0 || (kind == type) != allBut) {
            RemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

bool CKepEventArray::RemoveRange(int32_t from, int32_t to)
{
    CVrxTraceScope trace(kFileId, 36);
    return RemoveRangeOfType(from, to, 0, false);
}

void CKepEventArray::ShiftTimes(int32_t offset)
{
    CVrxTraceScope trace(kFileId, 37);
    for (int32_t& time : m_times)
        time = AddTicks(time, offset);
}
