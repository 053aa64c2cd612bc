#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepValueMap;
class CRynFormula;
class CRynFormulaSettings;

// The grid behind a chord or scale chooser: one row per active type of a set, one cell per
// pitch class (1 = C ... 12 = B). A chooser keeps two: a selection (cells 0 or 1) and marks
// (weights). Pattern lists convert to and from the grid with three kinds of key: a single
// cell (root and type), a whole column (root only) and a whole row (type only).
class CRynMatrixData {
public:
    struct Row {
        uint32_t key = 0; // the type's id, a pattern without root
        std::string name;
        uint16_t size = 0; // the type's number of tones
        uint16_t cells[12] = {};
    };

    CRynMatrixData();
    ~CRynMatrixData();
    CRynMatrixData(const CRynMatrixData&) = delete;
    CRynMatrixData& operator=(const CRynMatrixData&) = delete;

    void Load(const CRynFormulaSettings* formulas);
    bool IsSameAs(const CRynFormulaSettings* formulas) const;
    void RemoveAll();

    int GetRowCount() const { return int(rows_.size()); }
    const Row* GetRow(int index) const;
    int32_t FindRow(uint32_t key) const;
    uint32_t GetRowKey(int index) const;
    std::string GetRowName(int index) const;
    uint16_t GetRowSize(int index) const;

    uint16_t GetCell(int row, int pitchClass) const;
    void SetCell(int row, int pitchClass, uint16_t value);
    void SetRow(int row, uint16_t value);
    int SetColumn(int pitchClass, uint16_t value);
    void SetAll(uint16_t value);
    void ClearAll() { SetAll(0); }
    uint32_t GetCellPattern(int row, int pitchClass) const;
    bool IsRowFull(int row) const;
    bool IsColumnFull(int pitchClass) const;
    bool IsEmpty() const;

    void SelectPatterns(const CKepValueMap& list);
    void GetSelectedPatterns(CKepValueMap& list, bool collapse) const;
    void SetValues(const CKepValueMap* list);

private:
    Row* RowAt(int index, uint16_t check) const;

    std::vector<std::unique_ptr<Row>> rows_;
};

bool RynMatrixRowIsEmpty(const CRynMatrixData::Row& row);
bool RynMatrixRowIsFull(const CRynMatrixData::Row& row);
void RynMatrixRowClear(CRynMatrixData::Row& row);
void RynMatrixRowInit(CRynMatrixData::Row& row, const CRynFormula& formula);
