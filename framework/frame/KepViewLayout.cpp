#include "framework/frame/KepViewLayout.h"

#include "framework/controls/KepForm.h"
#include "framework/frame/KepDialogBar.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 1113;
}  // namespace

CKepViewLayout::~CKepViewLayout()
{
    CVrxTraceScope trace(kFileId, 1);
    RemoveAllItems();
}

void CKepViewLayout::AddItem(QWidget* window, int side, int frameKind, int sizePercent)
{
    CVrxTraceScope trace(kFileId, 2);
    items_.push_back(std::make_unique<KepLayoutItem>(KepLayoutItem{window, side, frameKind, sizePercent}));
}

const KepLayoutItem* CKepViewLayout::GetItem(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void CKepViewLayout::SetItemSize(int index, int percent)
{
    CVrxTraceScope trace(kFileId, 4);
    if (index >= 0 && index < GetItemCount())
        items_[static_cast<size_t>(index)]->sizePercent = percent;
}

bool CKepViewLayout::IsEqual(const CKepViewLayout* other) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (other == nullptr || other->wide_ != wide_ || other->items_.size() != items_.size())
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const KepLayoutItem& a = *items_[i];
        const KepLayoutItem& b = *other->items_[i];
        if (a.window != b.window || a.side != b.side || a.frameKind != b.frameKind || a.sizePercent != b.sizePercent)
            return false;
    }
    return true;
}

int CKepViewLayout::FixedSize(QWidget* window, bool horizontalSide)
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* bar = dynamic_cast<CKepDialogBar*>(window);
    if (bar == nullptr)
        return 0;
    const KepSize size = bar->CalcFixedLayout(false, horizontalSide);
    return horizontalSide ? size.cy : size.cx;
}

void CKepViewLayout::ComputeItemRects(const KepRect& area, std::vector<KepLayoutRect>& rects) const
{
    CVrxTraceScope trace(kFileId, 7);
    rects.clear();
    KepRect free = area;
    const int inset = Inset();
    for (size_t i = 0; i < items_.size(); ++i) {
        const KepLayoutItem& item = *items_[i];
        KepRect r = free;
        const int percent = std::abs(item.sizePercent);
        switch (item.side) {
        case 0:
            free.right = free.left;
            free.bottom = free.top;
            break;
        case 1:
        case 3: {
            int size = percent != 0 ? MulDiv(free.Width(), percent, 100) : FixedSize(item.window, false);
            // A panel keeping its writing readable gets the width it needs at that size.
            if (const auto* form = dynamic_cast<const CKepForm*>(item.window); form != nullptr && form->KeepsReadable() && percent != 0)
                size = std::max(size, form->minimumSizeHint().width() + (item.frameKind != 0 ? 2 * inset : 0));
            size = std::min(size, free.Width());
            if (item.side == 1) {
                r.right = free.left + size;
                free.left = r.right;
            } else {
                r.left = free.right - size;
                free.right = r.left;
            }
            break;
        }
        case 2:
        case 4: {
            int size = percent != 0 ? MulDiv(free.Height(), percent, 100) : FixedSize(item.window, true);
            size = std::min(size, free.Height());
            if (item.side == 2) {
                r.bottom = free.top + size;
                free.top = r.bottom;
            } else {
                r.top = free.bottom - size;
                free.bottom = r.top;
            }
            break;
        }
        default:
            break;
        }
        const KepLayoutItem* previous = i > 0 ? items_[i - 1].get() : nullptr;
        const int kind = item.frameKind == 3 && previous != nullptr ? previous->frameKind : item.frameKind;
        if (kind != 0) {
            r.left += inset;
            r.top += inset;
            r.right -= inset;
            r.bottom -= inset;
            r.top = std::min(r.top, r.bottom);
            r.left = std::min(r.left, r.right);
        }
        if (item.frameKind == 3 && previous != nullptr) {
            switch (previous->side) {
            case 1: r.left -= 2 * inset; break;
            case 2: r.top -= 2 * inset; break;
            case 3: r.right += 2 * inset; break;
            case 4: r.bottom += 2 * inset; break;
            default: break;
            }
        }
        rects.push_back({item.window, r});
    }
}

void CKepViewLayout::ComputeDividers(const KepRect& area, std::vector<KepLayoutDivider>& dividers) const
{
    CVrxTraceScope trace(kFileId, 8);
    dividers.clear();
    std::vector<KepLayoutRect> rects;
    ComputeItemRects(area, rects);
    const int gap = Gap();
    for (size_t i = 0; i < items_.size(); ++i) {
        const KepLayoutItem& item = *items_[i];
        if (item.side == 0)
            break;
        if (item.sizePercent <= 0)
            continue;
        const KepRect& r = rects[i].rect;
        KepRect d;
        switch (item.side) {
        case 1: d = {r.right, r.top - gap, r.right + gap, r.bottom + gap}; break;
        case 3: d = {r.left - gap, r.top - gap, r.left, r.bottom + gap}; break;
        case 2: d = {r.left - gap, r.bottom, r.right + gap, r.bottom + gap}; break;
        case 4: d = {r.left - gap, r.top - gap, r.right + gap, r.top}; break;
        default: continue;
        }
        if (item.frameKind == 3 && i > 0) {
            switch (items_[i - 1]->side) {
            case 1: d.left += gap; break;
            case 2: d.top += gap; break;
            case 3: d.right -= gap; break;
            case 4: d.bottom -= gap; break;
            default: break;
            }
        }
        if (i + 1 < items_.size() && items_[i + 1]->frameKind == 3) {
            const KepRect& next = rects[i + 1].rect;
            switch (items_[i + 1]->side) {
            case 1: d.left = next.right; break;
            case 2: d.top = next.bottom; break;
            case 3: d.right = next.left; break;
            case 4: d.bottom = next.top; break;
            default: break;
            }
        }
        d.left = std::max(d.left, area.left);
        d.top = std::max(d.top, area.top);
        d.right = std::min(d.right, area.right);
        d.bottom = std::min(d.bottom, area.bottom);
        dividers.push_back({static_cast<int>(i), item.side == 1 || item.side == 3, d});
    }
}

namespace {

KepRect Grown(const KepRect& r, int by)
{
    CVrxTraceScope trace(kFileId, 9);
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool Covers(const KepRect& r, int x, int y)
{
    CVrxTraceScope trace(kFileId, 10);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::vector<KepPoint> RectOutline(const KepRect& u)
{
    CVrxTraceScope trace(kFileId, 11);
    return {{u.left, u.top}, {u.right, u.top}, {u.right, u.bottom}, {u.left, u.bottom}, {u.left, u.top}};
}

// The L shape of the bounding rectangle of two rectangles, without the corner neither covers.
std::vector<KepPoint> JoinedOutline(const KepRect& a, const KepRect& b)
{
    CVrxTraceScope trace(kFileId, 12);
    const KepRect u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    if ((a.top == b.top && a.bottom == b.bottom) || (a.left == b.left && a.right == b.right))
        return RectOutline(u);
    // The rectangle that reaches each edge of U; the free corner lies between two of them.
    const KepRect& atTop = a.top == u.top ? a : b;
    const KepRect& atLeft = a.left == u.left ? a : b;
    const KepRect& atRight = a.right == u.right ? a : b;
    const KepRect& atBottom = a.bottom == u.bottom ? a : b;
    const auto uncovered = [&](int x, int y) { return !Covers(a, x, y) && !Covers(b, x, y); };
    if (uncovered(u.left, u.top)) {
        const KepRect c{u.left, u.top, atTop.left, atLeft.top};
        return {{u.left, c.bottom}, {c.right, c.bottom}, {c.right, u.top}, {u.right, u.top}, {u.right, u.bottom}, {u.left, u.bottom}, {u.left, c.bottom}};
    }
    if (uncovered(u.right - 1, u.top)) {
        const KepRect c{atTop.right, u.top, u.right, atRight.top};
        return {{u.left, u.top}, {c.left, u.top}, {c.left, c.bottom}, {u.right, c.bottom}, {u.right, u.bottom}, {u.left, u.bottom}, {u.left, u.top}};
    }
    if (uncovered(u.left, u.bottom - 1)) {
        const KepRect c{u.left, atLeft.bottom, atBottom.left, u.bottom};
        return {{u.left, u.top}, {u.right, u.top}, {u.right, u.bottom}, {c.right, u.bottom}, {c.right, c.top}, {u.left, c.top}, {u.left, u.top}};
    }
    const KepRect c{atBottom.right, atRight.bottom, u.right, u.bottom};
    return {{u.left, u.top}, {u.right, u.top}, {u.right, c.top}, {c.left, c.top}, {c.left, u.bottom}, {u.left, u.bottom}, {u.left, u.top}};
}

} // namespace

void CKepViewLayout::ComputeFrames(const KepRect& area, std::vector<KepLayoutOutline>& outlines) const
{
    CVrxTraceScope trace(kFileId, 13);
    outlines.clear();
    std::vector<KepLayoutRect> rects;
    ComputeItemRects(area, rects);
    for (size_t i = 0; i < items_.size(); ++i) {
        const KepLayoutItem& item = *items_[i];
        if (item.frameKind == 0)
            continue;
        KepLayoutOutline outline;
        outline.secondStyle = item.frameKind == 2;
        if (i + 1 < items_.size() && items_[i + 1]->frameKind == 3) {
            outline.points = JoinedOutline(Grown(rects[i].rect, 2), Grown(rects[i + 1].rect, 2));
            ++i;
        } else {
            outline.points = RectOutline(Grown(rects[i].rect, 2));
        }
        outlines.push_back(std::move(outline));
    }
}
