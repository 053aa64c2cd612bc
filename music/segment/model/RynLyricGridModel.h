#pragma once
#include "framework/foundation/KepSortIndex.h"
#include "music/segment/model/RynEventGridModel.h"

class CRynLinkContext;

// The single row of syllables of a lyric segment: box geometry, the syllable positions that
// the linked notes give, the search for the next or previous place to type, and the
// duration a typed syllable takes.
class CRynLyricGridModel : public CRynEventGridModel {
public:
    CRynLyricGridModel();
    ~CRynLyricGridModel() override;

    int SetPartSetting(const CKepEventKernel* setting) override;
    void BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                   const RynPartRecord* part) const override;
    bool AcceptsEvent(const CKepEventKernel&) const override { return true; }
    int32_t RowToPitch(int32_t) const override { return 128; }
    int32_t PitchToRow(int32_t) const override { return 0; }
    int32_t GetRowHeight(int32_t height, int32_t rows, int32_t zoom) const override;
    int32_t GetHeaderWidth(int32_t, int32_t, int32_t) const override { return 0; }
    int32_t GetLeftMargin(int32_t halfQuarter) const override { return halfQuarter; }
    int GetToolCursor(uint32_t kind) const override;
    CKepQuadril GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                              int32_t scrollY) const override;
    KepRect GetMoveLimits() const override;
    KepRect GetResizeLimits(int handle) const override;
    bool CanCopyDrag() const override { return false; }
    bool GetEventRows(const CKepEventKernel& event, int32_t& low, int32_t& high) const override;
    // The link strip: the linked track's cells, 7/10 of a row high, above the row (below it
    // when the time axis is on top), while the linked harmony is shown.
    KepRect GetStripRect(const KepRect& client, int32_t scrollX, int32_t scrollY) const override;
    // The lane's limits for syllables; changes that would make syllables overlap are refused
    // (nothing changes), and a single syllable given an empty text is deleted.
    void GetSelectionAttributes(RynLaneValues& out) const override;
    RynLaneApplied ApplyAttributes(const RynLaneValues& in, const CKepEventKernel* defaults) override;
    // What the lane shows while a syllable is typed: a free place gives only its Location, a
    // syllable its Location, Type, Duration and Text; neither gives nothing.
    void DescribeEdit(RynLaneValues& out, int32_t editedEvent, int32_t pendingTick) const;

    // The box height in a row of height n at the view's horizontal zoom.
    int32_t GetBoxHeight(int32_t rowHeight) const;
    // Start ticks of the linked notes (relative to the segment), from a context with flag 0x80.
    void RebuildPositions(const CRynLinkContext* context);
    const CKepSortIndex& GetPositions() const { return positions_; }
    int32_t GetMinDuration() const;
    int32_t GetCharacterWidth() const { return characterWidth_; }
    // The next (or previous) place from t; KEP_NONE when there is none.
    int32_t FindPosition(int32_t tick, bool forward, bool positionsOnly, int32_t limit) const;
    bool IsFree(int32_t tick) const;
    // The duration a syllable of that many characters takes at the event's tick.
    int32_t SyllableDuration(int index, int32_t characters) const;
    // The first event at or after the tick; the count when none.
    int FirstEventFrom(int32_t tick) const;

private:
    int32_t characterWidth_ = 4;
    int32_t minDurationFraction_ = 0x00010004;
    CKepSortIndex positions_;
};
