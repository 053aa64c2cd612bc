#include "framework/foundation/KepRectArray.h"

#include "common/VrxTraceScope.h"
#include "platform/core/HeldTo32.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr uint16_t kFileId = 1026;

__extension__ typedef __int128 Wide;

int64_t CentreOf(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 9);
    return (int64_t{rect.left} + rect.right) / 2;
}

int64_t WidthOf(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 10);
    return int64_t{rect.right} - rect.left;
}

// a * b / c rounded to the nearest with halves away from zero; c is positive.
int64_t RoundedRatio(int64_t a, int64_t b, int64_t c)
{
    CVrxTraceScope trace(kFileId, 11);
    const Wide product = Wide{a} * b;
    const Wide half = c / 2;
    return int64_t(product < 0 ? (product - half) / c : (product + half) / c);
}

int32_t Held(int64_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    return HeldTo32(value);
}
} // namespace

CKepRectArray::~CKepRectArray() = default;

KepRect& CKepRectArray::GetAt(int index)
{
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index >= GetCount()) {
        AssertFail(1);
        m_invalid = KepRect{};
        return m_invalid;
    }
    return m_rects[size_t(index)];
}

const KepRect& CKepRectArray::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetCount()) {
        AssertFail(1);
        static const KepRect empty;
        return empty;
    }
    return m_rects[size_t(index)];
}

void CKepRectArray::Add(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 3);
    m_rects.push_back(rect);
}

void CKepRectArray::InsertFirst(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 4);
    // Appended and rotated to the front (an insert at the front trips a false null warning in GCC 12).
    m_rects.push_back(rect);
    std::rotate(m_rects.rbegin(), m_rects.rbegin() + 1, m_rects.rend());
}

void CKepRectArray::SetAt(int index, const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2);
        return;
    }
    m_rects[size_t(index)] = rect;
}

void CKepRectArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 6);
    std::vector<KepRect>().swap(m_rects);
}

int32_t CKepRectArray::GetTotalWidth() const
{
    CVrxTraceScope trace(kFileId, 7);
    int64_t total = 0;
    for (const KepRect& rect : m_rects)
        total += WidthOf(rect);
    return Held(total);
}

bool CKepRectArray::FitLine(int32_t left, int32_t right, int32_t gap, int32_t margin, bool spread, bool split)
{
    CVrxTraceScope trace(kFileId, 8);
    const int n = GetCount();
    if (n == 0 || (!spread && !split))
        return false;
    // Worked in 64 bits (products in 128): coordinates anywhere in the 32-bit range give
    // widths, centres and gap sums that pass 32 bits. Results are held to 32 bits.
    std::vector<int64_t> centres(m_rects.size());
    for (int i = 0; i < n; ++i) {
        centres[size_t(i)] = CentreOf(m_rects[size_t(i)]);
        if (i > 0 && centres[size_t(i)] <= centres[size_t(i - 1)])
            return false;
    }

    // Narrow every box by the same share when they cannot all fit with their gaps.
    const int64_t room = int64_t{right} - left - int64_t{gap} * (n - 1);
    int64_t total = 0;
    for (const KepRect& rect : m_rects)
        total += WidthOf(rect);
    if (total > room) {
        const int64_t percent = total == 0 ? -1 : RoundedRatio(room, 100, total);
        for (KepRect& rect : m_rects) {
            const int64_t side = RoundedRatio(WidthOf(rect), 100 - percent, 200);
            rect.left = Held(rect.left + side);
            rect.right = Held(rect.right - side);
        }
    }

    if (spread) {
        // Gap i lies before box i, gap n after the last box; moving boxes changes no width,
        // and the centres are those from before any change.
        auto halfWidth = [this](int i) { return WidthOf(m_rects[size_t(i)]) / 2; };
        auto gapAt = [&](int i) {
            if (i == 0)
                return centres[0] - halfWidth(0) - left;
            if (i == n)
                return right - halfWidth(n - 1) - centres[size_t(n - 1)];
            return centres[size_t(i)] - halfWidth(i) - halfWidth(i - 1) - centres[size_t(i - 1)];
        };
        auto target = [n, gap, margin](int i) { return int64_t{i == 0 || i == n ? margin : gap}; };

        int64_t deficit = 0;
        int64_t surplus = 0;
        for (int i = 0; i <= n; ++i) {
            const int64_t shortBy = target(i) - gapAt(i);
            if (shortBy > 0)
                deficit += shortBy;
            else
                surplus -= shortBy;
        }
        if (deficit > 0 && surplus > 0) {
            // With split as well, close half of each shortfall and let the split share the rest.
            const int64_t share = split ? 2 : 1;
            const int64_t taken = deficit / share;
            int64_t shift = 0;
            for (int i = 0; i < n; ++i) {
                const int64_t g = gapAt(i);
                const int64_t t = target(i);
                if (g > t)
                    shift -= RoundedRatio(g - t, taken, surplus);
                else if (g < t)
                    shift += (t - g) / share;
                m_rects[size_t(i)].left = Held(m_rects[size_t(i)].left + shift);
                m_rects[size_t(i)].right = Held(m_rects[size_t(i)].right + shift);
            }
        }
    }

    if (split) {
        KepRect& first = m_rects.front();
        first.left = std::max(first.left, left);
        for (int i = 1; i < n; ++i) {
            KepRect& previous = m_rects[size_t(i - 1)];
            KepRect& current = m_rects[size_t(i)];
            if (current.left >= int64_t{previous.right} + gap)
                continue;
            const int64_t m1 = CentreOf(previous);
            const int64_t m2 = CentreOf(current);
            int64_t middle = (int64_t{previous.right} + current.left) / 2;
            if (!(m1 < middle && middle < m2))
                middle = (m1 + m2) / 2;
            const int64_t half = gap / 2;
            current.left = Held(std::min(m2, middle + half));
            previous.right = Held(std::max(m1, middle - half));
        }
        KepRect& last = m_rects.back();
        last.right = std::min(last.right, right);
    }
    return true;
}
