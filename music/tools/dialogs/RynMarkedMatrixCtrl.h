#pragma once
#include "music/grid/controls/RynMatrixCtrl.h"

#include <cstdint>
#include <map>
#include <optional>

class CKepValueMap;

// The chooser of types by roots with marks over the cells a tool relates to the selection:
// a square in each marked cell (a larger one, in the second colour when there is one, where the
// cell agrees with the filter: its root, its type, or both), or the cell's weight as a number.
class CRynMarkedMatrixCtrl : public CRynMatrixCtrl {
public:
    explicit CRynMarkedMatrixCtrl(QWidget* parent = nullptr) : CRynMatrixCtrl(parent) { }

    // marks null clears them. filter: the root, type or chord whose cells get larger squares
    // (0 none), drawn in the second colour when there is one.
    void SetMarks(const CKepValueMap* marks, bool numbers, uint32_t filter, KepColor color,
                  std::optional<KepColor> second = std::nullopt);
    int GetMarkCount() const { return int(marks_.size()); }
    int32_t GetMark(uint32_t pattern) const;
    KepColor GetMarkColor() const { return color_; }
    // Whether a marked cell's square is the larger one, and its colour.
    bool IsLargeMark(uint32_t pattern) const;
    KepColor GetMarkColor(uint32_t pattern) const;

protected:
    void OnDraw(KepDC& dc) override;

private:
    std::map<uint32_t, int32_t> marks_;
    bool numbers_ = false;
    uint32_t filter_ = 0;
    KepColor color_ = 0;
    std::optional<KepColor> second_;
};
