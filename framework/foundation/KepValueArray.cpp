/*
 * Keeps a step function in two parallel vectors, where one index names a point's position and its
 * value, so every change has to touch both alike. Lookups by position go through FindPos, whose
 * binary search needs ascending positions; SetPoint inserts where FindPos points, so points may
 * arrive in any order. CopyRange and AverageOf bypass SetPoint: they build new vectors aside and
 * swap them in. Sums and products are formed in wider types and brought back to 32 bits at the
 * end.
 */
#include "framework/foundation/KepValueArray.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint16_t kFileId = 1159;

// Differences of positions wrap like 32-bit machine arithmetic instead of overflowing.
int32_t WrapSub(int32_t a, int32_t b)
{
    CVrxTraceScope trace(kFileId, 15);
    return int32_t(uint32_t(a) - uint32_t(b));
}

int64_t Magnitude(int64_t value)
{
    CVrxTraceScope trace(kFileId, 16);
    return value < 0 ? -value : value;
}

// Deviations of values near +-2^31 over nearly the whole position range pass 64 bits.
__extension__ typedef __int128 Wide;

// Needed where a result can leave the 32-bit range: the magnitude of -2^31 is 2^31, which is held
// at 2^31 - 1.
int32_t Saturate(int64_t value)
{
    CVrxTraceScope trace(kFileId, 17);
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

CKepValueArray::~CKepValueArray() = default;

int32_t CKepValueArray::GetPosAt(int index) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index >= GetCount()) {
        AssertFail(141);
        return KEP_NONE;
    }
    return m_positions[size_t(index)];
}

int32_t CKepValueArray::GetValueAt(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetCount()) {
        AssertFail(142);
        return 0;
    }
    return m_values[size_t(index)];
}

int CKepValueArray::FindPos(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 3);
    return int(std::lower_bound(m_positions.begin(), m_positions.end(), position) - m_positions.begin());
}

int CKepValueArray::SetPoint(int32_t position, int32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    const int index = FindPos(position);
    if (index < GetCount() && m_positions[size_t(index)] == position) {
        m_values[size_t(index)] = value;
    } else {
        m_positions.insert(m_positions.begin() + index, position);
        m_values.insert(m_values.begin() + index, value);
    }
    return index;
}

void CKepValueArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 5);
    // Swapping with an empty temporary also gives the storage back, which clear() would not.
    std::vector<int32_t>().swap(m_positions);
    std::vector<int32_t>().swap(m_values);
}

int32_t CKepValueArray::GetValue(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 6);
    const int index = FindPos(position);
    if (index < GetCount() && m_positions[size_t(index)] == position)
        return m_values[size_t(index)];
    // FindPos gives the first point at or after the position, so the one before it is in force.
    // With points 0:4 and 10:8, position 7 finds index 1 and answers 4.
    return index > 0 ? m_values[size_t(index - 1)] : 0;
}

int32_t CKepValueArray::GetInterpolated(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int index = FindPos(position);
    if (index < GetCount() && m_positions[size_t(index)] == position)
        return m_values[size_t(index)];
    if (index == 0)
        return 0;
    const int32_t before = m_values[size_t(index - 1)];
    // Past the last point there is nothing to interpolate toward, so its value holds.
    if (index == GetCount())
        return before;
    const int32_t start = m_positions[size_t(index - 1)];
    const int32_t step = WrapSub(m_values[size_t(index)], before);
    // With points 0:10 and 100:30, position 25 gives 10 + 20 * 25 / 100 = 15. The sum is formed
    // unsigned so that it wraps like the differences.
    return int32_t(
        uint32_t(before)
        + uint32_t(MulDiv(step, WrapSub(position, start), WrapSub(m_positions[size_t(index)], start))));
}

int32_t CKepValueArray::GetMaxAbs(int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 8);
    const int begin = from == KEP_NONE ? 0 : FindPos(from);
    const int end = to == KEP_NONE ? GetCount() : FindPos(to);
    // Past this check begin is a valid index, which the read of m_positions[begin] below relies
    // on.
    if (begin >= end)
        return 0;
    int64_t largest = 0;
    for (int i = begin; i < end; ++i)
        largest = std::max(largest, Magnitude(m_values[size_t(i)]));
    // The value carried into the span counts too, as it stands (with its sign).
    const bool fromIsPoint = m_positions[size_t(begin)] == from;
    if (from != KEP_NONE && !fromIsPoint && begin > 0)
        largest = std::max<int64_t>(largest, m_values[size_t(begin - 1)]);
    return Saturate(largest);
}

int32_t CKepValueArray::GetAverage(int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (from == KEP_NONE || to == KEP_NONE || from >= to) {
        AssertFail(143);
        return 0;
    }
    // Starts with the value in force just before from; a point exactly at from then adds a stretch
    // of length 0 and takes over. For points 0:4 and 10:8 over 5 to 15 the sum is 4 * 5 + 8 * 5 =
    // 60, and the mean 60 / 10 = 6.
    int index = FindPos(from);
    int64_t current = index > 0 ? m_values[size_t(index - 1)] : 0;
    int64_t start = from;
    int64_t sum = 0;
    for (; index < GetCount() && m_positions[size_t(index)] < to; ++index) {
        sum += current * (m_positions[size_t(index)] - start);
        current = m_values[size_t(index)];
        start = m_positions[size_t(index)];
    }
    sum += current * (to - start);
    return int32_t(sum / (int64_t{to} - from));
}

// The copy is rebased so that from becomes 0, and it opens with the value in force there: points
// 0:4 and 10:8 copied over 5 to 15 give 0:4 and 5:8. The result has at least one point.
int CKepValueArray::CopyRange(CKepValueArray& destination, int32_t from, int32_t to) const
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<int32_t> positions{0};
    std::vector<int32_t> values{GetValue(from)};
    for (int index = FindPos(from); index < GetCount() && m_positions[size_t(index)] < to; ++index) {
        const int32_t position = m_positions[size_t(index)];
        // A point at from is already the entry at 0; adding it again would put the same position
        // in twice.
        if (position == from) {
            values[0] = m_values[size_t(index)];
            continue;
        }
        positions.push_back(WrapSub(position, from));
        values.push_back(m_values[size_t(index)]);
    }
    // Built aside first so that copying onto itself reads the original points.
    destination.m_positions.swap(positions);
    destination.m_values.swap(values);
    return destination.GetCount();
}

// Compacts in place, comparing each point with the last one kept: values 4, 4, 8, 8, 4 become 4,
// 8, 4. GetValue answers as before, but GetInterpolated may not, since its slopes run between the
// points that remain.
void CKepValueArray::Prune()
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_values.empty())
        return;
    size_t kept = 1;
    for (size_t i = 1; i < m_values.size(); ++i) {
        if (m_values[i] == m_values[kept - 1])
            continue;
        m_positions[kept] = m_positions[i];
        m_values[kept] = m_values[i];
        ++kept;
    }
    m_positions.resize(kept);
    m_values.resize(kept);
}

void CKepValueArray::ScaleValues(int32_t numerator, int32_t denominator)
{
    CVrxTraceScope trace(kFileId, 12);
    if (denominator < 1) {
        AssertFail(147);
        return;
    }
    for (int32_t& value : m_values) {
        const int64_t product = int64_t{value} * numerator;
        int64_t quotient = product / denominator;
        // Division truncates toward zero, so only a negative product with a remainder needs the
        // step down: -7 * 1 / 2 gives -3, then -4.
        if (product % denominator != 0 && product < 0)
            --quotient; // rounded down, not toward zero
        value = Saturate(quotient);
    }
}

void CKepValueArray::ClampValues(int32_t low, int32_t high)
{
    CVrxTraceScope trace(kFileId, 13);
    // std::clamp is undefined when the bounds are reversed. Neighbours that become equal stay
    // separate points until Prune is called.
    if (high < low) {
        AssertFail(162);
        return;
    }
    for (int32_t& value : m_values)
        value = std::clamp(value, low, high);
}

// Sweeps all sources together from one change to the next, adding up spread times length for each
// stretch. Sources constant at 2 and 6 over 0 to 10 have mean 4 and spread 4, so the answer is 4 *
// 10 / (2 * 10) = 2. Unlike CopyRange, positions are not rebased.
int32_t CKepValueArray::AverageOf(const CKepValueArray* sources, int count, int32_t from, int32_t to)
{
    CVrxTraceScope trace(kFileId, 14);
    if (sources == nullptr || count < 1) {
        AssertFail(144);
        RemoveAll();
        return 0;
    }
    // An empty span has no mean and no deviation (and would divide by zero).
    if (from >= to) {
        RemoveAll();
        return 0;
    }
    std::vector<int> cursors(size_t(count), 0);
    std::vector<int64_t> current(size_t(count), 0);
    for (int k = 0; k < count; ++k) {
        current[size_t(k)] = sources[k].GetValue(from);
        // current already includes a point at from, so each cursor starts behind it. from is below
        // to here, so from + 1 cannot overflow.
        cursors[size_t(k)] = sources[k].FindPos(from + 1);
    }
    auto meanOf = [&current, count] {
        int64_t sum = 0;
        for (int64_t value : current)
            sum += value;
        return sum / count;
    };

    // Built aside first: this array may be one of the sources.
    std::vector<int32_t> positions{from};
    int64_t mean = meanOf();
    std::vector<int32_t> values{int32_t(mean)};
    Wide deviation = 0;
    int64_t start = from;
    for (;;) {
        // Starting at to leaves out points at or after the end; if no source changes earlier, this
        // is the last stretch.
        int32_t change = to;
        for (int k = 0; k < count; ++k) {
            const CKepValueArray& source = sources[k];
            const int cursor = cursors[size_t(k)];
            if (cursor < source.GetCount() && source.m_positions[size_t(cursor)] < change)
                change = source.m_positions[size_t(cursor)];
        }
        int64_t spread = 0;
        for (int64_t value : current)
            spread += Magnitude(value - mean);
        deviation += Wide{spread} * (change - start);
        if (change >= to)
            break;
        for (int k = 0; k < count; ++k) {
            const CKepValueArray& source = sources[k];
            int& cursor = cursors[size_t(k)];
            // Every source with a point at this position moves on in the same pass, so the result
            // gets one point per position.
            if (cursor < source.GetCount() && source.m_positions[size_t(cursor)] == change)
                current[size_t(k)] = source.m_values[size_t(cursor++)];
        }
        mean = meanOf();
        positions.push_back(change);
        values.push_back(int32_t(mean));
        start = change;
    }
    m_positions.swap(positions);
    m_values.swap(values);
    // The mean can stay the same when sources change against each other, which leaves repeated
    // values to merge.
    Prune();
    return Saturate(int64_t(deviation / (int64_t{count} * (int64_t{to} - from))));
}
