#pragma once
#include "music/tracks/RynSegmentArray.h"

#include <string>

class CKepEventState;
class CKepTempoArray;
class CKepValueArray;
class CRynControlSegment;
class CRynMarkerIndex;

// The click values of a metronome or count-in: pitch << 8 | velocity of each click.
struct RynMetronomeClicks {
    uint16_t normal = 0;
    uint16_t accent = 0;
    uint16_t downbeat = 0;
};

// The control track of a section: one cell per bar with the bar's time signature and,
// where the song changes them, a tempo change, a volume change and a section marker.
// Factors are millionths of the song's base tempo or volume (1000000 = unchanged).
class CRynControlArray : public CRynSegmentArray {
public:
    static constexpr int32_t kUnchanged = 1000000;

    CRynControlArray();
    ~CRynControlArray() override;

    const char* GetClassName() const override { return "CRynControlArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 0; }
    const RynSegmentClass& GetSegmentClass() const override;
    // Tempo, volume, time and key signature, marker and position events of the span.
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // Inserts count plain one-bar cells of the time signature at a bar start.
    void InsertSegments(int32_t tick, bool lengthen, int32_t count, uint16_t timeSig, int32_t resolution,
                        bool autostyle, bool style) override;
    // Joins pairs of bars (4/4 to 8/4), halves bars (4/4 to 2/4) or retimes each bar.
    void ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution) override;

    // Cells.
    CRynControlSegment* GetControlSegment(int bar) const;
    uint16_t GetTimeSig(int bar) const;
    int32_t GetEighthCount(int bar) const;
    const CKepEventKernel* GetFactorEvent(bool tempo, int bar) const;
    // The factor in force at the start of the bar.
    int32_t GetFactorAt(bool tempo, int bar) const;
    bool HasFactorChanges(bool tempo, bool volume) const;
    const CKepEventKernel* GetMarkerEvent(int bar) const;
    uint8_t GetMarkerSubstyle(int bar) const;
    uint16_t GetMarkerKey(int bar) const;
    int32_t GetMarkerNewLine(int bar) const;
    std::string GetMarkerLabel(int bar) const;
    // The key of the nearest earlier marker with a key; the default when none.
    uint16_t GetKeyBefore(int bar, uint16_t defaultKey) const;
    // Every event of the kind in the bar replaced by the record (removed when null).
    void SetCellEvent(int bar, uint32_t kind, const CKepEventKernel* record);
    // Takes the source cell's control events into the bar: merged kind by kind, or in place
    // of every control event but the time signature.
    void MergeCellEvents(int bar, const CRynSegment& control, bool byKind);
    void ClearSubstyles();
    void TransposeKeys(int first, int last, int32_t semitones, uint16_t defaultKey);
    int32_t PickAlignedTick(int32_t tick, int32_t length, int32_t offset, int32_t beat) const;
    // Where a note of the duration from the start tick (in the section) is cut into a plain
    // value and the rest: the cut on the coarsest grid (two quarters down to a 32nd of one)
    // that one of the two possible cuts falls on; the plain value first when neither does.
    static int32_t ChooseSplitPoint(int32_t start, int32_t duration, int32_t plain, int32_t quarter);

    // Derived data of the section.
    void SetTimeSigs(const CRynTimeSigArray& timeline);
    void FillTimeSigArray(CRynTimeSigArray& timeline, int32_t resolution) const;
    void BuildTempoMap(CKepTempoArray& map, int32_t resolution, int32_t baseTempo, int32_t step) const;
    void BuildFactorCurve(CKepValueArray& curve, bool tempo) const;
    void BuildMarkerIndex(CRynMarkerIndex& index, int32_t pickupBars) const;

    // Builds the cells from imported music events; answers the number not taken.
    int ImportEvents(CKepEventState& state, const CKepEventArray& events, const CRynTimeSigArray& timeline,
                     CKepEventArray* sink);

    // Metronome and count-in.
    std::unique_ptr<CRynMusicTrack> RenderMetronome(const RynRenderRequest& request,
                                                    const RynMetronomeClicks& clicks) const;
    static void AddCountIn(CRynMusicTrack& track, uint16_t sectionId, int32_t start, uint16_t timeSig,
                           uint16_t groupMask, int32_t resolution, int32_t bars, int32_t perQuarter,
                           const RynMetronomeClicks& clicks);
    static void AddPositionMarks(CRynMusicTrack& track, uint16_t sectionId, int32_t bar, int32_t barStart,
                                 int32_t barLength, int32_t from, int32_t to, int32_t resolution, int32_t perQuarter);
    static void AddMetronomeBar(CRynMusicTrack& track, uint16_t timeSig, uint16_t groupMask, int32_t barStart,
                                int32_t from, int32_t to, int32_t resolution, const RynMetronomeClicks& clicks);
};
