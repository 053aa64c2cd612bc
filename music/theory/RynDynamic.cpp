/*
 * Turns a shape into one level per item. Build makes a list of levels and a map from each item to
 * an index in that list, and GetValue reads through both. The three named builders only fix the
 * level mode and pass their arguments on to Build. Until a Build succeeds, GetCount and GetValue
 * assert and return 0. Separate functions name a shape, classify three values as one, and split a
 * run into three zones.
 */
#include "music/theory/RynDynamic.h"

#include "common/VrxTrace.h"
#include "common/VrxRandom.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2115;

// The codes are also the field positions in both name lists and the case numbers in
// RynDynamicGlyph, so all of them must stay in step.
enum Shape { Flat = 0, Rise = 1, Fall = 2, Peak = 3, Valley = 4, Human = 5 };

// Shape names over time, and across the voices of a chord.
constexpr uint32_t kMsgShapeNames = 10292;
constexpr uint32_t kMsgVoiceShapeNames = 10440;
} // namespace

std::string RynDynamicName(int shape, bool voices)
{
    CVrxTraceScope trace(kFileId, 1);
    if (shape < 0 || shape >= RYN_DYNAMIC_SHAPE_COUNT) {
        AssertFail(44);
        return std::string();
    }
    return VrxListField(KepLoadString(voices ? kMsgVoiceShapeNames : kMsgShapeNames), shape);
}

int RynClassifyDynamic(uint16_t first, uint16_t middle, uint16_t last, int tolerance)
{
    CVrxTraceScope trace(kFileId, 2);
    int a = first, b = middle, c = last;
    int shape;
    if (b > a)
        shape = c < b ? Peak : Rise;
    else if (b < a)
        shape = b < c ? Valley : Fall;
    else
        return Flat;
    // Small movement counts as Flat, but a value right on a bound does not. With tolerance 10, the
    // values 95, 105, 100 average 100 and lie inside 90 to 110, so they are Flat; 90, 110, 100
    // touch the bounds and stay Peak.
    int average = (a + b + c) / 3;
    int largest = std::max({ a, b, c });
    int smallest = std::min({ a, b, c });
    if (largest < MulDiv(average, 100 + tolerance, 100) && smallest > MulDiv(average, 100 - tolerance, 100))
        return Flat;
    return shape;
}

int RynZoneOfThree(int n, int index)
{
    CVrxTraceScope trace(kFileId, 3);
    // One item left over goes to the middle zone, two go to the outer ones: 7 splits into 2, 3, 2
    // and 8 into 3, 2, 3.
    int q = n / 3;
    int firstEnd = n % 3 == 2 ? q + 1 : q;
    int secondEnd = n % 3 == 0 ? 2 * q : 2 * q + 1;
    if (index < firstEnd)
        return 0;
    return index < secondEnd ? 1 : 2;
}

void CRynDynamic::Clear()
{
    CVrxTraceScope trace(kFileId, 4);
    m_built = false;
    m_maximum = 0;
    m_map.clear();
    m_levels.clear();
    m_colors.clear();
}

void CRynDynamic::Build(int shape, int levelMode, int n, int level, uint16_t seed, int maximum, int percent)
{
    CVrxTraceScope trace(kFileId, 5);
    Clear();
    if (shape < 0 || shape >= RYN_DYNAMIC_SHAPE_COUNT || n <= 0) {
        AssertFail(570);
        return;
    }
    if (levelMode < 1 || levelMode > 3) {
        AssertFail(626);
        return;
    }
    m_maximum = maximum;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    auto limit = [maximum](int value) { return uint16_t(std::clamp(value, 0, std::max(maximum, 0))); };
    // One level serves all items here. A ramp of a single step would also make the division by
    // count - 1 below a division by zero.
    if (shape == Flat || n == 1 || ((shape == Peak || shape == Valley) && n == 2)) {
        m_levels.push_back(limit(levelMode == 1 ? MulDiv(maximum, percent, 100) : level));
        m_map.assign(size_t(n), 0);
        m_built = true;
        return;
    }
    // Mirrored shapes store only one half, and the map folds back over it: Peak with n = 5 has 3
    // levels and the map 0, 1, 2, 1, 0.
    int count = shape == Peak || shape == Valley ? (n + 1) / 2 : n;
    bool ascending = shape == Rise || shape == Peak || shape == Human;
    int low, high;
    if (levelMode == 1) {
        low = 0;
        high = MulDiv(maximum, percent, 100);
    } else if (levelMode == 2) {
        int spread = MulDiv(level, percent, 100);
        low = level - spread;
        high = level + spread;
    } else {
        low = MulDiv(level, 100 - percent, 100);
        high = level;
    }
    for (int k = 0; k < count; ++k) {
        int value = ascending ? low + MulDiv(k, high - low, count - 1) : high + MulDiv(k, low - high, count - 1);
        m_levels.push_back(limit(value));
    }
    // Each item draws its level from the rising ramp, so a level can repeat or go unused.
    if (shape == Human) {
        CVrxRandom generator(seed);
        for (int i = 0; i < n; ++i)
            m_map.push_back(generator.Next() % n);
    } else {
        for (int i = 0; i < n; ++i)
            m_map.push_back(i < count ? i : n - 1 - i);
    }
    m_built = true;
}

void CRynDynamic::BuildFromMax(int shape, int n, int maximum, int percent)
{
    CVrxTraceScope trace(kFileId, 6);
    // Mode 1 does not read the level. The fixed seed gives Human the same draw each time for a
    // given n.
    Build(shape, 1, n, 0, 0, maximum, percent);
}

void CRynDynamic::BuildAround(int shape, int n, int level, uint16_t seed, int maximum, int percent)
{
    CVrxTraceScope trace(kFileId, 7);
    Build(shape, 2, n, level, seed, maximum, percent);
}

void CRynDynamic::BuildBelow(int shape, int n, int level, uint16_t seed, int maximum, int percent)
{
    CVrxTraceScope trace(kFileId, 8);
    Build(shape, 3, n, level, seed, maximum, percent);
}

int CRynDynamic::GetCount() const
{
    CVrxTraceScope trace(kFileId, 9);
    if (!m_built) {
        AssertFail(400);
        return 0;
    }
    return int(m_map.size());
}

int CRynDynamic::GetValue(int item) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (!m_built || item < 0 || item >= int(m_map.size())) {
        AssertFail(411);
        return 0;
    }
    return m_levels[size_t(m_map[size_t(item)])];
}
