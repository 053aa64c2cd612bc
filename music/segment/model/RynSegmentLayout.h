#pragma once
#include "music/segment/model/SegmentEditRecords.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRynLinkContext;
struct RynPartRecord;

// The geometry that the segment editor's ruler, row header, event grid and property lane
// share: the edited cell's context (part, placement, harmony, rows), the applied view with
// its colours and font, and the last computed layout (margins, rectangles, scroll units).
// Every conversion between ticks, bars, rows and pixels of the editor goes through it.
// Rows count from 0 at the bottom.
class CRynSegmentLayout {
public:
    // What SetView found changed: nothing that shows, a repaint, or a new layout.
    static constexpr int kViewSame = 0;
    static constexpr int kViewRepaint = 1;
    static constexpr int kViewRelayout = 2;

    CRynSegmentLayout();
    virtual ~CRynSegmentLayout();
    CRynSegmentLayout(const CRynSegmentLayout&) = delete;
    CRynSegmentLayout& operator=(const CRynSegmentLayout&) = delete;

    // Stores the part, copies the placement, the harmony context and the rows (null clears
    // each), computes the length and start from the placement's bars; invalidates.
    void SetContext(const RynPartRecord* part, const SegmentPlacement* placement, const CRynLinkContext* harmony,
                    const std::vector<std::string>* rowLabels, const std::vector<uint8_t>* rowBytes);
    // Rewrites the row labels and bytes, keeping the row count.
    void SetRows(const std::vector<std::string>& rowLabels, const std::vector<uint8_t>& rowBytes);
    int SetView(const SegmentViewSettings& view, uint16_t foreElement, uint16_t backElement, KepColor foreColour,
                KepColor backColour, KepColor specialColour, const KepLogFont* font);
    // W, H the window less the scroll bars; a, b, r, t the gaps; e the visible grid height;
    // RH row height, HW header width, GW grid width, L lane width, Z half a quarter note,
    // M the left margin.
    void Compute(int32_t W, int32_t H, int32_t a, int32_t b, int32_t r, int32_t t, int32_t e, int32_t RH, int32_t HW,
                 int32_t GW, int32_t L, int32_t Z, int32_t M, bool rulerOnTop, int32_t vScrollWidth);

    bool IsValid() const { return valid_; }
    bool HasPlacement() const { return placement_.has_value(); }
    const SegmentPlacement* GetPlacement() const { return placement_ ? &*placement_ : nullptr; }
    const RynPartRecord* GetPart() const { return part_; }
    const CRynLinkContext* GetHarmony() const { return harmony_.get(); }
    // The harmony context when it is linked, has items and its display flag (0x08, the
    // part's second-link display flag) is on; else null.
    const CRynLinkContext* GetShownHarmony() const;
    const SegmentViewSettings& GetView() const { return view_; }
    const std::vector<std::string>& GetRowLabels() const { return rowLabels_; }
    const std::vector<uint8_t>& GetRowBytes() const { return rowBytes_; }
    const KepLogFont& GetLabelFont() const { return font_; }
    int32_t GetResolution() const;
    int32_t GetDivisions() const { return divisions_; }
    // resolution / divisions, at least 1.
    int32_t GetGridStep() const;
    int32_t GetLength() const { return length_; }
    int32_t GetStart() const { return start_; }
    int32_t GetRows() const { return rows_; }
    int32_t GetZ() const { return Z_; }
    int32_t GetRowHeight() const { return RH_; }
    int32_t GetMargin() const { return M_; }
    int32_t GetTopSpace() const { return t_; }
    int32_t GetRowsTop() const { return rowsTop_; }
    int32_t GetGap() const { return a_; }
    bool IsRulerOnTop() const { return rulerOnTop_; }
    const KepRect& GetRulerRect() const { return rulerRect_; }
    const KepRect& GetHeaderRect() const { return headerRect_; }
    const KepRect& GetGridRect() const { return gridRect_; }
    const KepRect& GetLaneRect() const { return laneRect_; }
    int32_t GetContentWidth() const { return contentWidth_; }
    int32_t GetContentHeight() const { return contentHeight_; }
    int32_t GetUnitX() const { return unitX_; }
    int32_t GetUnitY() const { return unitY_; }
    int32_t GetLineX() const { return lineX_; }
    int32_t GetLineY() const { return lineY_; }
    int32_t GetRangeX() const { return rangeX_; }
    int32_t GetRangeY() const { return rangeY_; }
    int32_t GetPageX() const { return pageX_; }
    int32_t GetPageY() const { return pageY_; }

    // Conversions; ticks are relative to the segment's start, content x includes the margin.
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;
    int32_t TickToX(int32_t tick) const;
    int32_t XToTick(int32_t x) const;
    int32_t BarToTick(int32_t bar) const;
    // Whether the bars the segment is placed in still reach that bar.
    bool HasBar(int32_t bar) const;
    int32_t TickToBar(int32_t tick) const;
    int32_t SnapTick(int32_t tick, bool up) const;
    int32_t TickInBar(int32_t tick) const;
    int32_t RowToY(int32_t row) const;
    int32_t YToRow(int32_t y) const;
    int32_t TickToViewX(int32_t tick, int32_t originX) const;
    int32_t ViewXToTick(int32_t x, int32_t originX) const;
    int32_t RowToViewY(int32_t row, int32_t originY) const;
    int32_t ViewYToRow(int32_t y, int32_t originY) const;
    int32_t ViewYToRowClamped(int32_t y, int32_t originY) const;
    int32_t GetMaxScrollX() const { return rangeX_ * unitX_; }
    int32_t GetMaxScrollY() const { return rangeY_ * unitY_; }
    int32_t GetLineWidth() const;
    KepColor GetColour(bool highlight) const;
    KepColor GetLineColour(bool light) const;
    KepColor GetForeColour() const { return foreColour_; }
    KepColor GetBackColour() const { return backColour_; }
    KepColor GetLightFore() const { return lightFore_; }
    // The time signature of a song bar; the placement's meter outside the section.
    uint16_t GetTimeSig(int32_t bar) const;

private:
    bool CheckValid(uint16_t check) const;

    bool valid_ = false;
    SegmentViewSettings view_;
    uint16_t foreElement_ = 0;
    uint16_t backElement_ = 0;
    KepColor foreColour_ = 0x000000;
    KepColor backColour_ = 0xFFFFFF;
    KepColor specialColour_ = 0xFFFFFF;
    int32_t divisions_ = 4;
    KepColor lightBack_ = 0xFFFFFF;
    KepColor lightFore_ = 0x000000;
    KepLogFont font_{};
    const RynPartRecord* part_ = nullptr;
    std::optional<SegmentPlacement> placement_;
    std::unique_ptr<CRynLinkContext> harmony_;
    std::vector<std::string> rowLabels_;
    std::vector<uint8_t> rowBytes_;
    int32_t length_ = 0;
    int32_t start_ = 0;
    int32_t rows_ = 0;
    int32_t Z_ = 0, RH_ = 0, M_ = 0, t_ = 0, rowsTop_ = 0, a_ = 0;
    bool rulerOnTop_ = true;
    KepRect rulerRect_{}, headerRect_{}, gridRect_{}, laneRect_{};
    int32_t contentWidth_ = 0, contentHeight_ = 0;
    int32_t unitX_ = 1, unitY_ = 1, lineX_ = 1, lineY_ = 1;
    int32_t rangeX_ = 0, rangeY_ = 0, pageX_ = 0, pageY_ = 0;
};

// Raises a colour's luminance (0-240) by the percentage of what is left to 240.
KepColor RynRaiseColour(KepColor colour, int percent);
