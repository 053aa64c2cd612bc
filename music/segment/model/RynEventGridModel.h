#pragma once
#include "framework/drawing/KepQuadril.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/segment/model/SegmentEditRecords.h"
#include "platform/core/KepRect.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKepEventArray;
class CKepEventKernel;
class CRynSegment;
class CRynSegmentEvent;
class CRynPitchBend;
class CRynSegmentLayout;
struct RynPartRecord;

// What a press found on the selection: the event, the handle (0 the body, 1-8 the handles
// from top-left clockwise) and the attribute that dragging it edits.
struct RynGridHit {
    int32_t index = KEP_NONE;
    int16_t handle = 0;
    uint32_t attribute = 0;
    int32_t point = KEP_NONE;
};

// An adjust operation on the selection: code 2 velocity, 3 quantize, 4 humanize, 5 swing,
// 6 shift, 7 stretch, 8 normalize, with the values the adjust sheet gives it in order.
struct RynAdjustRequest {
    int code = 0;
    int32_t values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
struct RynAdjustParams;
// The request for the record the adjust sheet hands back: velocity (mode, value 1, value 2),
// quantize (grid, strength, locations, durations, limit), humanize (variance, locations,
// durations, sequence, overlaps, limit), swing (apply), shift (ticks, limit), stretch
// (pivot none, ratio, locations, durations, limit), normalize (options, window).
RynAdjustRequest RynAdjustRequestFromParams(const RynAdjustParams& params);

// The Select Events criteria: criterion 1 tick range, 2 kind, 3 duration range, 4 velocity
// range, 5 row; mode 1 replace, 2 add, 3 keep only matching. KEP_NONE bounds are open.
struct RynSelectCriteria {
    int16_t criterion = 0;
    int16_t mode = 1;
    int32_t fromTick = KEP_NONE;
    int32_t toTick = KEP_NONE;
    uint32_t kind = 0;
    int32_t shortest = KEP_NONE;
    int32_t longest = KEP_NONE;
    int32_t lowestVelocity = KEP_NONE;
    int32_t highestVelocity = KEP_NONE;
    int32_t row = KEP_NONE;
};

// What the property lane shows and gives back: attribute bit to value (KEP_NONE where the
// events differ), the data attribute (8 for Text) with its bytes, and the limits the lane
// offers: the tone bounds of the selection and the shortest duration.
struct RynLaneValues {
    std::map<uint32_t, int32_t> values;
    uint32_t dataAttribute = 0;
    std::string dataBytes;
    int32_t lowestHighTone = 0;
    int32_t highestLowTone = 0;
    int32_t minimumDuration = 1;
};

// What applying lane values did.
struct RynLaneApplied {
    bool changed = false;
    bool kindChanged = false;
    int32_t firstTick = KEP_NONE;  // the first Location set
};

// The rules of the segment editor's event grid without its window: the rows of a segment
// kind, the events' shapes at a scroll position, hit tests, the selection kept in step with
// the events' selected flag, the limits that keep edits inside the segment and the rows,
// and the edits themselves (move, copy, resize, velocity, delete, paste). The grid window
// routes mouse and keys here and repaints; the kind grids derive from it.
class CRynEventGridModel {
public:
    CRynEventGridModel();
    virtual ~CRynEventGridModel();
    CRynEventGridModel(const CRynEventGridModel&) = delete;
    CRynEventGridModel& operator=(const CRynEventGridModel&) = delete;

    void Attach(CRynSegmentLayout* layout, SegmentEditState* state);
    CRynSegmentLayout* GetLayout() const { return layout_; }
    SegmentEditState* GetState() const { return state_; }
    CRynSegment* GetSegment() const;

    // Kind operations.
    virtual int SetPartSetting(const CKepEventKernel* setting) = 0;
    virtual void BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                           const RynPartRecord* part) const = 0;
    virtual bool AcceptsEvent(const CKepEventKernel& event) const = 0;
    virtual int32_t RowToPitch(int32_t row) const;
    // The row's pitch as it sounds at the tick (relative to the segment start); the null value
    // for no particular place. Only rows whose pitch follows the harmony depend on the tick.
    virtual int32_t RowToPitchAt(int32_t row, int32_t tick) const;
    virtual int32_t PitchToRow(int32_t pitch) const;
    virtual int32_t GetRowHeight(int32_t height, int32_t rows, int32_t zoom) const = 0;
    virtual int32_t GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t rows) const = 0;
    virtual int32_t GetLeftMargin(int32_t halfQuarter) const = 0;
    virtual int GetToolCursor(uint32_t kind) const = 0;
    virtual CKepQuadril GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                      int32_t scrollY) const;
    virtual KepRect GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX, int32_t scrollY) const;
    virtual uint32_t GetHandleAttribute(const CKepEventKernel& event, int handle) const;
    // A new event of the tool's kind on the row, from the state's default event; null when
    // the kind is not one of this grid's.
    virtual std::unique_ptr<CKepEventKernel> CreateToolEvent(uint32_t kind, int32_t row) const;
    virtual KepRect GetMoveLimits() const;
    virtual KepRect GetResizeLimits(int handle) const;
    virtual bool CanCopyDrag() const { return true; }
    // Timing drags (strummed hits): the room by handle, and the change itself.
    virtual KepRect GetTimingLimits(int) const { return KepRect{}; }
    virtual void ShiftTiming(int32_t) {}
    // The position strip (a kind's chord or link strip) in grid client coordinates; empty when
    // the kind shows none.
    virtual KepRect GetStripRect(const KepRect& client, int32_t scrollX, int32_t scrollY) const;
    // Sets to 1 the map entry of each row that the event at the index plays at the tick.
    virtual void MarkSounding(std::array<uint8_t, 128>& marks, int index, int32_t tick) const;
    // How many ticks before its start an event may already sound (a strum's early voices).
    virtual int32_t GetSoundingLead() const { return 0; }
    // The rows an event covers: its tone range, or its pitch's row twice; false off the rows.
    virtual bool GetEventRows(const CKepEventKernel& event, int32_t& low, int32_t& high) const;

    // Selection: the ascending indices of the events that carry the selected flag.
    const std::vector<int32_t>& GetSelection() const { return selection_.GetArray(); }
    int GetSelectedCount() const { return selection_.GetCount(); }
    bool HasSelection() const { return selection_.GetCount() > 0; }
    bool IsSelected(int index) const;
    void UpdateSelectionIndex(int32_t oldIndex, int32_t newIndex);
    void RebuildSelection();
    // Answers whether any event's flag changed.
    bool SelectAll(bool select);
    bool SetSelected(int index, bool select);
    bool SelectRow(int32_t row);
    bool SelectByCriteria(const RynSelectCriteria& criteria);
    uint32_t GetSelectedKind() const;
    // The song bar holding every selected event, else KEP_NONE.
    int32_t GetSelectionBar() const;

    // Hit tests in grid client coordinates at the given scroll.
    int EventAtPoint(int32_t x, int32_t y, const KepRect& client, int32_t scrollX, int32_t scrollY) const;
    bool HitTestSelection(RynGridHit& hit, int32_t x, int32_t y, const KepRect& client, int32_t scrollX,
                          int32_t scrollY, int32_t handleUnit) const;
    // A bend event's curve as it is drawn in its shape at the scroll: the curve, the x its
    // points count from, its centre line and the range above and below it; false for an
    // event without a curve.
    bool GetBendCurve(const CKepEventKernel& event, int32_t tick, int32_t scrollX, int32_t scrollY,
                      CRynPitchBend& curve, int32_t& left, int32_t& middle, int32_t& range) const;
    // The curve point's value for a pointer at y: the distance above the centre line, held to
    // the range, as a signed 14-bit bend.
    static int16_t BendValueAt(int32_t y, int32_t middle, int32_t range);
    // Writes one curve point of the event at the index (big-endian, point i in bytes 2i and
    // 2i + 1); answers whether the value changed.
    bool SetBendPoint(int index, int point, int16_t value);
    // The events whose shapes touch the rectangle; answers whether any was newly selected.
    bool SelectInBand(const KepRect& band, int32_t scrollX, int32_t scrollY);
    KepRect GetDataRect(bool whole, const KepRect& client, int32_t scrollX, int32_t scrollY) const;

    // Edits on the working segment, the selection kept in step.
    int InsertEvent(int32_t tick, const CKepEventKernel& event);
    void MoveSelection(int32_t tickDelta, int32_t rowDelta, bool copy);
    void ResizeSelection(int handle, int32_t tickDelta, int32_t toneDelta);
    // Answers whether any event changed.
    bool ChangeVelocity(bool louder);
    void DeleteSelection();
    void PasteEvents(const CKepEventArray& events);
    // "Change To": every selected event of another kind becomes that kind, the values it lacks
    // taken from the defaults; answers whether any changed.
    bool ConvertSelection(uint32_t kind, const CKepEventKernel* defaults);
    // Replaces the selected events by their adjusted versions; false for an unknown code.
    bool AdjustSelection(const RynAdjustRequest& request, uint32_t seed);
    // The property lane: the values the selected events share, and the lane's values
    // written into every selected event (the copies stay selected).
    virtual void GetSelectionAttributes(RynLaneValues& out) const;
    // The same for one event standing at a tick (the event under creation).
    void DescribeEvent(RynLaneValues& out, int32_t tick, const CKepEventKernel& event) const;
    virtual RynLaneApplied ApplyAttributes(const RynLaneValues& in, const CKepEventKernel* defaults);
    // The grid step when snapping is on, else 1.
    int32_t GetSnapStep() const;
    // The tick delta of a drag step from the reference tick to t: the first step brings a
    // single off-grid event onto the grid, later steps are whole grid steps, held to the limits.
    int32_t ComputeDragTickDelta(int handle, int32_t t, int32_t referenceTick, const KepRect& limits) const;
    // The step of a Left or Right key: see ComputeDragTickDelta; snapping off gives g with
    // Ctrl, else one pixel's ticks.
    int32_t ComputeKeyStep(bool right, bool ctrl, bool resize) const;
    // The row delta of a drag step, held to the limits.
    static int32_t ClampRowDelta(int32_t delta, const KepRect& limits);

protected:
    // Replaces the selected events by the given versions (each keeps the flag it carries).
    void ReplaceSelected(std::vector<std::pair<int32_t, CKepEventKernel>>& versions, bool keepSources);
    uint32_t CommonAttributes() const;

private:
    CRynSegmentLayout* layout_ = nullptr;
    SegmentEditState* state_ = nullptr;
    CKepSortIndex selection_;
};

// The largest 32-bit value, the open end of a limit.
inline constexpr int32_t kRynNoLimit = 0x7FFFFFFF;
