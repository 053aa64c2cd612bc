/*
 * Holds a grid of 16-bit cells, a row per active type and twelve columns for the roots, and
 * translates it to and from lists of pattern keys. Load builds the rows, which then stay fixed
 * until the next Load or RemoveAll; the setters and list readers change cells only. SelectPatterns
 * and GetSelectedPatterns are the two directions for an on/off selection, while SetValues takes
 * over the values of a list. List keys find their row by the root-free mask, so a grid must be
 * loaded before a list can reach its rows.
 */
#include "music/tools/model/RynMatrixData.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2213;

// Columns are numbered from 1 but stored at pitchClass - 1, so 0 and 13 would both fall outside
// the twelve cells.
bool IsPitchClass(int pitchClass)
{
    CVrxTraceScope trace(kFileId, 12);
    return pitchClass >= 1 && pitchClass <= 12;
}
} // namespace

bool RynMatrixRowIsEmpty(const CRynMatrixData::Row& row)
{
    CVrxTraceScope trace(kFileId, 13);
    for (uint16_t cell : row.cells)
        if (cell != 0)
            return false;
    return true;
}

bool RynMatrixRowIsFull(const CRynMatrixData::Row& row)
{
    CVrxTraceScope trace(kFileId, 14);
    for (uint16_t cell : row.cells)
        if (cell == 0)
            return false;
    return true;
}

void RynMatrixRowClear(CRynMatrixData::Row& row)
{
    CVrxTraceScope trace(kFileId, 15);
    for (uint16_t& cell : row.cells)
        cell = 0;
}

void RynMatrixRowInit(CRynMatrixData::Row& row, const CRynFormula& formula)
{
    CVrxTraceScope trace(kFileId, 16);
    // The key is the bare tone mask, the same form FindRow gets from RynGetPatternMask, which is
    // how list keys meet their row.
    row.key = formula.GetPresentMask();
    row.name = formula.GetName();
    row.size = uint16_t(CountDegrees(row.key));
    RynMatrixRowClear(row);
}

CRynMatrixData::CRynMatrixData() = default;

CRynMatrixData::~CRynMatrixData()
{
    CVrxTraceScope trace(kFileId, 17);
    RemoveAll();
}

void CRynMatrixData::Load(const CRynFormulaSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 1);
    // The old rows go before the null check, so a null set leaves an empty grid and not the
    // previous one.
    RemoveAll();
    if (formulas == nullptr) {
        AssertFail(176);
        return;
    }
    std::vector<int> indices;
    formulas->GetActiveIndices(indices);
    for (int index : indices) {
        const CRynFormula* formula = formulas->GetAt(index);
        // A skipped index makes the later rows move up, so a row number is not a position in the
        // active indices. FindRow gives the row of a type.
        if (formula == nullptr)
            continue;
        auto row = std::make_unique<Row>();
        RynMatrixRowInit(*row, *formula);
        rows_.push_back(std::move(row));
    }
}

// Loads a second grid through the same Load, so both sides pass the same filter, then compares
// keys and names position by position. The same types in another order therefore count as
// different; cell contents play no part.
bool CRynMatrixData::IsSameAs(const CRynFormulaSettings* formulas) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (formulas == nullptr) {
        AssertFail(204);
        return false;
    }
    CRynMatrixData other;
    other.Load(formulas);
    if (other.GetRowCount() != GetRowCount())
        return false;
    for (int i = 0; i < GetRowCount(); ++i)
        if (other.rows_[size_t(i)]->key != rows_[size_t(i)]->key || other.rows_[size_t(i)]->name != rows_[size_t(i)]->name)
            return false;
    return true;
}

void CRynMatrixData::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 18);
    rows_.clear();
}

// check is the number the assertion reports. The row returned is writable although the method is
// const, because the vector holds pointers; it stays valid until Load or RemoveAll.
CRynMatrixData::Row* CRynMatrixData::RowAt(int index, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(check);
        return nullptr;
    }
    return rows_[size_t(index)].get();
}

const CRynMatrixData::Row* CRynMatrixData::GetRow(int index) const
{
    CVrxTraceScope trace(kFileId, 19);
    return RowAt(index, 771);
}

int32_t CRynMatrixData::FindRow(uint32_t key) const
{
    CVrxTraceScope trace(kFileId, 20);
    for (int i = 0; i < GetRowCount(); ++i)
        if (rows_[size_t(i)]->key == key)
            return i;
    // Absence is INT32_MIN, not -1, and the list readers compare with exactly this value before
    // they use the row as an index.
    return INT32_MIN;
}

uint32_t CRynMatrixData::GetRowKey(int index) const
{
    CVrxTraceScope trace(kFileId, 21);
    const Row* row = GetRow(index);
    return row != nullptr ? row->key : 0;
}

std::string CRynMatrixData::GetRowName(int index) const
{
    CVrxTraceScope trace(kFileId, 22);
    const Row* row = GetRow(index);
    return row != nullptr ? row->name : std::string();
}

uint16_t CRynMatrixData::GetRowSize(int index) const
{
    CVrxTraceScope trace(kFileId, 23);
    const Row* row = GetRow(index);
    return row != nullptr ? row->size : 0;
}

uint16_t CRynMatrixData::GetCell(int row, int pitchClass) const
{
    CVrxTraceScope trace(kFileId, 7);
    const Row* record = RowAt(row, 771);
    if (record == nullptr)
        return 0;
    if (!IsPitchClass(pitchClass)) {
        AssertFail(475);
        return 0;
    }
    return record->cells[pitchClass - 1];
}

void CRynMatrixData::SetCell(int row, int pitchClass, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    if (row < 0 || row >= GetRowCount()) {
        AssertFail(486);
        return;
    }
    if (!IsPitchClass(pitchClass)) {
        AssertFail(487);
        return;
    }
    rows_[size_t(row)]->cells[pitchClass - 1] = value;
}

void CRynMatrixData::SetRow(int row, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 9);
    if (row < 0 || row >= GetRowCount()) {
        AssertFail(544);
        return;
    }
    for (uint16_t& cell : rows_[size_t(row)]->cells)
        cell = value;
}

int CRynMatrixData::SetColumn(int pitchClass, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!IsPitchClass(pitchClass)) {
        AssertFail(622);
        // The row count comes back even when the pitch class is refused, so the result does not
        // tell whether anything was written.
        return GetRowCount();
    }
    for (auto& row : rows_)
        row->cells[pitchClass - 1] = value;
    return GetRowCount();
}

void CRynMatrixData::SetAll(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 24);
    for (auto& row : rows_)
        for (uint16_t& cell : row->cells)
            cell = value;
}

uint32_t CRynMatrixData::GetCellPattern(int row, int pitchClass) const
{
    CVrxTraceScope trace(kFileId, 25);
    // A bad row asserts and supplies key 0, so the result then carries the root alone, the same
    // form as a whole-column key.
    return RynMakePattern(uint8_t(pitchClass), GetRowKey(row));
}

bool CRynMatrixData::IsRowFull(int row) const
{
    CVrxTraceScope trace(kFileId, 26);
    const Row* record = RowAt(row, 771);
    return record != nullptr && RynMatrixRowIsFull(*record);
}

// A grid without rows reports each valid column as full, as no cell contradicts it.
// GetSelectedPatterns leaves early on an empty grid for this reason.
bool CRynMatrixData::IsColumnFull(int pitchClass) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (!IsPitchClass(pitchClass)) {
        AssertFail(587);
        return false;
    }
    for (const auto& row : rows_)
        if (row->cells[pitchClass - 1] == 0)
            return false;
    return true;
}

bool CRynMatrixData::IsEmpty() const
{
    CVrxTraceScope trace(kFileId, 27);
    for (const auto& row : rows_)
        if (!RynMatrixRowIsEmpty(*row))
            return false;
    return true;
}

// Replaces the selection. Keys only ever switch cells on after the clear, so their order and any
// overlap between cell, row and column keys do not matter.
void CRynMatrixData::SelectPatterns(const CKepValueMap& list)
{
    CVrxTraceScope trace(kFileId, 3);
    ClearAll();
    for (int i = 0; i < list.GetCount(); ++i) {
        const uint32_t key = list.GetKeyAt(i);
        const int root = int(RynGetPatternRoot(key));
        const int32_t row = FindRow(RynGetPatternMask(key));
        // A root-only key has mask 0 and lands here when no row has that key; any other mask
        // without a row also selects the column. A key with neither a root nor a known row is
        // ignored.
        if (IsPitchClass(root) && row == INT32_MIN)
            SetColumn(root, 1);
        else if (IsPitchClass(root))
            SetCell(row, root, 1);
        else if (root == 0 && row != INT32_MIN)
            SetRow(row, 1);
    }
}

void CRynMatrixData::GetSelectedPatterns(CKepValueMap& list, bool collapse) const
{
    CVrxTraceScope trace(kFileId, 4);
    list.RemoveAll();
    if (IsEmpty())
        return;
    bool covered[13] = {};
    for (int pc = 1; pc <= 12; ++pc) {
        // Full columns are settled before the rows so that their cells are not listed again one by
        // one. The array is indexed 1 to 12, leaving slot 0 unused.
        covered[pc] = collapse && IsColumnFull(pc);
        if (covered[pc])
            list.SetAt(RynMakePattern(uint8_t(pc), 0), 1);
    }
    for (const auto& row : rows_) {
        // With two rows, the first full and the second set only at 1, column 1 is full too: the
        // list gets root 1 and the first row's key, two keys for thirteen cells. Row and column
        // keys may overlap, which SelectPatterns reads back without harm.
        if (collapse && RynMatrixRowIsFull(*row)) {
            list.SetAt(row->key, 1);
            continue;
        }
        for (int pc = 1; pc <= 12; ++pc)
            if (!covered[pc] && row->cells[pc - 1] != 0)
                list.SetAt(RynMakePattern(uint8_t(pc), row->key), 1);
    }
}

void CRynMatrixData::SetValues(const CKepValueMap* list)
{
    CVrxTraceScope trace(kFileId, 5);
    ClearAll();
    if (list == nullptr)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const uint32_t key = list->GetKeyAt(i);
        const int root = int(RynGetPatternRoot(key));
        const int32_t row = FindRow(RynGetPatternMask(key));
        // Only single-cell keys count here; row and column keys are not spread out. Values keep
        // their low 16 bits, so 65536 would be stored as 0.
        if (row != INT32_MIN && IsPitchClass(root))
            rows_[size_t(row)]->cells[root - 1] = uint16_t(list->GetValue(key) & 0xFFFF);
    }
}
