#pragma once
#include "framework/controls/KepCtrl.h"

#include <string>
#include <vector>

// A small panel display: items separated by "|" drawn side by side and centred; an item
// that begins with a capital letter carries that letter's 5 x 5 marker above its text.
class CKepPositionCtrl : public CKepCtrl {
public:
    explicit CKepPositionCtrl(int32_t value = 0, QWidget* parent = nullptr);

    bool CreateFromItem(QWidget* parent, int itemId);
    void SetColors(KepColor text, KepColor background);
    void SetText(const std::string& text);
    // Repaints only when redraw is set (an owner setting several things repaints once).
    void SetTextFont(const KepLogFont& font, bool redraw = true);

    int32_t GetValue() const { return value_; }
    const KepLogFont& GetTextFont() const { return font_; }
    const std::vector<std::string>& Items() const { return items_; }
    const std::vector<int>& Markers() const { return markers_; }

protected:
    void OnDraw(KepDC& dc) override;

private:
    int32_t value_;
    KepLogFont font_;
    bool hasFont_ = false;
    std::vector<std::string> items_;
    std::vector<int> markers_;
    KepColor textColor_ = 0x00C000;
    KepColor background_ = 0x000000;
};

// The 5 x 5 picture of marker k (0-25): bit (4 - x) of row y set where the marker is drawn.
const uint8_t* KepPositionMarker(int k);
