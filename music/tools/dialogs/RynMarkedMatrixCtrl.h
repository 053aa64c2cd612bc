#pragma once
#include "music/grid/controls/RynMatrixCtrl.h"

#include <cstdint>
#include <map>

class CKepValueMap;

// The chooser of types by roots with marks over the cells a tool relates to the selection:
// a square in each marked cell (a larger one where the root is the one asked for), or the
// cell's weight as a number.
class CRynMarkedMatrixCtrl : public CRynMatrixCtrl {
public:
    explicit CRynMarkedMatrixCtrl(QWidget* parent = nullptr) : CRynMatrixCtrl(parent) { }

    // marks null clears them. rootFilter: a pattern whose root marks larger squares (0 none).
    void SetMarks(const CKepValueMap* marks, bool numbers, uint32_t rootFilter, KepColor color);
    int GetMarkCount() const { return int(marks_.size()); }
    int32_t GetMark(uint32_t pattern) const;
    KepColor GetMarkColor() const { return color_; }

protected:
    void OnDraw(KepDC& dc) override;

private:
    std::map<uint32_t, int32_t> marks_;
    bool numbers_ = false;
    uint32_t rootFilter_ = 0;
    KepColor color_ = 0;
};
