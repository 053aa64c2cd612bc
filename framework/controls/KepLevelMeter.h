#pragma once
#include "framework/controls/KepCtrl.h"

#include <string>

// A vertical LED level meter with a label under it: green, yellow and red zones.
class CKepLevelMeter : public CKepCtrl {
public:
    explicit CKepLevelMeter(QWidget* parent = nullptr);

    bool CreateFromItem(const std::string& label, QWidget* parent, int itemId);
    void SetLabel(const std::string& label);
    void SetScale(int32_t maximum, KepColor labelColor);
    void SetLevel(int32_t level);
    void SetBackground(KepColor color);
    // Painted row by row from the offset; the array must outlive the meter.
    void SetBackgroundGradient(const KepColor* colors, int count, int offset);

    int32_t GetLevel() const { return level_; }
    KepColor GetLabelColor() const { return labelColor_; }
    int GetLedCount() const { return EnsureLayout(), ledCount_; }
    int GetLedHeight() const { return EnsureLayout(), ledHeight_; }
    int GetGreenCount() const { return EnsureLayout(), greenCount_; }
    int GetYellowLimit() const { return EnsureLayout(), yellowLimit_; }
    KepRect GetMeterRect() const { return EnsureLayout(), meter_; }
    // LEDs lit at the current level: every one at the maximum.
    int GetLitCount() const;

protected:
    void OnDraw(KepDC& dc) override;
    void OnSize() override;

    KepColor background_ = 0xC0C0C0;
    const KepColor* gradient_ = nullptr;
    int gradientCount_ = 0;
    int gradientOffset_ = 0;
    int32_t maximum_ = 0;
    KepColor labelColor_ = 0;
    int ledHeight_ = 3;
    int ledCount_ = 0;
    int greenCount_ = 0;
    int yellowLimit_ = 0;
    KepLogFont labelFont_;
    KepRect meter_;
    int32_t level_ = 0;
    std::string label_;
};
