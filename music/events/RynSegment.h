#pragma once
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepRange.h"
#include "framework/foundation/KepSortIndex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CKepMidiMap;
class CRynMusicTrack;
class CRynTimeSigArray;
struct RynCellDrawRequest;
struct RynCellRunContext;

// The content of one cell of a track: a time-ordered list of segment events with a
// length in ticks, a resolution in ticks per quarter note and a fill mode. The seven
// kind classes derive from it. Beside each event the segment keeps its reach (the ticks
// it sounds before and from its own tick) and an index of the events that reach further
// than one quarter note back or four ahead, so range queries never scan the whole list.
class CRynSegment : public CKepEventArray {
public:
    // Fill modes.
    static constexpr uint16_t kFillEvents = 0;
    static constexpr uint16_t kFillRepeat = 1;
    static constexpr uint16_t kFillAutostyle = 2;
    static constexpr uint16_t kFillTransient = 3;

    // "At Segment Limits" rules of the adjust operations.
    static constexpr int kLimitEvents = 1;
    static constexpr int kWrapEvents = 2;
    static constexpr int kDeleteEvents = 3;
    static constexpr int kTransferEvents = 4;

    // Normalize option bits.
    static constexpr uint16_t kTruncateAtLimits = 0x0001;
    static constexpr uint16_t kTruncateOverlaps = 0x0080;
    static constexpr uint16_t kExtendToAlignEndings = 0x0100;
    static constexpr uint16_t kExtendToQuantized = 0x8000;

    struct Reach {
        int32_t lead = 0;  // ticks the event sounds before its own tick
        int32_t tail = 0;  // ticks it sounds from its tick on
    };

    CRynSegment();
    ~CRynSegment() override;
    CRynSegment(const CRynSegment&) = delete;
    CRynSegment& operator=(const CRynSegment&) = delete;

    // Event list operations, kept in step with the reach table and the far-reaching index.
    int Insert(int32_t tick, const CKepEventKernel* record, bool before) override;
    void RemoveAt(int index) override;
    void SetAt(int index, const CKepEventKernel* record) override;
    void RemoveAll() override;
    void Reserve(int count) override;
    void Copy(const CKepEventArray& source, bool keepFlags) override;
    void ScaleTime(int32_t denominator, int32_t numerator) override;

    // Text form: length "%lX", ",", fill mode "%hX", then "|" and the event list text.
    void ToText(std::string& text) const override;
    using CKepEventArray::FromText;
    // Reads the text form; dropped receives the number of events of kinds this segment
    // neither accepts nor can upgrade. The resolution must be set beforehand.
    virtual bool FromText(int& dropped, std::string_view text);

    // Velocitize (operation 1 Rescale, 2 Gradient, 3 Quantize, 4 Humanize).
    virtual void AdjustVelocities(CRynSegment* target, const std::vector<int>* indices, const KepRange& range,
                                  uint16_t operation, uint8_t value1, uint8_t value2, uint8_t oldHighest,
                                  uint8_t oldLowest);

    // 0 control, 1 chord, 2 rhythm, 3 scale, 4 melody, 5 drum, 6 lyric.
    virtual uint8_t GetKind() const = 0;
    // The event kinds this segment accepts, in the order the editor lists them, each with
    // the resource id of its tool icon (0 for none).
    virtual int GetEventKindCount() const = 0;
    virtual void GetEventKindAt(int index, uint32_t& kind, int& iconId) const = 0;
    virtual bool Validate() const;
    virtual bool Transpose(int32_t from, int32_t to, int32_t semitones);
    virtual void FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting);
    // Harmony of chord and scale cells only.
    virtual uint32_t GetPattern() const;
    virtual uint16_t GetRoot() const;
    virtual uint16_t GetPitchClasses() const;
    virtual void SetPattern(uint32_t pattern);
    virtual void SetRoot(uint16_t noteCode);
    // The edit step as a packed fraction of a quarter note.
    virtual int32_t GetDefaultStep() const;
    // Marks entry v of the map with 1 for every pitch, tone or drum v used by the events
    // starting in [from, to).
    virtual void CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const;

    // Drawing over the cells of a grid row: DrawCells splits the requested cells into runs
    // of one look, fills them and lets the kind draw its preview into each run.
    void DrawCells(const RynCellDrawRequest& request) const;
    // The repeat or autostyle mark at the segment's start.
    void DrawFillMark(const RynCellRunContext& context) const;
    virtual void DrawPreview(const RynCellRunContext& context) const;
    // The width a cell needs for the segment's label; 0 for kinds without one.
    virtual int32_t MeasureLabel(const RynCellDrawRequest& request) const;
    virtual std::string GetLabel(const RynCellDrawRequest& request) const;

    // Fields.
    int32_t GetLength() const { return m_length; }
    int32_t GetResolution() const { return m_resolution; }
    uint16_t GetFillMode() const { return m_fillMode; }
    void SetLength(int32_t length, int32_t resolution);
    void SetFillMode(uint16_t mode);
    int32_t GetEighthCount() const;
    int32_t GetReachLimit(bool tail) const;
    const Reach& GetReach(int index) const;
    // The ticks one event covers: [tick - lead, tick + tail).
    KepRange GetReachSpan(int index) const;
    const CKepSortIndex& GetFarReaching() const { return m_farReaching; }

    // Whole-segment operations.
    void FillFrom(const CRynSegment* source, bool copyWhole);
    void ChangeResolution(int32_t oldResolution, int32_t newResolution);
    int32_t ScaleLength(int32_t denominator, int32_t numerator);
    void LimitDurations(int32_t maximum);
    bool AcceptsKind(uint32_t kind) const;

    // Range queries over [from, to) (KEP_NONE: 0 as from, the length as to). Each clears
    // the array and fills it with ascending event indices; the result is their number.
    int GetIndicesStarting(std::vector<int>& indices, int32_t from, int32_t to) const;
    int GetIndicesReaching(std::vector<int>& indices, int32_t from, int32_t to) const;
    int GetIndicesSounding(std::vector<int>& indices, int32_t from, int32_t to) const;
    int GetChainOfKind(std::vector<int>& indices, int32_t from, int32_t to, int32_t minimumDuration,
                       uint32_t kind) const;
    // The event sounding at the tick (see the adjust and recording code), or KEP_NONE.
    int FindSounding(bool& isNext, int32_t tick, bool earliestEnd) const;
    // (tick, tick + duration) of one event.
    KepRange GetEventSpan(int index) const;
    int GetVelocityRange(const std::vector<int>* indices, uint8_t& lowest, uint8_t& highest, int32_t& sum) const;
    // 0 for events on straight sixteenths, 100 for events on triplet eighths.
    int GetTripletFeel(int& count) const;
    // The number of events the last range query looked at.
    int GetLastQueryVisits() const { return m_lastQueryVisits; }

    // Clipboard text: kind "%hX", ",", offset "%lX", then "|" and the listed events' text.
    static bool IsClipboardAvailable();
    static bool GetClipboardText(std::string& text);
    void CopyText(int32_t offset, const std::vector<int>& indices) const;
    void MakeClipboardText(std::string& text, int32_t offset, const std::vector<int>& indices) const;
    // 0 pasted, 1 events of another segment kind, 2 no usable clipboard text.
    int PasteText(int32_t position);
    int PasteClipboardText(std::string_view text, int32_t position);

    // Adjust operations: copy the listed events into the target (a segment of this very
    // class, emptied and given this length and resolution) with changed timing. Random
    // variation draws from the runtime's generator, which callers seed (KepSeedRandom)
    // just before, so one seed always gives one result.
    void QuantizeInto(CRynSegment* target, const std::vector<int>* indices, int32_t grid, int32_t strength,
                      bool locations, bool durations, int limitRule, bool noSegmentBefore,
                      bool noSegmentAfter) const;
    void HumanizeInto(CRynSegment* target, const std::vector<int>* indices, int32_t ignored,
                      const CKepSortIndex* boundaries, int32_t variance, bool locations, bool durations,
                      bool preserveSequence, bool preserveOverlaps, int limitRule, bool noSegmentBefore,
                      bool noSegmentAfter) const;
    void SwingInto(CRynSegment* target, const std::vector<int>* indices, int32_t offset, bool apply,
                   const CRynTimeSigArray& timeSigs) const;
    void ShiftInto(CRynSegment* target, const std::vector<int>* indices, int32_t offset, int limitRule,
                   bool noSegmentBefore, bool noSegmentAfter) const;
    void StretchInto(CRynSegment* target, const std::vector<int>* indices, int32_t pivot, int32_t ratio,
                     bool locations, bool durations, int limitRule, bool noSegmentBefore,
                     bool noSegmentAfter) const;
    void NormalizeInto(CRynSegment* target, const std::vector<int>* indices, uint16_t options,
                       int32_t concurrencyGrid) const;

protected:
    // Marks with 1 in the map the pitch (note or drum) of every event starting in [from, to).
    void MarkPitchesStarting(CKepMidiMap& map, int32_t from, int32_t to) const;
    // Empties the target and gives it this length and resolution; false (after an
    // internal fault) when the target is null or of another class.
    bool PrepareTarget(CRynSegment* target, const std::vector<int>* indices) const;
    // Recomputes the reach of an event whose record was changed in place.
    void RefreshReach(int index);

private:
    Reach ComputeReach(const CKepEventKernel& record) const;
    bool IsFarReaching(const Reach& reach) const;
    void RebuildFarIndex();
    // [from, to) with the none value resolved; false after an internal fault.
    bool ResolveRange(int32_t& from, int32_t& to) const;

    int32_t m_length = 0;
    uint16_t m_fillMode = 0;
    int32_t m_resolution = KEP_NONE;
    std::vector<Reach> m_reach;
    CKepSortIndex m_farReaching;
    mutable int m_lastQueryVisits = 0;
};
