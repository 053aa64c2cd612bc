#pragma once
#include <cstdint>
#include <vector>

// A step function over integer positions: each point's value holds from its position
// until the next point; before the first point the function is 0. Two flat arrays,
// positions strictly ascending, looked up by binary search.
class CKepValueArray {
public:
    CKepValueArray() = default;
    CKepValueArray(const CKepValueArray&) = default;
    CKepValueArray& operator=(const CKepValueArray&) = default;
    virtual ~CKepValueArray();

    int GetCount() const { return int(m_positions.size()); }
    bool IsEmpty() const { return m_positions.empty(); }
    int32_t GetPosAt(int index) const;
    int32_t GetValueAt(int index) const;

    // The index of the first point at or after the position; the count when none is.
    int FindPos(int32_t position) const;
    // Replaces the value of the point at the position or inserts a point; answers its index.
    int SetPoint(int32_t position, int32_t value);
    void RemoveAll();

    int32_t GetValue(int32_t position) const;
    int32_t GetInterpolated(int32_t position) const;
    // KEP_NONE as from or to leaves that end open.
    int32_t GetMaxAbs(int32_t from, int32_t to) const;
    int32_t GetAverage(int32_t from, int32_t to) const;
    int CopyRange(CKepValueArray& destination, int32_t from, int32_t to) const;

    void Prune();
    void ScaleValues(int32_t numerator, int32_t denominator);
    void ClampValues(int32_t low, int32_t high);

    // Makes this array the mean of count consecutive source arrays over [from, to) and
    // answers the sources' mean absolute deviation from that mean over the span.
    int32_t AverageOf(const CKepValueArray* sources, int count, int32_t from, int32_t to);

private:
    std::vector<int32_t> m_positions;
    std::vector<int32_t> m_values;
};
