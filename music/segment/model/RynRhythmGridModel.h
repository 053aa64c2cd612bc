#pragma once
#include "music/segment/model/RynEventGridModel.h"

// The chord-rhythm grid's rows: the voices of the part's chord voicing, row 0 the lowest.
// A hit plays the voices Low Tone to High Tone of whatever chord sounds at its tick.
class CRynRhythmGridModel : public CRynEventGridModel {
public:
    CRynRhythmGridModel();
    ~CRynRhythmGridModel() override;

    int SetPartSetting(const CKepEventKernel* setting) override;
    void BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                   const RynPartRecord* part) const override;
    bool AcceptsEvent(const CKepEventKernel& event) const override;
    // The voice's pitch in the first voiced chord of the linked chord track; 128 for none.
    int32_t RowToPitch(int32_t row) const override;
    // The voice's pitch in the chord that covers the tick; the first voiced chord for the null
    // tick or a tick no chord covers.
    int32_t RowToPitchAt(int32_t row, int32_t tick) const override;
    int32_t PitchToRow(int32_t pitch) const override;
    int32_t GetRowHeight(int32_t height, int32_t rows, int32_t zoom) const override;
    int32_t GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t rows) const override;
    int32_t GetLeftMargin(int32_t halfQuarter) const override;
    int GetToolCursor(uint32_t kind) const override;
    CKepQuadril GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                              int32_t scrollY) const override;
    KepRect GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX, int32_t scrollY) const override;
    uint32_t GetHandleAttribute(const CKepEventKernel& event, int handle) const override;
    std::unique_ptr<CKepEventKernel> CreateToolEvent(uint32_t kind, int32_t row) const override;

    // The voices of a hit that sound at the tick: a strum's voices enter one after another,
    // a human hit's at its seeded offsets, every other hit's all at once.
    void MarkSounding(std::array<uint8_t, 128>& marks, int index, int32_t tick) const override;
    // A strum's lowest voice may sound before the hit's tick by up to half its spread.
    int32_t GetSoundingLead() const override;

    // The leftward and rightward room of a Timing drag by handle 1 or 7.
    KepRect GetTimingLimits(int handle) const override;
    // Timing := Timing + delta on every selected strum or human hit.
    void ShiftTiming(int32_t delta) override;
    int32_t GetTimingLimit() const;
    int32_t GetToneCount() const { return toneCount_; }
    // The chord strip above the rows (below them when the time axis is on top), over the
    // segment's ticks, while the linked harmony is shown.
    KepRect GetStripRect(const KepRect& client, int32_t scrollX, int32_t scrollY) const override;
    int32_t GetStripHeight() const { return stripHeight_; }

private:
    int32_t toneCount_ = 0;
    // Set with the header width: the smaller of the row height and a third of that width.
    mutable int32_t stripHeight_ = 0;
};
