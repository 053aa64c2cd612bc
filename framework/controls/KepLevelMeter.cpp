/*
 * Draws a column of LEDs, lit from the bottom up in proportion to a level, with a text label
 * beneath it. OnSize turns the control's size into the LED geometry, the colour zone limits and
 * the label font; OnDraw and GetLitCount work from those values. The setters store state and ask
 * for a repaint, so drawing happens later. SetScale belongs before SetLevel, because it resets the
 * level and sets the limit the level is clamped to.
 */
#include "framework/controls/KepLevelMeter.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/VrxApp.h"

namespace {
constexpr uint16_t kFileId = 1050;
// Held in background_, it makes OnDraw use the gradient, or scheme colour 3 when there is no
// gradient to use.
constexpr KepColor kNoBackground = 0xFFFFFFFF;
}  // namespace

CKepLevelMeter::CKepLevelMeter(QWidget* parent) : CKepCtrl(parent) {
    CVrxTraceScope trace(kFileId, 6);
    background_ = SchemeColor(3);
}

bool CKepLevelMeter::CreateFromItem(const std::string& label, QWidget* parent, int itemId) {
    CVrxTraceScope trace(kFileId, 1);
    label_ = label;
    return ReplaceItem(parent, itemId);
}

void CKepLevelMeter::SetLabel(const std::string& label) {
    CVrxTraceScope trace(kFileId, 7);
    label_ = label;
    update();
}

void CKepLevelMeter::SetScale(int32_t maximum, KepColor labelColor) {
    CVrxTraceScope trace(kFileId, 2);
    maximum_ = maximum;
    labelColor_ = labelColor;
    // A level from the old scale means nothing on the new one, so the meter starts again at zero.
    level_ = 0;
    update();
}

void CKepLevelMeter::SetLevel(int32_t level) {
    CVrxTraceScope trace(kFileId, 3);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    level_ = std::clamp(level, 0, std::max(0, maximum_));
    // The label and the background do not depend on the level, so only the LED area is repainted.
    update(meter_.left, meter_.top, meter_.Width(), meter_.Height());
}

void CKepLevelMeter::SetBackground(KepColor color) {
    CVrxTraceScope trace(kFileId, 8);
    background_ = color;
    gradient_ = nullptr;
    update();
}

void CKepLevelMeter::SetBackgroundGradient(const KepColor* colors, int count, int offset) {
    CVrxTraceScope trace(kFileId, 9);
    background_ = kNoBackground;
    gradient_ = colors;
    gradientCount_ = count;
    gradientOffset_ = offset;
    update();
}

int CKepLevelMeter::GetLitCount() const {
    CVrxTraceScope trace(kFileId, 10);
    // The levels 0 to the maximum share the LEDs: at the maximum a fine scale lights them all,
    // a scale of 1 half of them.
    if (maximum_ <= 0)
        return 0;
    EnsureLayout();
    // With 40 LEDs and a maximum of 99, level 50 gives 40 * 50 / 100 = 20 lit LEDs.
    return MulDiv(ledCount_, level_, maximum_ + 1);
}

void CKepLevelMeter::OnSize() {
    CVrxTraceScope trace(kFileId, 4);
    const int32_t w = width();
    // A control of 60 by 150 gets a meter from x 10 to 50 with its bottom at 105. A twentieth off
    // the top leaves 100 rows: 20 LEDs of 4 rows plus a gap row each, 12 of them green, the yellow
    // zone ending at 17.
    meter_ = KepRect{w / 6, 0, w - w / 6, height() - MulDiv(w, 3, 4)};
    meter_.top += meter_.Height() / 20;
    const int32_t h = meter_.Height();
    ledHeight_ = h <= 50 ? 3 : 4;
    ledCount_ = std::max(0, h / (ledHeight_ + 1));
    greenCount_ = MulDiv(ledCount_, 60, 100);
    yellowLimit_ = MulDiv(ledCount_, 85, 100);
    // The top is moved to fit whole LEDs, with one spare row above the highest.
    meter_.top = meter_.bottom - (ledHeight_ + 1) * ledCount_ - 1;
    labelFont_ = KepLogFont{};
    labelFont_.height = w / 2;
    labelFont_.weight = FW_BOLD;
    labelFont_.faceName = CVrxApp::SetUiFaceName(nullptr);
}

void CKepLevelMeter::OnDraw(KepDC& dc) {
    CVrxTraceScope trace(kFileId, 5);
    const KepRect client{0, 0, width(), height()};
    if (background_ == kNoBackground && gradient_ != nullptr && gradientCount_ > 0) {
        for (int y = 0; y < client.bottom; ++y) {
            // Rows past the last colour repeat it, and a negative index takes the first colour.
            const int index = std::min(gradientOffset_ + y, gradientCount_ - 1);
            dc.FillSolidRect(KepRect{0, y, client.right, y + 1}, gradient_[std::max(0, index)]);
        }
    } else {
        dc.FillSolidRect(client, background_ == kNoBackground ? SchemeColor(3) : background_);
    }
    const KepRect& m = meter_;
    dc.FillSolidRect(m, SchemeColor(26));
    dc.Draw3dRect(KepRect{m.left - 1, m.top - 1, m.right + 1, m.bottom + 1}, SchemeColor(4), SchemeColor(5));
    const int lit = GetLitCount();
    for (int i = 0; i < ledCount_; ++i) {
        // The index an unlit LED uses inside is the one a lit LED of the same zone uses for its
        // rim.
        int outer = 0, inner = 0;
        const bool on = i < lit;
        if (i < greenCount_) {
            outer = on ? 2 : 0;
            inner = on ? 10 : 2;
        } else if (i < yellowLimit_) {
            outer = on ? 6 : 0;
            inner = on ? 14 : 6;
        } else {
            outer = on ? 4 : 0;
            inner = on ? 12 : 4;
        }
        // LED 0 is the lowest, so the zones run upwards from green.
        const int32_t top = m.bottom - (ledHeight_ + 1) * (i + 1);
        const KepRect led{m.left + 1, top, m.right - 1, top + ledHeight_};
        dc.FillSolidRect(led, KepCtrlStandardColor(outer));
        dc.FillSolidRect(KepRect{led.left + 1, led.top + 1, led.right - 1, led.bottom - 1}, KepCtrlStandardColor(inner));
    }
    const KepLogFont old = dc.SelectFont(labelFont_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(labelColor_);
    KepRect labelRect{0, m.bottom, client.right, client.bottom};
    dc.DrawText(label_, labelRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectFont(old);
}
