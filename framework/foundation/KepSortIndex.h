#pragma once
#include <cstdint>
#include <vector>

// A strictly ascending set of signed 32-bit integers (bar numbers, boundaries, selected
// positions), kept in one flat array and searched by binary search.
class CKepSortIndex {
public:
    CKepSortIndex() = default;
    CKepSortIndex(const CKepSortIndex&) = default;
    CKepSortIndex& operator=(const CKepSortIndex&) = default;
    virtual ~CKepSortIndex();

    int GetCount() const { return int(m_values.size()); }
    int32_t GetAt(int index) const;
    const std::vector<int32_t>& GetArray() const { return m_values; }

    // True with the value's index, or false with the index where it would be inserted.
    bool Find(int32_t value, int& index) const;
    bool Contains(int32_t value) const;
    // lower: the greatest member not above value, else lowDefault;
    // upper: the least member above value, else highDefault.
    void GetBounds(int32_t value, int32_t lowDefault, int32_t highDefault, int32_t& lower, int32_t& upper) const;

    // The new index, or KEP_NONE (and no change) when the value is present.
    int Insert(int32_t value);
    void InsertAt(int index, int32_t value);
    void Append(int32_t value);
    bool SetAt(int index, int32_t value);

    void RemoveAt(int index);
    void Remove(int32_t value);
    void RemoveAll();

    void OffsetFrom(int start, int32_t delta);
    void Scale(int32_t denominator, int32_t numerator);
    void CopyFrom(const std::vector<int32_t>& values);
    void Copy(const CKepSortIndex& other);
    // Adds every member of other not yet present; answers how many were added.
    int Merge(const CKepSortIndex& other);

private:
    std::vector<int32_t> m_values;
};
