/*
 * Keeps a row of owned cells that follow each other from tick 0 without gaps. Three members must
 * agree: the cells, m_starts with the sum of the lengths before each cell, and m_total with the
 * sum of all lengths. Cells of 1920, 960 and 1920 ticks give starts 0, 1920 and 2880 and a total
 * of 4800. Single edits shift the later starts by the change in length, while bulk resets fill the
 * cells and then call RebuildStarts. Subclasses supply the cell class through GetSegmentClass, and
 * adding or storing a cell checks against it.
 */
#include "music/tracks/RynSegmentArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"

#include <typeinfo>

namespace {
constexpr uint16_t kFileId = 3118;
}  // namespace

CRynSegmentArray::CRynSegmentArray() = default;

CRynSegmentArray::~CRynSegmentArray() = default;

// The base version reads none of the events: it leaves one cell of the given length, clears the
// setting if there is one, and returns the number of events, 0 for null.
int CRynSegmentArray::Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution,
                            int32_t length, bool, CKepEventArray*) {
    CVrxTraceScope trace(kFileId, 1);
    ResetSingle(length, resolution, CRynSegment::kFillEvents);
    if (setting != nullptr)
        setting->Reset();
    return events != nullptr ? events->GetCount() : 0;
}

// The empty range tells the caller that no ticks changed; subclasses that react to harmony
// override this.
KepRange CRynSegmentArray::RefreshFromContext(const RynHarmonyChange&) {
    CVrxTraceScope trace(kFileId, 16);
    return KepNoneRange;
}

KepRange CRynSegmentArray::ApplyPartChange(const CKepEventKernel*, bool, const CRynFormulaSettings*) {
    CVrxTraceScope trace(kFileId, 17);
    return KepNoneRange;
}

void CRynSegmentArray::CollectHarmonyMasks(CKepValueMap&) const {}

void CRynSegmentArray::CollectHarmonyUse(CKepValueMap&, const KepRange&) const {}

void CRynSegmentArray::CollectConflicts(std::vector<int32_t>& ticks, bool, const CRynSegmentArray&) const {
    CVrxTraceScope trace(kFileId, 18);
    // Cleared so that a vector the caller reuses holds no ticks from an earlier query.
    ticks.clear();
}

// The array keeps ownership: the pointer dies when its cell is replaced or removed. A caller that
// changes the cell's length through it must follow with SetAt on the same cell, or the starts go
// stale.
CRynSegment* CRynSegmentArray::GetAt(int index) const {
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetCount()) {
        AssertFail(215);
        return nullptr;
    }
    return m_segments[size_t(index)].get();
}

int32_t CRynSegmentArray::GetStart(int index) const {
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetCount()) {
        AssertFail(507);
        return KEP_NONE;
    }
    return m_starts.GetAt(index);
}

int32_t CRynSegmentArray::GetLength(int index) const {
    CVrxTraceScope trace(kFileId, 19);
    const CRynSegment* segment = GetAt(index);
    return segment != nullptr ? segment->GetLength() : 0;
}

KepRange CRynSegmentArray::GetRange(int index) const {
    CVrxTraceScope trace(kFileId, 13);
    if (index < 0 || index >= GetCount()) {
        AssertFail(578);
        return KepNoneRange;
    }
    const int32_t start = m_starts.GetAt(index);
    // The end is exclusive and equals the start of the next cell.
    return {start, start + m_segments[size_t(index)]->GetLength()};
}

// KEP_NONE leaves a side open: with cells of 1920, 960 and 1920 ticks, first = 1 and last =
// KEP_NONE give 1920 to 4800. Given indexes must exist and be in order, otherwise the result is
// KepNoneRange.
KepRange CRynSegmentArray::GetSpan(int first, int last) const {
    CVrxTraceScope trace(kFileId, 2);
    if (first != KEP_NONE && (first < 0 || first >= GetCount())) {
        AssertFail(593);
        return KepNoneRange;
    }
    if (last != KEP_NONE && (last < 0 || last >= GetCount())) {
        AssertFail(594);
        return KepNoneRange;
    }
    if (first != KEP_NONE && last != KEP_NONE && last < first) {
        AssertFail(595);
        return KepNoneRange;
    }
    const int32_t from = first == KEP_NONE ? 0 : GetStart(first);
    const int32_t to = last == KEP_NONE ? m_total : GetRange(last).last;
    return {from, to};
}

int CRynSegmentArray::IndexAt(int32_t tick, bool exact) const {
    CVrxTraceScope trace(kFileId, 20);
    // The tick at m_total already lies behind the last cell, so it has no index.
    if (tick < 0 || tick >= m_total || m_segments.empty())
        return KEP_NONE;
    int index = 0;
    if (m_starts.Find(tick, index))
        return index;
    // On a miss Find leaves the index of the first start after the tick, so the cell holding it is
    // one before. With starts 0, 1920 and 2880, tick 2000 yields 2 and thus cell 1. The first
    // start is 0, so the result cannot fall below 0.
    return exact ? KEP_NONE : index - 1;
}

bool CRynSegmentArray::IsBoundary(int32_t tick) const {
    CVrxTraceScope trace(kFileId, 21);
    // The section's end counts as a boundary although no cell starts there.
    return tick == m_total || m_starts.Contains(tick);
}

std::unique_ptr<CRynSegment> CRynSegmentArray::CreateSegment() const {
    CVrxTraceScope trace(kFileId, 22);
    return std::unique_ptr<CRynSegment>(GetSegmentClass().create());
}

bool CRynSegmentArray::IsOfSegmentClass(const CRynSegment* segment) const {
    CVrxTraceScope trace(kFileId, 23);
    // The type must match exactly, so a class derived from the cell class is refused too. The null
    // test comes first because typeid on a dereferenced null pointer throws.
    return segment != nullptr && typeid(*segment) == *GetSegmentClass().type;
}

uint32_t CRynSegmentArray::GetTraits() const {
    CVrxTraceScope trace(kFileId, 24);
    return GetKindTraits(GetKind());
}

// The first match wins: a style takes plain events whatever the kind, then autostyle if both asked
// for and supported, then repeat for kinds whose new cells repeat.
uint16_t CRynSegmentArray::GetDefaultFillMode(bool autostyle, bool style) const {
    CVrxTraceScope trace(kFileId, 25);
    if (style)
        return CRynSegment::kFillEvents;
    const uint32_t traits = GetTraits();
    if (autostyle && KindHasAutostyle(traits))
        return CRynSegment::kFillAutostyle;
    if (KindHasRepeat(traits) && KindRepeatsNewCells(traits))
        return CRynSegment::kFillRepeat;
    return CRynSegment::kFillEvents;
}

// Appends a copy, and the caller keeps its segment. Returns the length added, or 0 when the class
// does not match.
int32_t CRynSegmentArray::Add(const CRynSegment& segment) {
    CVrxTraceScope trace(kFileId, 3);
    if (!IsOfSegmentClass(&segment)) {
        AssertFail(358);
        return 0;
    }
    auto copy = CreateSegment();
    copy->Copy(segment, true);
    const int32_t length = copy->GetLength();
    InsertOwned(GetCount(), std::move(copy));
    return length;
}

// Takes the segment over even on refusal, when it is destroyed on return. The length is read
// before the move empties the pointer.
int32_t CRynSegmentArray::Add(std::unique_ptr<CRynSegment> segment) {
    CVrxTraceScope trace(kFileId, 14);
    if (segment == nullptr || !IsOfSegmentClass(segment.get())) {
        AssertFail(358);
        return 0;
    }
    const int32_t length = segment->GetLength();
    InsertOwned(GetCount(), std::move(segment));
    return length;
}

void CRynSegmentArray::InsertAt(int index, const CRynSegment& segment) {
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index > GetCount()) {
        AssertFail(378);
        return;
    }
    if (!IsOfSegmentClass(&segment)) {
        AssertFail(379);
        return;
    }
    auto copy = CreateSegment();
    copy->Copy(segment, true);
    InsertOwned(index, std::move(copy));
}

// Callers must pass a non-null segment and an index from 0 to the count; nothing is checked here.
void CRynSegmentArray::InsertOwned(int index, std::unique_ptr<CRynSegment> segment) {
    CVrxTraceScope trace(kFileId, 26);
    const int32_t length = segment->GetLength();
    // Taken before anything shifts; an append has no start to read at index and begins at the
    // total.
    const int32_t start = index == GetCount() ? m_total : m_starts.GetAt(index);
    m_segments.insert(m_segments.begin() + index, std::move(segment));
    // Shifting comes before inserting, or the new cell's own start would move as well. Inserting
    // 960 ticks at index 1 of starts 0 and 1920 moves the second to 2880 and then gives 0, 1920,
    // 2880.
    m_starts.OffsetFrom(index, length);
    m_starts.InsertAt(index, start);
    m_total += length;
}

void CRynSegmentArray::SetAt(int index, const CRynSegment& segment) {
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount()) {
        AssertFail(407);
        return;
    }
    if (!IsOfSegmentClass(&segment)) {
        AssertFail(408);
        return;
    }
    // The old length of a cell edited in place is gone, so StoreAt would find a difference of 0
    // and leave the starts wrong; they are summed afresh instead.
    if (&segment == m_segments[size_t(index)].get()) {
        // The stored cell itself, changed in place: only the starts after it need to follow.
        RebuildStarts();
        return;
    }
    auto copy = CreateSegment();
    copy->Copy(segment, true);
    StoreAt(index, std::move(copy));
}

void CRynSegmentArray::StoreAt(int index, std::unique_ptr<CRynSegment> segment) {
    CVrxTraceScope trace(kFileId, 27);
    // Must be computed while the old cell still exists. Going from 1920 to 960 ticks gives -960,
    // which moves the later starts and the total but not this cell's own start.
    const int32_t delta = segment->GetLength() - m_segments[size_t(index)]->GetLength();
    m_segments[size_t(index)] = std::move(segment);
    if (delta != 0) {
        m_starts.OffsetFrom(index + 1, delta);
        m_total += delta;
    }
}

void CRynSegmentArray::RemoveAt(int index) {
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetCount()) {
        AssertFail(430);
        return;
    }
    const int32_t length = m_segments[size_t(index)]->GetLength();
    m_segments.erase(m_segments.begin() + index);
    m_starts.RemoveAt(index);
    // After the removal the following cell sits at index, so the shift begins there and not at
    // index + 1.
    m_starts.OffsetFrom(index, -length);
    m_total -= length;
}

void CRynSegmentArray::RemoveAll() {
    CVrxTraceScope trace(kFileId, 28);
    m_segments.clear();
    m_starts.RemoveAll();
    m_total = 0;
}

void CRynSegmentArray::RebuildStarts() {
    CVrxTraceScope trace(kFileId, 29);
    std::vector<int32_t> starts;
    starts.reserve(m_segments.size());
    int32_t position = 0;
    for (const auto& segment : m_segments) {
        starts.push_back(position);
        position += segment->GetLength();
    }
    m_starts.CopyFrom(starts);
    m_total = position;
}

void CRynSegmentArray::CopyFrom(const CRynSegmentArray& other) {
    CVrxTraceScope trace(kFileId, 7);
    if (typeid(other) != typeid(*this)) {
        AssertFail(454);
        return;
    }
    // Without this test RemoveAll would empty the source before it is copied.
    if (&other == this)
        return;
    RemoveAll();
    m_segments.reserve(other.m_segments.size());
    for (const auto& segment : other.m_segments) {
        auto copy = CreateSegment();
        copy->Copy(*segment, true);
        m_segments.push_back(std::move(copy));
    }
    m_starts.Copy(other.m_starts);
    m_total = other.m_total;
}

// Moves the cells instead of copying them and leaves the other array empty. Pointers to the cells
// stay valid, but this array now owns them.
void CRynSegmentArray::TakeFrom(CRynSegmentArray& other) {
    CVrxTraceScope trace(kFileId, 15);
    if (typeid(other) != typeid(*this)) {
        AssertFail(454);
        return;
    }
    if (&other == this)
        return;
    RemoveAll();
    m_segments.swap(other.m_segments);
    m_starts.Copy(other.m_starts);
    m_total = other.m_total;
    other.RemoveAll();
}

void CRynSegmentArray::ResetSingle(int32_t length, int32_t resolution, uint16_t fillMode) {
    CVrxTraceScope trace(kFileId, 8);
    RemoveAll();
    auto segment = CreateSegment();
    segment->SetLength(length, resolution);
    segment->SetFillMode(fillMode);
    InsertOwned(0, std::move(segment));
}

// The old cells go first, so a refused count or length leaves the array empty.
void CRynSegmentArray::ResetBars(int32_t count, int32_t length, int32_t resolution, bool autostyle, bool style) {
    CVrxTraceScope trace(kFileId, 9);
    RemoveAll();
    // The count and length may come from a file: a section holds at most 999 bars.
    if (count < 0 || count > kMaxCells || length <= 0 || int64_t(count) * length > INT32_MAX)
        return;
    const uint16_t mode = GetDefaultFillMode(autostyle, style);
    for (int32_t i = 0; i < count; ++i) {
        auto segment = CreateSegment();
        segment->SetLength(length, resolution);
        segment->SetFillMode(mode);
        m_segments.push_back(std::move(segment));
    }
    RebuildStarts();
}

// The model must be another array, since this one is emptied before the model is read. The
// resolution of the model's first cell is used for all new cells, and the fill mode follows this
// array's own kind.
void CRynSegmentArray::ResetLike(const CRynSegmentArray& model, bool autostyle, bool style) {
    CVrxTraceScope trace(kFileId, 10);
    RemoveAll();
    if (model.IsEmpty())
        return;
    const int32_t resolution = model.m_segments.front()->GetResolution();
    const uint16_t mode = GetDefaultFillMode(autostyle, style);
    const auto make = [&](int32_t length) {
        auto segment = CreateSegment();
        segment->SetLength(length, resolution);
        segment->SetFillMode(mode);
        m_segments.push_back(std::move(segment));
    };
    // Such a kind gets a single cell over the model's whole length; the others repeat its cell
    // lengths one by one.
    if (KindStartsAsOneCell(GetTraits())) {
        make(model.GetTotalLength());
    } else {
        for (const auto& cell : model.m_segments)
            make(cell->GetLength());
    }
    RebuildStarts();
}

// Open sides are filled in before clamping: with a total of 4800, -100 to 6000 becomes 0 to 4800.
// A first tick beyond the total is not pulled back, so the range can come out with its start above
// its end.
KepRange CRynSegmentArray::ResolveRange(int32_t first, int32_t end) const {
    CVrxTraceScope trace(kFileId, 30);
    int32_t from = first == KEP_NONE ? 0 : first;
    int32_t to = end == KEP_NONE ? m_total : end;
    from = std::max(from, 0);
    to = std::min(to, m_total);
    return {from, to};
}
