#include "framework/foundation/KepRectArray.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1026;

int32_t CentreOf(const KepRect& rect)
{
    return (rect.left + rect.right) / 2;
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
    int32_t total = 0;
    for (const KepRect& rect : m_rects)
        total += rect.Width();
    return total;
}

bool CKepRectArray::FitLine(int32_t left, int32_t right, int32_t gap, int32_t margin, bool spread, bool split)
{
    CVrxTraceScope trace(kFileId, 8);
    const int n = GetCount();
    if (n == 0 || (!spread && !split))
        return false;
    std::vector<int32_t> centres(m_rects.size());
    for (int i = 0; i < n; ++i) {
        centres[size_t(i)] = CentreOf(m_rects[size_t(i)]);
        if (i > 0 && centres[size_t(i)] <= centres[size_t(i - 1)])
            return false;
    }

    // Narrow every box by the same share when they cannot all fit with their gaps.
    const int32_t room = right - left - gap * (n - 1);
    const int32_t total = GetTotalWidth();
    if (total > room) {
        const int32_t percent = MulDiv(room, 100, total);
        for (KepRect& rect : m_rects) {
            const int32_t side = MulDiv(rect.Width(), 100 - percent, 200);
            rect.left += side;
            rect.right -= side;
        }
    }

    if (spread) {
        // Gap i lies before box i, gap n after the last box; moving boxes changes no width,
        // and the centres are those from before any change.
        auto halfWidth = [this](int i) { return m_rects[size_t(i)].Width() / 2; };
        auto gapAt = [&](int i) {
            if (i == 0)
                return centres[0] - halfWidth(0) - left;
            if (i == n)
                return right - halfWidth(n - 1) - centres[size_t(n - 1)];
            return centres[size_t(i)] - halfWidth(i) - halfWidth(i - 1) - centres[size_t(i - 1)];
        };
        auto target = [n, gap, margin](int i) { return i == 0 || i == n ? margin : gap; };

        int32_t deficit = 0;
        int32_t surplus = 0;
        for (int i = 0; i <= n; ++i) {
            const int32_t shortBy = target(i) - gapAt(i);
            if (shortBy > 0)
                deficit += shortBy;
            else
                surplus -= shortBy;
        }
        if (deficit > 0 && surplus > 0) {
            // With split as well, close half of each shortfall and let the split share the rest.
            const int32_t share = split ? 2 : 1;
            const int32_t taken = deficit / share;
            int32_t shift = 0;
            for (int i = 0; i < n; ++i) {
                const int32_t g = gapAt(i);
                const int32_t t = target(i);
                if (g > t)
                    shift -= MulDiv(g - t, taken, surplus);
                else if (g < t)
                    shift += (t - g) / share;
                m_rects[size_t(i)].left += shift;
                m_rects[size_t(i)].right += shift;
            }
        }
    }

    if (split) {
        KepRect& first = m_rects.front();
        first.left = std::max(first.left, left);
        for (int i = 1; i < n; ++i) {
            KepRect& previous = m_rects[size_t(i - 1)];
            KepRect& current = m_rects[size_t(i)];
            if (current.left >= previous.right + gap)
                continue;
            const int32_t m1 = CentreOf(previous);
            const int32_t m2 = CentreOf(current);
            int32_t middle = (previous.right + current.left) / 2;
            if (!(m1 < middle && middle < m2))
                middle = (m1 + m2) / 2;
            const int32_t half = gap / 2;
            current.left = std::min(m2, middle + half);
            previous.right = std::max(m1, middle - half);
        }
        KepRect& last = m_rects.back();
        last.right = std::min(last.right, right);
    }
    return true;
}
