#pragma once
#include "framework/foundation/KepRange.h"
#include "framework/foundation/KepSortIndex.h"
#include "framework/foundation/KepStringMap.h"
#include "music/basics/MusicValueTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class CKepEventArray;
class CKepEventKernel;
class CKepMidiMap;
class CKepValueMap;
class CRynFormulaSettings;
class CRynMusicTrack;
class CRynSegment;
class CRynTimeSigArray;
struct RynHarmonyChange;
struct RynRenderRequest;

// The run-time class of a segment kind: its type and its creation function.
struct RynSegmentClass {
    const char* name;
    const std::type_info* type;
    CRynSegment* (*create)();
};

// The cells of one track of a section: segments end to end from tick 0, without gaps.
// The array owns its segments and never keeps one a caller passed in: Add, InsertAt and
// SetAt store copies. Start ticks are cached in a sorted index, so every position lookup
// is a binary search and edits patch the index instead of recomputing it.
//
// Fill modes of a cell: 0 plain (its own events sound), 1 repeat (sounds the nearest
// earlier plain cell, tiled to its own length), 2 autostyle (content from the part's
// style), 3 transient (never valid here). Repeat and autostyle cells hold no events.
//
// Range arguments are KepRange values or first/end tick pairs; KEP_NONE ends stand for
// the array's ends. Edits answer the changed tick range, KepNoneRange when nothing changed.
class CRynSegmentArray {
public:
    // Where an adjustment's values live in RynAdjustParams.
    //   3 Quantize:  value7 grid fraction, value8 strength %, value9 limit rule, value10 flags
    //   4 Humanize:  value7 variance fraction, value9 limit rule, value10 flags
    //   6 Shift:     value1 tick offset, value9 limit rule
    //   7 Stretch:   value7 ratio fraction (about the range start), value9 limit rule,
    //                value10 flags, value14 move-following flag
    //   8 Normalize: value5 options, value10 concurrency grid
    // Flags of value10: 1 locations, 2 durations, 4 preserve sequence, 8 preserve overlaps.
    // The most cells a section's track can hold: one per bar of its 999 bars.
    static constexpr int32_t kMaxCells = 999;
    static constexpr int32_t kAdjustLocations = 1;
    static constexpr int32_t kAdjustDurations = 2;
    static constexpr int32_t kAdjustPreserveSequence = 4;
    static constexpr int32_t kAdjustPreserveOverlaps = 8;

    CRynSegmentArray();
    virtual ~CRynSegmentArray();
    CRynSegmentArray(const CRynSegmentArray&) = delete;
    CRynSegmentArray& operator=(const CRynSegmentArray&) = delete;

    // Run-time class: its name and a new empty array of the same class.
    virtual const char* GetClassName() const = 0;
    virtual std::unique_ptr<CRynSegmentArray> CreateLike() const = 0;

    // The track kind: 0 control, 1 chord, 2 rhythm, 3 scale, 4 melody, 5 drum, 6 lyric.
    virtual uint8_t GetKind() const = 0;
    virtual const RynSegmentClass& GetSegmentClass() const = 0;
    // One empty plain cell of the length; the setting (when given) is emptied. Kinds that
    // import (melody, drum, lyric) take the events and fill the setting from them. Answers
    // the number of events not taken; those go to the sink when one is given.
    virtual int Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
                      bool flag, CKepEventArray* sink);
    // A new music track (the caller owns it) with the events of the request's span.
    virtual std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const = 0;
    // Refits the cells to a changed harmony track.
    virtual KepRange RefreshFromContext(const RynHarmonyChange& change);
    // Fits the cells to a changed part setting (voicing, note range, drum kit).
    virtual KepRange ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings* formulas);
    // Source events of [first, end) moved by offset into the cells that hold them.
    virtual void CopyEventsFrom(const CRynSegmentArray& source, int32_t first, int32_t end, int32_t offset);
    // Overlays the events of the sources' cells in [first, end) (source ticks) at their ticks
    // plus the shift onto this array's cells, which keep theirs. At one tick, events already
    // here come first, then each source's in the order of the list. The sources must be of
    // this kind. Every cell is merged in one pass, however many sources there are.
    void MergeFrom(const std::vector<const CRynSegmentArray*>& sources, int32_t first, int32_t end, int32_t shift);
    void MergeFrom(const CRynSegmentArray& source, int32_t first, int32_t end, int32_t shift);
    virtual void InsertSegments(int32_t tick, bool lengthen, int32_t count, uint16_t timeSig, int32_t resolution,
                                bool autostyle, bool style);
    virtual KepRange MergeSegments(int first, int last);
    virtual void Flatten(bool autostyleToEvents, bool join, int32_t value1, int32_t value2, bool velocity,
                         uint8_t highest, uint8_t lowest, const CRynSegmentArray* repeats,
                         const CRynSegmentArray* autostyles);
    virtual void StretchSegment(int32_t tick, int32_t newLength, int32_t oldLength, bool cut);
    virtual void JoinSpan(int32_t first, int32_t length);
    virtual KepRange PasteArray(int32_t tick, bool overlay, int32_t resolution, const CRynSegmentArray& source);
    virtual KepRange TransposeRange(int32_t first, int32_t end, int32_t semitones);
    // Swing of the events (or harmony changes) of the range; apply clear removes swing.
    // Beats are counted from the timeline's bars, which start where the array starts.
    virtual KepRange SwingizeRange(int32_t first, int32_t end, bool apply, const CRynTimeSigArray& timeline);
    virtual KepRange ShiftRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles);
    virtual KepRange StretchRange(int32_t first, int32_t end, const RynAdjustParams& params,
                                  const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles);
    virtual void ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution);
    // Harmony kinds only: (interval mask, ticks) of every harmony.
    virtual void CollectHarmonyMasks(CKepValueMap& map) const;
    virtual void CollectHarmonyUse(CKepValueMap& map, const KepRange& range) const;
    // Alternating starts and ends of stretches where the two harmony tracks conflict.
    virtual void CollectConflicts(std::vector<int32_t>& ticks, bool containment, const CRynSegmentArray& other) const;

    // Access.
    int GetCount() const { return int(m_segments.size()); }
    bool IsEmpty() const { return m_segments.empty(); }
    int32_t GetTotalLength() const { return m_total; }
    KepRange GetWholeRange() const { return {0, m_total}; }
    CRynSegment* GetAt(int index) const;
    int32_t GetStart(int index) const;
    int32_t GetLength(int index) const;
    KepRange GetRange(int index) const;
    // KEP_NONE as first means tick 0, as last the total.
    KepRange GetSpan(int first, int last) const;
    const CKepSortIndex& GetStartIndex() const { return m_starts; }
    const std::vector<int32_t>& GetStartArray() const { return m_starts.GetArray(); }
    // The cell holding the tick; KEP_NONE below 0 or at the total and past it, and with
    // exact set, unless the tick is a cell start.
    int IndexAt(int32_t tick, bool exact = false) const;
    bool IsBoundary(int32_t tick) const;
    // A new empty segment of the kind; the caller owns it.
    std::unique_ptr<CRynSegment> CreateSegment() const;
    bool IsOfSegmentClass(const CRynSegment* segment) const;
    uint32_t GetTraits() const;
    // 2 autostyle, 1 repeat or 0 plain, for new cells (style: always plain).
    uint16_t GetDefaultFillMode(bool autostyle, bool style) const;

    // One track of a song file: keys "%03d" of the segment index, each the segment's text.
    void WriteMap(KepStringMap& map) const;
    // Reads the segments in key order up to the first missing key. dropped counts the events
    // of unknown kinds left out; failingIndex is the segment that did not parse (else none).
    bool ReadMap(int& dropped, int32_t& failingIndex, int32_t resolution, const KepStringMap& map);

    // Changing the list; each keeps the start index and the total.
    int32_t Add(const CRynSegment& segment);
    // Appends the segment itself, made by CreateSegment, instead of a copy of it.
    int32_t Add(std::unique_ptr<CRynSegment> segment);
    void InsertAt(int index, const CRynSegment& segment);
    void SetAt(int index, const CRynSegment& segment);
    void RemoveAt(int index);
    void RemoveAll();
    // The other array must be of this class.
    void CopyFrom(const CRynSegmentArray& other);
    // As CopyFrom, taking the other array's cells instead of copying them; it is left empty.
    void TakeFrom(CRynSegmentArray& other);
    void ResetSingle(int32_t length, int32_t resolution, uint16_t fillMode);
    void ResetBars(int32_t count, int32_t length, int32_t resolution, bool autostyle, bool style);
    void ResetLike(const CRynSegmentArray& model, bool autostyle, bool style);

    // Queries over cells.
    const CRynSegment* ResolveSegment(int index, const CRynSegmentArray* repeats,
                                      const CRynSegmentArray* autostyles) const;
    int FindRepeatSource(int index) const;
    KepRange GetRepeatRange(int index) const;
    // From the cell holding the range start to the one holding its last tick, extended
    // over following repeat cells; the none range means the whole array.
    KepRange GetRepeatSpan(const KepRange& range) const;
    // Every cell start and the total, without the starts of autostyle cells after cell 0.
    void GetBoundaries(CKepSortIndex& index) const;
    int FindFirstWithKinds(const uint32_t* kinds, int count) const;
    int CountEmptyOfMode(uint16_t fillMode) const;
    bool GetUniformFillMode(const KepRange& range, uint16_t& mode) const;
    bool HasFillMode(uint16_t mode, const KepRange& range) const;
    int CountEvents(const KepRange& range) const;
    int GetVelocityStats(uint8_t& lowest, uint8_t& highest, int32_t& sum, const KepRange& range) const;
    void CollectUsedNotes(CKepMidiMap& notes, const KepRange& range) const;
    // Pitch classes 1-12 with their sounding ticks; answers the average velocity (127
    // unweighted). Note kinds only.
    int CollectPitchClasses(CKepValueMap& map, const KepRange& range, bool weighted) const;
    // Everything that sounds in the track as one plain segment (null for harmony kinds).
    std::unique_ptr<CRynSegment> RenderWhole(int32_t resolution, const CRynSegmentArray* repeats,
                                             const CRynSegmentArray* autostyles) const;
    // The cell lines of [first, end) as the section clipboard writes them: each cell cut to
    // the range and its segment text, and for a repeat or autostyle cell a second line with
    // what it sounds. Each line ends with a line break.
    void GetTrackText(std::string& text, int32_t first, int32_t end, const CRynSegmentArray* repeats,
                      const CRynSegmentArray* autostyles) const;
    // fromMode -1 means any mode.
    KepRange ConvertFillMode(const KepRange& range, int fromMode, uint16_t toMode, const CRynSegmentArray* repeats,
                             const CRynSegmentArray* autostyles);
    KepRange MakeAutostyle(bool emptyPlain, bool repeat);

    // Edits of every kind.
    KepRange SplitAt(int32_t tick);
    void ChangeResolution(int32_t oldResolution, int32_t newResolution);
    // Makes the array exactly total ticks long; the difference goes into the last cell.
    void FitTotalLength(int32_t total);
    void DeleteRange(int32_t first, int32_t end);
    KepRange EraseRange(int32_t first, int32_t end, bool wholeCells);
    KepRange VelocitizeRange(int32_t first, int32_t end, uint16_t operation, uint8_t value1, uint8_t value2,
                             uint8_t oldHighest, uint8_t oldLowest);
    KepRange QuantizeRange(int32_t first, int32_t end, const RynAdjustParams& params,
                           const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles);
    KepRange HumanizeRange(int32_t first, int32_t end, const RynAdjustParams& params,
                           const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles,
                           const CKepSortIndex* linkedStarts);
    KepRange NormalizeRange(int32_t first, int32_t end, const RynAdjustParams& params);
    // The common driver of Quantize, Humanize, Shift, Stretch and Normalize.
    KepRange AdjustRange(int32_t first, int32_t end, const RynAdjustParams& params,
                         const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles,
                         const CKepSortIndex* linkedStarts);

protected:
    // [first, end) with KEP_NONE ends resolved to the array's ends and held inside it.
    KepRange ResolveRange(int32_t first, int32_t end) const;
    // Replaces cell index by the segment itself (already of this class), keeping starts.
    void StoreAt(int index, std::unique_ptr<CRynSegment> segment);
    void InsertOwned(int index, std::unique_ptr<CRynSegment> segment);
    // Applies a boundary list (starts then the total): cells whose start equals the next
    // boundary are removed, the others take their new lengths. Answers the changed range.
    KepRange ApplyBoundaries(const std::vector<int32_t>& boundaries, int32_t resolution);

private:
    void RebuildStarts();

    std::vector<std::unique_ptr<CRynSegment>> m_segments;
    CKepSortIndex m_starts;
    int32_t m_total = 0;
};
