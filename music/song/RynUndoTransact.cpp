/*
 * Holds the saved items of one operation together with the view selection on either side of it,
 * and derives from the operation code how the transaction is to be treated. Items are appended as
 * changes happen, and that order carries meaning: Compact keeps the earlier of two items for the
 * same state. CanMergeInto compares a finished transaction with the one on top of the stack.
 */
#include "music/song/RynUndoTransact.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2153;
} // namespace

CRynUndoTransact::CRynUndoTransact(uint16_t code) : m_code(code) {}

CRynUndoTransact::~CRynUndoTransact() = default;

uint16_t CRynUndoTransact::GetZoneId(bool after) const
{
    CVrxTraceScope trace(kFileId, 8);
    return Side(after).zoneId;
}

const RynCell& CRynUndoTransact::GetCell(bool after) const
{
    CVrxTraceScope trace(kFileId, 9);
    return Side(after).cell;
}

const RynCellRange& CRynUndoTransact::GetRange(bool after) const
{
    CVrxTraceScope trace(kFileId, 10);
    return Side(after).range;
}

const std::vector<int32_t>* CRynUndoTransact::GetEvents(bool after) const
{
    CVrxTraceScope trace(kFileId, 11);
    return Side(after).events.get();
}

void CRynUndoTransact::SetSelection(bool after, uint16_t zoneId, const RynCell& cell, const RynCellRange& range,
                                    const std::vector<int32_t>* events)
{
    CVrxTraceScope trace(kFileId, 1);
    Selection& side = Side(after);
    side.zoneId = zoneId;
    side.cell = cell;
    side.range = range;
    // The event list is copied, so the caller's vector need not outlive the call; null drops a
    // list stored earlier.
    side.events = events ? std::make_unique<std::vector<int32_t>>(*events) : nullptr;
}

const CRynUndoItem* CRynUndoTransact::GetItem(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(93);
        return nullptr;
    }
    return m_items[size_t(index)].get();
}

// Takes ownership. The item must not be null, because Compact and CanMergeInto dereference it.
void CRynUndoTransact::AddItem(std::unique_ptr<CRynUndoItem> item)
{
    CVrxTraceScope trace(kFileId, 3);
    m_items.push_back(std::move(item));
}

// Later items move down by one, so indexes held by the caller shift.
void CRynUndoTransact::RemoveItem(int index)
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(479);
        return;
    }
    m_items.erase(m_items.begin() + index);
}

bool CRynUndoTransact::IsMergeable() const
{
    CVrxTraceScope trace(kFileId, 12);
    return (m_code >= 114 && m_code <= 117) || m_code == 140;
}

// False for codes 111 to 117 and 139. The mergeable code 140 is not among them, so it does restore
// the selection.
bool CRynUndoTransact::RestoresSelection() const
{
    CVrxTraceScope trace(kFileId, 13);
    return !(m_code >= 111 && m_code <= 117) && m_code != 139;
}

bool CRynUndoTransact::ChangesStructure() const
{
    CVrxTraceScope trace(kFileId, 14);
    return (m_code >= 104 && m_code <= 108) || m_code == 141;
}

// Both transactions must have the same code and exactly one item of the same kind. Part values
// must also agree in track id, so changes to different tracks remain separate undo steps.
bool CRynUndoTransact::CanMergeInto(const CRynUndoTransact& top) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (!IsMergeable() || top.m_code != m_code || m_items.size() != 1 || top.m_items.size() != 1)
        return false;
    const CRynUndoItem& mine = *m_items[0];
    const CRynUndoItem& theirs = *top.m_items[0];
    if (mine.GetKind() != theirs.GetKind())
        return false;
    switch (mine.GetKind()) {
    case CRynUndoItem::kMasterValue:
    case CRynUndoItem::kStaffSettings:
        return true;
    case CRynUndoItem::kPartValue:
        return mine.GetTrackId() == theirs.GetTrackId();
    default:
        return false;
    }
}

// The operation code stays; only selections and items go.
void CRynUndoTransact::Clear()
{
    CVrxTraceScope trace(kFileId, 6);
    m_before = Selection();
    m_after = Selection();
    m_items.clear();
}

void CRynUndoTransact::Compact()
{
    CVrxTraceScope trace(kFileId, 7);
    // Mark first, remove once: the earliest saved state of each piece survives.
    std::vector<bool> redundant(m_items.size(), false);
    // Runs from the last item down to index 1, as the first has nothing before it. For items A, B,
    // A2 where A covers A2, only index 2 is marked and A, B remain.
    for (size_t r = m_items.size(); r-- > 1;) {
        for (size_t s = r; s-- > 0;) {
            if (m_items[s]->Covers(*m_items[r])) {
                redundant[r] = true;
                break;
            }
        }
    }
    size_t kept = 0;
    // Survivors slide forward in their original order. While kept equals i an item is moved onto
    // itself, which leaves a unique_ptr unchanged.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!redundant[i])
            m_items[kept++] = std::move(m_items[i]);
    }
    m_items.resize(kept);
}
