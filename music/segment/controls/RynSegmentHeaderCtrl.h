#pragma once
#include "framework/controls/KepScrollCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "music/segment/model/SegmentEditRecords.h"

#include <QPoint>
#include <QTimer>

#include <array>

class CRynSegmentLayout;

// The row header left of the event grid: one labelled box per row, scrolled with the grid's
// rows, highlighting the hovered and marked rows. A press auditions the row, Shift+press
// selects its events; the parent is told by notifications.
class CRynSegmentHeaderCtrl : public CKepScrollCtrl {
public:
    static constexpr uint16_t kShiftPressed = 0x5D8;
    static constexpr uint16_t kReleased = 0x5D9;
    static constexpr uint16_t kWheelScrolled = 0x5DA;
    static constexpr uint16_t kPressed = 0x5DB;
    static constexpr uint16_t kMiddleReleased = 0x5DC;
    static constexpr uint16_t kRightButton = 0x5DD;

    explicit CRynSegmentHeaderCtrl(QWidget* parent = nullptr);
    ~CRynSegmentHeaderCtrl() override;

    void Attach(CRynSegmentLayout* layout);
    void UpdateLayout();
    int32_t GetHoverRow() const { return hoverRow_; }
    // Where a press holds the pointer (the rows' part of the header); empty when none does.
    QRect GetPointerArea() const { return clip_.IsOn() ? clip_.Area() : QRect(); }
    // Marks the row as hovered (KEP_NONE: none).
    void SetHoverRow(int32_t row);
    void SetMarkRange(int32_t from, int32_t to);
    // The row the Record Segment dialog's keyboard records into (KEP_NONE: none); the pointer
    // moving over the header leaves it marked.
    void SetMarkedRow(int32_t row);
    int32_t GetMarkedRow() const { return markedRow_; }
    void SetHeldRows(const std::array<uint8_t, 128>& held);
    // The rows that sound at the play position; kept and shown only in record mode.
    void SetSoundingRows(const std::array<uint8_t, 128>& sounding);
    const std::array<uint8_t, 128>& GetSoundingRows() const { return sounding_; }
    // The mean of the rows lit as sounding or held (KEP_NONE when none is): the editor keeps
    // the played notes in view with it.
    int32_t GetAverageLitRow() const;
    void SetRecordMode(bool on);
    bool IsRowHighlighted(int32_t row) const;
    // Repaints one row's band (a keyboard's with the half rows its white keys reach into).
    virtual void RepaintRow(int32_t row);
    // The row's tooltip text: its full label.
    std::string GetRowTip(int32_t row) const;
    // The tooltip's timing: it shows 800 ms after the pointer came to rest on a row, 500 ms
    // when it moved on from a tip shown, and hides after 5000 ms. The delay now pending, 0 for none.
    static constexpr int kTipInitialMs = 800;
    static constexpr int kTipReshowMs = 500;
    static constexpr int kTipShownMs = 5000;
    int GetPendingTipDelay() const { return tipTimer_.isActive() ? tipTimer_.interval() : 0; }
    // Where the tip of the hover row stands (screen): at three quarters of the header's width,
    // or right of the pointer when that is further right, half a row above the row's lower edge.
    QPoint GetTipPosition(const QPoint& pointer) const;
    // The program's cursors: a row to audition, a row whose events Shift selects.
    static constexpr int kAuditionCursor = 4224;
    static constexpr int kSelectCursor = 8341;

protected:
    // Only a keyboard's keys are too narrow for their names; boxed labels need no tip.
    virtual bool WantsToolTips() const { return false; }
    // How far a row's drawing reaches into its neighbours.
    virtual int32_t RowOverlap() const { return 0; }
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    CRynSegmentLayout* layout_ = nullptr;
    int32_t labelFont_ = 8;

private:
    void UpdateCursorShape(Qt::KeyboardModifiers modifiers);
    // Holds the pointer on the rows while a press lasts.
    void ConfinePointer();
    void ShowRowTip(int32_t row);
    static void HideTipNow();

    QTimer tipTimer_;
    QPoint lastMouse_{-1, -1};

    int pressState_ = 0;
    CKepPointerClip clip_;
    int32_t hoverRow_ = KEP_NONE;
    bool recordMode_ = false;
    int32_t markFrom_ = KEP_NONE;
    int32_t markTo_ = KEP_NONE;
    int32_t markedRow_ = KEP_NONE;
    std::array<uint8_t, 128> held_{};
    std::array<uint8_t, 128> sounding_{};
};

// The piano keyboard header of the melody grid, one row per semitone.
class CRynMelodyHeaderCtrl : public CRynSegmentHeaderCtrl {
public:
    explicit CRynMelodyHeaderCtrl(QWidget* parent = nullptr);

protected:
    bool WantsToolTips() const override { return true; }
    // White keys reach half a row into the black keys' rows.
    int32_t RowOverlap() const override;
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
};
