#pragma once
#include "music/tracks/RynSegmentArray.h"

// The array of a chord or scale track. A harmony changes where a cell begins, so the
// edits of this array move, split, join and drop cells instead of moving events.
class CRynHarmonyArray : public CRynSegmentArray {
public:
    CRynHarmonyArray();
    ~CRynHarmonyArray() override;

    // Fills the destination (of this kind) from the span [start, end) of this array,
    // repeated to the length; with merge, neighbouring equal harmonies become one cell.
    // False, leaving the destination empty, when the kinds differ or the span is outside.
    bool FillFrom(CRynSegmentArray& destination, int32_t start, int32_t end, int32_t length, bool merge) const;

    void CopyEventsFrom(const CRynSegmentArray& source, int32_t first, int32_t end, int32_t offset) override;
    void InsertSegments(int32_t tick, bool lengthen, int32_t count, uint16_t timeSig, int32_t resolution,
                        bool autostyle, bool style) override;
    // With join, merges repeat cells into their predecessors and runs of empty cells into
    // one; with respell set, spells every root anew by the accidental preference mask.
    void Flatten(bool autostyleToEvents, bool join, int32_t respell, int32_t preference, bool velocity, uint8_t highest,
                 uint8_t lowest, const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles) override;
    void StretchSegment(int32_t tick, int32_t newLength, int32_t oldLength, bool cut) override;
    // Extends the last cell only; cells are never joined.
    void JoinSpan(int32_t first, int32_t length) override;
    KepRange PasteArray(int32_t tick, bool overlay, int32_t resolution, const CRynSegmentArray& source) override;
    KepRange TransposeRange(int32_t first, int32_t end, int32_t semitones) override;
    KepRange SwingizeRange(int32_t first, int32_t end, bool apply, const CRynTimeSigArray& timeline) override;
    KepRange ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params, const CRynSegmentArray* repeats,
                        const CRynSegmentArray* autostyles) override;
    KepRange StretchRange(int32_t first, int32_t end, const RynAdjustParams& params, const CRynSegmentArray* repeats,
                          const CRynSegmentArray* autostyles) override;
    void ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution) override;
    void CollectHarmonyMasks(CKepValueMap& map) const override;
    void CollectHarmonyUse(CKepValueMap& map, const KepRange& range) const override;
    void CollectConflicts(std::vector<int32_t>& ticks, bool containment, const CRynSegmentArray& other) const override;

protected:
    // One sixth of a quarter note at the resolution of cell 0 (or the one given).
    int32_t GetGrid(int32_t resolution = 0) const;
    // 3 for a cell with events, else its fill mode.
    uint16_t GetPrecedence(int index) const;
    // A render that checks the request and gives an empty track.
    std::unique_ptr<CRynMusicTrack> RenderEmpty(const RynRenderRequest& request) const;
};
