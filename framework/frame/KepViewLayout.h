#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <memory>
#include <vector>

class QWidget;

// One window of a zone's layout: docked to a side of what is left of the zone area.
struct KepLayoutItem {
    QWidget* window = nullptr;  // not owned
    int side = 0;               // 0 fill, 1 left, 2 top, 3 right, 4 bottom
    int frameKind = 0;          // 0 none, 1 framed, 2 framed in the second style, 3 joined to the previous item's frame
    // Positive: percent of the remaining width or height, with a divider; negative: the
    // same without a divider; 0: a control bar's own size, else nothing.
    int sizePercent = 0;
};

struct KepLayoutRect {
    QWidget* window = nullptr;
    KepRect rect;
};

struct KepLayoutDivider {
    int item = 0;
    bool vertical = false;
    KepRect rect;
};

struct KepLayoutOutline {
    std::vector<KepPoint> points;  // closed: the last point is the first
    bool secondStyle = false;
};

// How the child windows of a view zone are placed in the zone area: items docked in order,
// optionally framed, optionally resized by dragging a divider. The view owns it, computes
// the windows' rectangles, the frame outlines it paints and the dividers, and writes
// dragged sizes back.
class CKepViewLayout {
public:
    static constexpr int kMaxItems = 5;

    explicit CKepViewLayout(bool wideFrames) : wide_(wideFrames) {}
    virtual ~CKepViewLayout();

    void AddItem(QWidget* window, int side, int frameKind, int sizePercent);
    const KepLayoutItem* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    void SetItemSize(int index, int percent);
    void RemoveAllItems() { items_.clear(); }
    bool IsEqual(const CKepViewLayout* other) const;
    bool HasWideFrames() const { return wide_; }

    void ComputeItemRects(const KepRect& area, std::vector<KepLayoutRect>& rects) const;
    void ComputeFrames(const KepRect& area, std::vector<KepLayoutOutline>& outlines) const;
    void ComputeDividers(const KepRect& area, std::vector<KepLayoutDivider>& dividers) const;

private:
    int Inset() const { return wide_ ? 4 : 3; }
    int Gap() const { return wide_ ? 8 : 6; }
    // The size a control bar asks for across its side (width for left and right).
    static int FixedSize(QWidget* window, bool horizontalSide);

    bool wide_;
    std::vector<std::unique_ptr<KepLayoutItem>> items_;
};
