#pragma once
#include "framework/controls/KepPointerClip.h"
#include "framework/controls/KepScrollCtrl.h"
#include "music/segment/model/SegmentEditRecords.h"

class CRynSegmentLayout;

// The time ruler above or below the event grid: bar boxes with their labels, beat marks and
// numbers, time-signature changes and the cursor bar. A click on a bar makes it the cursor
// bar; dragging elsewhere scrolls.
class CRynSegmentTimeCtrl : public CKepScrollCtrl {
public:
    static constexpr uint16_t kDragScrolled = 0x5CA;
    static constexpr uint16_t kBarChosen = 0x5CB;
    static constexpr uint16_t kRightButton = 0x5CC;

    explicit CRynSegmentTimeCtrl(QWidget* parent = nullptr);
    ~CRynSegmentTimeCtrl() override;

    void Attach(CRynSegmentLayout* layout, SegmentEditState* state);
    void UpdateLayout();
    void SetRecordMode(bool on);
    KepRect GetBarBox(int32_t bar, int32_t originX) const;
    int32_t HitBar(int32_t x, int32_t y) const;
    bool ScrollBy(int32_t dx, int32_t dy, bool fromUser) override;
    // Where the pointer is held while a press lasts; empty otherwise.
    QRect GetPointerArea() const { return clip_.IsOn() ? clip_.Area() : QRect(); }

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer outside a press: arrow while recording, the bar hand over another bar's box,
    // the scrolling hand elsewhere when the view can scroll.
    void ShowPointer(int32_t x, int32_t y);

    CRynSegmentLayout* layout_ = nullptr;
    SegmentEditState* state_ = nullptr;
    int32_t barFont_ = 8;
    int32_t beatFont_ = 6;
    int32_t sigFont_ = 8;
    int dragState_ = 0;
    int32_t lastX_ = 0;
    bool recordMode_ = false;
    CKepPointerClip clip_;
};
