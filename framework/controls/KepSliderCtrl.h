#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "platform/core/KepWheelSteps.h"

#include <vector>

inline constexpr uint16_t KEP_SN_CHANGING = 0x4B8;
inline constexpr uint16_t KEP_SN_CHANGED = 0x4B9;

// The framework's slider: a channel with a bevelled thumb, horizontal when wider than high,
// with optional ticks, an indicator that follows the value by a ratio, and hover looks.
class CKepSliderCtrl : public CKepCtrl {
public:
    explicit CKepSliderCtrl(QWidget* parent = nullptr);

    bool CreateFromItem(QWidget* parent, int itemId) { return ReplaceItem(parent, itemId); }
    void SetRange(int32_t minimum, int32_t maximum, int32_t lineStep);
    void SetPos(int32_t position);
    int32_t GetPos() const { return pos_; }
    KepColor GetThumbColor() const { return thumbColor_; }
    void SetIndicatorRatio(int32_t ratio);
    void SetBackgroundColor(KepColor color);
    KepColor GetBackgroundColor() const { return background_; }
    // Painted from the offset into the colours, row by row when vertical; the array must
    // outlive the slider or be replaced before it changes.
    void SetBackgroundGradient(const std::vector<KepColor>* colors, int offset, bool vertical);
    void SetLook(int thumbLength, int thumbWidth, KepColor thumbColor, int tickIntervals, int tickPercent,
                 KepColor tickColor, bool hoverTracking);

    bool IsHorizontal() const { return EnsureLayout(), horizontal_; }
    int ThumbLength() const { return EnsureLayout(), thumbLen_; }
    int ThumbThickness() const { return EnsureLayout(), thumbThick_; }
    KepRect Channel() const { return EnsureLayout(), channel_; }
    KepRect ThumbRect(int32_t value) const;
    int32_t ValueAt(int coordinate) const;
    KepRect IndicatorRect() const;
    int State() const { return state_; }
    // While the thumb is dragged the pointer stays on the control.
    bool IsPointerHeld() const { return clip_.IsOn(); }

protected:
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Moved(bool ended);

    int thumbLength_ = 100;
    int thumbWidth_ = 500;
    KepColor thumbColor_ = 0;
    KepColor tickColor_ = 0xFFFFFFFF;
    int ticks_ = 0;
    int tickPercent_ = 0;
    KepColor background_;
    const std::vector<KepColor>* gradient_ = nullptr;
    int gradientOffset_ = 0;
    bool gradientVertical_ = true;
    int32_t pos_ = 0;
    int32_t max_ = 0;
    int32_t min_ = 0;
    int32_t line_ = 0;
    int32_t ratio_ = 1000000;
    bool hover_ = false;
    int state_ = 0;
    int dragThumb_ = 0;
    int dragMouse_ = 0;
    bool horizontal_ = true;
    int thumbLen_ = 0;
    int thumbThick_ = 0;
    KepRect channel_;
    CKepPointerClip clip_;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
