#pragma once
#include "framework/foundation/KepRange.h"
#include "music/basics/MusicValueTypes.h"
#include "music/song/RynCell.h"
#include "music/song/RynFillMode.h"
#include "music/song/RynSongSections.h"
#include "music/song/RynStyleContext.h"
#include "music/tracks/RynSegmentArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepEventState;
class CKepTempoArray;
class CKepValueArray;
class CKepValueMap;
class CRynControlArray;
class CRynControlSegment;
class CRynFormulaSettings;
class CRynInverter;
class CRynLinkContext;
class CRynMarkerIndex;
class CRynPasteData;
class CRynScaleArray;
class CRynSectionRefex;
class CRynSegment;
class CRynSegmentArray;
class CRynSongParts;
class CRynTimeSigArray;
class CRynUndoManager;
struct RynPartRecord;
struct RynSectionSetup;

// Limits of one adjust operation over a span, for the adjust sheet.
struct RynAdjustStats {
    int32_t eventCount = 0;
    int32_t upLimit = KEP_NONE;
    int32_t downLimit = KEP_NONE;
    uint8_t highest = 128;
    uint8_t lowest = 128;
    uint8_t mean = 128;
};

// A boundary move between harmony cells.
struct RynBoundaryMove {
    int32_t firstTrack = 0;
    int32_t lastTrack = 0;
    int32_t tick = 0;
    int32_t delta = 0;
};

// One section of a song or style: a grid of tracks by bars. Owns its part list, its bar
// array (one control cell per bar), one segment array per track and what is derived from
// them: timeline, marker index, tempo map, tempo and volume curves, the scale track
// derived from the chords and the renderings of repeat and autostyle cells. Every edit
// records the state it overwrites in the undo manager, refits the tracks that follow a
// changed harmony and answers the cell range it changed.
class CRynSection {
public:
    CRynSection(CRynSectionRefex* refex, CRynUndoManager* undo);
    virtual ~CRynSection();
    CRynSection(const CRynSection&) = delete;
    CRynSection& operator=(const CRynSection&) = delete;

    void Attach(CRynSectionRefex* refex, CRynUndoManager* undo);

    // Accessors.
    const RynSectionDescriptor& GetDescriptor() const { return m_descriptor; }
    const CRynSongParts& GetParts() const { return *m_parts; }
    int GetTrackCount() const;
    int32_t GetTicksPerQuarter() const { return m_resolution; }
    int32_t GetTimingTicks() const { return m_timingStep; }
    uint16_t GetMeter() const { return m_meter; }
    uint16_t GetKey() const { return m_key; }
    uint16_t GetTempo() const { return m_tempo; }
    uint16_t GetVolume() const { return m_volume; }
    uint16_t GetTempoOrVolume(bool tempo) const { return tempo ? m_tempo : m_volume; }
    int32_t GetPickupBars() const { return m_descriptor.pickupBars; }
    int32_t GetPickupLength() const;
    bool IsStyle() const { return m_style != 0; }
    int32_t GetStyleFlags() const { return m_styleFlags; }
    int GetBarCount() const;
    int32_t GetLength() const;
    KepRange GetTickSpan() const { return {0, GetLength()}; }
    RynCellRange GetWholeRange(bool withBars) const;
    int32_t GetBarTicks() const;
    const CRynControlArray& GetBarArray() const { return *m_bars; }
    const CRynSegmentArray* GetTrackArray(int track) const;
    const CRynSegmentArray* GetAutostyleArray(int track) const;
    const CRynSegmentArray* GetRepeatArray(int track) const;
    int GetSegmentCount(int track) const;
    const CRynSegment* GetSegment(int track, int segment) const;
    const CRynSegment* GetAutostyleSegment(int track, int segment) const;
    const CRynSegment* GetRepeatSegment(int track, int segment) const;
    const CRynTimeSigArray& GetTimeline() const;
    const CKepTempoArray& GetTempoMap() const;
    const CKepValueArray& GetFactorCurve(bool tempo) const;
    const CRynScaleArray* GetDerivedScaleArray() const { return m_derivedScale.get(); }
    bool HasMarker(int bar) const;
    int GetMarkerText(std::string& text, int bar) const;
    std::string GetMarkerLabelAt(int bar) const;
    std::string GetMarkerLabel(int bar) const;
    CRynFormulaSettings* GetFormulaSet(bool chords) const;
    int FindTrack(uint16_t trackId) const;
    uint16_t GetTrackId(int track) const;

    // Values and flags.
    void SetTempoOrVolume(bool tempo, uint16_t value);
    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    void GetInitialState(CKepEventState& state) const;
    RynCellRange SetSuspendUpdates(bool suspend);
    bool IsSuspended() const { return m_suspended; }
    void SetBatchMode(bool batch);
    bool IsBatchMode() const { return m_batch; }
    int32_t TicksToMilliseconds(int bar, int32_t tick) const;
    void MillisecondsToPosition(int32_t ms, int& bar, int32_t& tick) const;
    void UpdateDerivedData(bool clear);
    void UpdateDerivedScale(bool clear);
    RynCellRange RefreshAll();

    // Cells and cell ranges.
    KepRange GetSegmentRange(int track, int segment) const;
    int SegmentIndexAt(int track, int32_t tick) const;
    void GetSegmentBars(int track, int segment, int& firstBar, int& lastBar) const;
    RynCell CellAt(int track, int32_t tick) const;
    RynCell CellAtBar(int track, int bar, bool last) const;
    KepRange GetCellRange(const RynCell& cell) const;
    RynCellRange CellToRange(const RynCell& cell) const;
    bool IsCellValid(int track, int segment, int bar) const;
    bool IsBoundary(int track, int32_t tick) const;
    int32_t SnapToCell(int track, int32_t tick, bool end) const;
    int GetBarInSegment(int track, int segment, int32_t offset) const;
    RynCellRange MakeCellRange(int track, int firstBar, int lastBar) const;
    bool IsAlignedRange(const RynCellRange& range) const;
    RynCellRange AlignRange(const RynCellRange& range) const;
    bool IsCellInRange(const RynCell& cell, const RynCellRange& range) const;
    RynCell StepCell(int track, int segment, int bar, bool forward) const;
    RynCell ConstrainCell(const RynCell& cell, const RynCellRange& range) const;
    RynCell NextCellInRange(const RynCellRange& range, const RynCell& cell, bool forward) const;

    // Bar edits.
    void SetBarControl(int bar, uint32_t kind, const CKepEventKernel* event);
    RynCellRange SetBar(int bar, const CRynSegment& segment);
    RynCellRange SetBarArray(const CRynSegmentArray& bars);
    // As above, taking the given array's cells instead of copying them; it is left empty.
    RynCellRange SetBarArray(CRynSegmentArray&& bars);
    void ClearSubstyles();
    void InsertBars(int bar, int count, uint16_t timeSig);
    void DeleteBars(int firstBar, int lastBar, bool crop);
    void ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig);
    void SplitAllAt(int32_t tick);

    // Initialisation and song settings.
    void Init(const RynSectionSetup& setup, const CRynControlArray& bars);
    void InitWithBars(const RynSectionSetup& setup, const CRynTimeSigArray& timeline);
    void ApplySongSettings(const RynSectionSetup& setup);
    void CopyFrom(const CRynSection& other);
    void SetPartState(uint16_t trackId, const CKepEventState& state);

    // Segment edits and paste.
    RynCellRange SetSegment(int track, int segment, const CRynSegment& replacement);
    // A segment editor's edit of one cell. An autostyle cell that the editor turned into
    // events keeps the style in every bar the edit left as the style played it: the cell is
    // split around the changed bars and only those become events. `edited` answers the index
    // of the cell that holds the edited bars.
    RynCellRange SetEditedSegment(int track, int segment, const CRynSegment& replacement, int& edited);
    RynCellRange SetTrackArray(int track, const CRynSegmentArray& array);
    // As above, taking the array's cells instead of copying them (a track read from a file).
    RynCellRange SetTrackArray(int track, CRynSegmentArray&& array);
    RynCellRange MoveBoundary(const RynBoundaryMove& move, const RynCellRange& selection);
    RynCellRange Paste(const CRynPasteData& data, RynCellRange& target);

    // Adjust operations.
    void GetAdjustStats(RynAdjustStats& stats, uint16_t operation, uint16_t trackId, int firstBar, int lastBar) const;
    RynCellRange Adjust(const RynAdjustParams& params);

    // Harmony follow-up.
    void SnapshotHarmony(std::unique_ptr<CRynSegmentArray>& chords, std::unique_ptr<CRynSegmentArray>& scales,
                         int firstRow, int lastRow) const;
    RynCellRange FollowHarmony(int32_t start, int32_t end, const CRynSegmentArray* chords,
                               const CRynSegmentArray* scales, const std::vector<uint16_t>& excluded);
    static void DeleteSnapshots(std::unique_ptr<CRynSegmentArray>& chords, std::unique_ptr<CRynSegmentArray>& scales);

    // Renderings.
    RynCellRange UpdateAutostyles(const std::vector<int>* tracks, bool clear);
    // Fills again the style cells of the parts whose style swings by the tempo.
    void RestyleForTempo();
    RynCellRange UpdateRepeats(const std::vector<int>* tracks, bool clear);
    void FillStyleContext(RynStyleContext& context, int track) const;
    const CRynSegment* ResolveSegment(int track, int segment) const;
    std::unique_ptr<CRynSegment> RenderTrack(int track) const;
    // Every track prepares itself for a packaged copy, with the package options.
    void FlattenAll(bool autostyleToEvents, bool join, int32_t value1, int32_t value2, bool velocity, uint8_t highest,
                    uint8_t lowest);

    // Track queries.
    bool LinkTrack(CRynLinkContext& context, uint16_t trackId, const KepRange& range) const;
    bool PrimeInverter(CRynInverter& inverter, int count) const;
    RynCellRange RevoiceChords(uint16_t chordTrackId);
    void CollectHarmonyUse(CKepValueMap& map, const RynCellRange& range, bool chords) const;
    uint16_t GetMelodyPitchMask(const RynCellRange& range) const;
    void CollectHarmonyMasks(CKepValueMap& map, bool scales) const;
    int FindHarmonyConflicts(std::vector<int32_t>& ticks, uint16_t trackId) const;
    bool HasStyleContent(bool autostyleOnly, const RynCellRange& range) const;
    int ListSecondLinkedHarmony(std::vector<uint16_t>& ids) const;
    int32_t GetTripletFeel(int32_t& count) const;
    int32_t FindBestGrid(const std::vector<uint16_t>& trackIds, const std::vector<int32_t>& divisors) const;
    bool CutsSpecialCell(const RynCellRange& range) const;
    int CountStyleEvents(uint16_t trackId, const KepRange& range) const;

    // Range edits.
    RynCellRange JoinRange(const RynCellRange& range, bool test);
    RynCellRange SplitRange(const RynCellRange& range, bool test);
    // Where Split Segments cuts a segment in two: its middle, moved earlier to the boundary
    // grid (a sixth of a quarter); none when the segment is too short to cut.
    int32_t GetMiddleSplit(int track, int segment) const;
    RynCellRange EraseRange(const RynCellRange& range);
    void CanSetFillMode(const RynCellRange& range, RynFillMode mode, bool& applicable, bool& present) const;
    RynCellRange SetFillMode(const RynCellRange& range, RynFillMode mode);
    void MakeAutostyle(int track, bool plain, bool repeat);

    // Clipboard.
    bool CopyToClipboard(const RynCellRange& range) const;
    std::string MakeClipboardText(const RynCellRange& range) const;

private:
    // The shared steps of both SetTrackArray forms; the store puts the new cells in place.
    RynCellRange ReplaceTrackArray(int track, const CRynSegmentArray& replacement,
                                   const std::function<void(CRynSegmentArray&)>& store);
    // One edit's bookkeeping: the harmony snapshot, the tracks to re-render and the result.
    using EditScope = struct RynSectionEdit;

    CRynSegmentArray* TrackArray(int track) const;
    bool TrackOk(int track, uint16_t check) const;
    void RecordTrack(int track) const;
    void RecordBars() const;
    void RecordSegment(int track, int segment) const;
    void ClearRenderings();
    // What follows a new bar array: the derived data and every rendering.
    RynCellRange BarsReplaced();
    void ResetDerived();
    const CRynSegmentArray* HarmonySource() const;
    // Fills the repeat rendering of cell j of the track from the cell its repeat starts at.
    void RenderRepeatCell(int track, int j, int source) const;
    bool IsHarmonyTrack(int track) const;
    void RebuildAfter(EditScope& scope, RynCellRange& result);
    void BeginEdit(EditScope& scope, int firstRow, int lastRow);
    void FinishFollowUp(EditScope& scope, int32_t start, int32_t end, RynCellRange& result);
    void InsertBarsCore(int bar, int count, uint16_t timeSig);
    void DeleteSpan(int32_t first, int32_t end);
    std::unique_ptr<CRynSegmentArray> NewTrackArray(const RynPartRecord& part, const CRynSegmentArray& layout,
                                                    int32_t length, bool styled, bool oneCell) const;

    CRynSectionRefex* m_refex;
    CRynUndoManager* m_undo;
    std::unique_ptr<CRynSongParts> m_parts;
    RynSectionDescriptor m_descriptor;
    int32_t m_style = 0;
    int32_t m_resolution = KEP_NONE;
    int32_t m_timingStep = KEP_NONE;
    uint16_t m_meter = 0;
    uint16_t m_key = 0;
    uint16_t m_tempo = 0;
    uint16_t m_volume = 0;
    int32_t m_styleFlags = 0;
    std::unique_ptr<CRynControlArray> m_bars;
    std::vector<std::unique_ptr<CRynSegmentArray>> m_tracks;
    bool m_modified = false;
    bool m_suspended = false;
    bool m_batch = false;
    std::unique_ptr<CRynTimeSigArray> m_timeline;
    std::unique_ptr<CRynMarkerIndex> m_markers;
    std::unique_ptr<CKepTempoArray> m_tempoMap;
    std::unique_ptr<CKepValueArray> m_volumeCurve;
    std::unique_ptr<CKepValueArray> m_tempoCurve;
    std::unique_ptr<CRynScaleArray> m_derivedScale;
    std::vector<std::unique_ptr<CRynSegmentArray>> m_autostyles;
    std::vector<std::unique_ptr<CRynSegmentArray>> m_repeats;
    // Per track, the cells that are not repeat cells and whose repeat rendering is still
    // empty: only the segment editor asks for one (to show what the cell would repeat), so
    // it is rendered when first asked for instead of at every rebuild.
    mutable std::vector<std::vector<bool>> m_repeatsPending;
};
