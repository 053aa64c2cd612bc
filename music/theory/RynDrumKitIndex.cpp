/*
 * Keeps an ordered list of drum pitches and, beside it, a 128-entry table that gives each pitch
 * its row. The two are inverses of each other: an edit that shifts rows ends in Reindex, which
 * rewrites the table from the first changed row on. Edits refuse a pitch that is already listed,
 * so a pitch has at most one row. Build refills both from a kit event and a map of used pitches.
 */
#include "music/theory/RynDrumKitIndex.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "platform/core/MulDiv.h"

#include <cstring>

namespace {
constexpr uint16_t kFileId = 2116;
constexpr uint32_t kKitKind = 0x35800000;
// Pitches are unique, so rows run no higher than 127 and 255 cannot be mistaken for one.
constexpr uint8_t kNoRow = 255;
} // namespace

CRynDrumKitIndex::CRynDrumKitIndex()
{
    CVrxTraceScope trace(kFileId, 1);
    std::memset(m_rowOfPitch, kNoRow, sizeof m_rowOfPitch);
}

void CRynDrumKitIndex::Clear()
{
    CVrxTraceScope trace(kFileId, 2);
    m_rows.clear();
    std::memset(m_rowOfPitch, kNoRow, sizeof m_rowOfPitch);
}

int32_t CRynDrumKitIndex::GetRow(int pitch) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (pitch < 0 || pitch > 127) {
        AssertFail(140);
        return KEP_NONE;
    }
    return m_rowOfPitch[pitch] == kNoRow ? KEP_NONE : m_rowOfPitch[pitch];
}

int CRynDrumKitIndex::GetCount() const
{
    CVrxTraceScope trace(kFileId, 4);
    return int(m_rows.size());
}

int CRynDrumKitIndex::GetPitch(int row) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (row < 0 || row >= GetCount()) {
        AssertFail(129);
        // 128 is one past the last valid pitch, so a caller can tell it from a real drum.
        return 128;
    }
    return m_rows[size_t(row)];
}

const std::vector<uint8_t>& CRynDrumKitIndex::GetPitches() const
{
    CVrxTraceScope trace(kFileId, 6);
    return m_rows;
}

void CRynDrumKitIndex::Add(int pitch)
{
    CVrxTraceScope trace(kFileId, 7);
    if (pitch < 0 || pitch > 127) {
        AssertFail(166);
        return;
    }
    if (m_rowOfPitch[pitch] != kNoRow) {
        AssertFail(167);
        return;
    }
    m_rowOfPitch[pitch] = uint8_t(m_rows.size());
    m_rows.push_back(uint8_t(pitch));
}

void CRynDrumKitIndex::InsertAt(int row, int pitch)
{
    CVrxTraceScope trace(kFileId, 8);
    // A row equal to the count is allowed and appends.
    if (row < 0 || row > GetCount()) {
        AssertFail(188);
        return;
    }
    if (pitch < 0 || pitch > 127) {
        AssertFail(186);
        return;
    }
    if (m_rowOfPitch[pitch] != kNoRow) {
        AssertFail(187);
        return;
    }
    m_rows.insert(m_rows.begin() + row, uint8_t(pitch));
    Reindex(row);
}

void CRynDrumKitIndex::RemoveAt(int row)
{
    CVrxTraceScope trace(kFileId, 9);
    if (row < 0 || row >= GetCount()) {
        AssertFail(221);
        return;
    }
    // The table entry is cleared before the erase, because afterwards this row holds the next drum
    // or none.
    m_rowOfPitch[m_rows[size_t(row)]] = kNoRow;
    m_rows.erase(m_rows.begin() + row);
    Reindex(row);
}

void CRynDrumKitIndex::Move(int row, bool up)
{
    CVrxTraceScope trace(kFileId, 10);
    if (row < 0 || row >= GetCount()) {
        AssertFail(243);
        return;
    }
    if ((up && row == 0) || (!up && row == GetCount() - 1)) {
        AssertFail(244);
        return;
    }
    int pitch = m_rows[size_t(row)];
    RemoveAt(row);
    // InsertAt refuses a listed pitch, so the drum has to be taken out first. Moving row 0 of {36,
    // 38, 42} down leaves {38, 42}, and inserting at 1 gives {38, 36, 42}.
    InsertAt(up ? row - 1 : row + 1, pitch);
}

bool CRynDrumKitIndex::Build(const CKepEventKernel* kit, const CKepMidiMap* used)
{
    CVrxTraceScope trace(kFileId, 11);
    Clear();
    if (kit != nullptr) {
        if (kit->GetType() != kKitKind) {
            AssertFail(82);
        } else {
            // Outside data: a drum listed twice or out of range is skipped, not a fault.
            for (int i = 0; i < kit->GetDataSize(); ++i) {
                uint8_t pitch = kit->GetDataByte(i);
                if (pitch < 128 && m_rowOfPitch[pitch] == kNoRow)
                    Add(pitch);
            }
        }
    }
    bool added = false;
    // This runs even when the kit is null or of the wrong kind. Its drums follow the kit's, in
    // ascending pitch order.
    if (used != nullptr) {
        for (int pitch = 0; pitch < 128; ++pitch) {
            if (used->GetAt(pitch) == 1 && m_rowOfPitch[pitch] == kNoRow) {
                Add(pitch);
                added = true;
            }
        }
    }
    return added;
}

void CRynDrumKitIndex::Reindex(int fromRow)
{
    CVrxTraceScope trace(kFileId, 12);
    for (size_t row = size_t(fromRow); row < m_rows.size(); ++row)
        m_rowOfPitch[m_rows[row]] = uint8_t(row);
}
