#pragma once
#include "music/compiler/RynStyleFragArray.h"
#include "music/compiler/RynStyleFragIndex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepArchive;
class CKepMidiStream;
class CRynControlArray;
class CRynCreditSettings;
class CRynFormulaSettings;
class CRynScaleArray;
class CRynSegment;
class CRynSegmentArray;
class CRynSong;
class CRynSongSettings;
class CRynStaffSettings;
struct KepSettingsClass;
struct RynRefexClass;
struct RynPartRecord;
struct RynStyleContext;

// One loaded style: a small song of type "vry" whose sections hold accompaniment material
// marked by section markers (Main A, Fill In AB, Intro B, Ending C). It answers where a
// fragment lies for a marker code and a meter, with the compound and re-tiling fallbacks,
// and plans the fragments that fill a span of target bars.
class CRynStyle {
public:
    // The song a style is read into makes its settings and its section refex from these
    // classes; the refex class is the plain one unless the library names another.
    CRynStyle(const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
              const RynRefexClass* refexClass = nullptr);
    virtual ~CRynStyle();
    CRynStyle(const CRynStyle&) = delete;
    CRynStyle& operator=(const CRynStyle&) = delete;

    // True when the archive holds a style that was read; a partial load is for the caller
    // to discard.
    // A style without a scale track takes its scales from its chords, matched against the
    // scale candidates when given (else against the style's own scale types).
    bool Load(const CKepArchive& archive, uint32_t fileTimeLow, uint32_t fileTimeHigh,
              const CRynFormulaSettings* scaleCandidates = nullptr);
    void Clear();

    int64_t GetFileTime() const { return int64_t(uint64_t(m_fileTimeHigh) << 32 | m_fileTimeLow); }
    int32_t GetTripletFeel() const { return m_tripletFeel; }
    // The swing percentage: the share of a beat its first eighth lasts, 50 straight, 67 for
    // triplet eighths (a 2:1 shuffle).
    int32_t GetSwing() const { return SwingFromTripletFeel(m_tripletFeel); }
    // The style swings, and swings by the song's tempo.
    bool FollowsTempo() const { return GetSwing() >= kSwingingShare; }
    // The swing of eighths that give a triplet feel (0-100) of the section measure.
    static int32_t SwingFromTripletFeel(int32_t feel);
    const CRynSong* GetSong() const { return m_song.get(); }
    const CRynSongSettings* GetSongSettings() const;
    const CRynStaffSettings* GetStaffSettings() const;
    // The style's credits; null before a style is loaded.
    const CRynCreditSettings* GetCredits() const;
    const CRynStyleFragIndex& GetFragmentIndex() const { return m_index; }
    int32_t GetResolution() const;
    // Bit 0x8000 >> (substyle - 1) for each substyle the fragments use.
    uint16_t GetSubstyleMask() const;
    // The chord part for kind 1, else the first part with the slot; null unless of that kind.
    const RynPartRecord* FindStylePart(uint8_t slot, int32_t kind) const;
    const RynPartRecord* FindStylePartFor(const RynPartRecord* part) const;
    void GetFragmentNames(std::vector<std::string>& names) const;
    // A style with chords but no scale track gets one: the layout's scale part, its cells
    // the scales of the chord cells (matched against the candidates, else the style's own
    // scale types). Called by Load.
    void AddScaleTrack(const CRynFormulaSettings* candidates);

    // Plans.
    bool FindFragment(CRynStyleFragArray& plan, uint16_t code, uint16_t meter, bool compound) const;
    bool PlanSegment(CRynStyleFragArray& plan, const CRynControlArray& bars, int32_t resolution, bool compound,
                     int32_t pickupBars) const;
    void PlanMeterRun(CRynStyleFragArray& plan, int32_t start, int32_t end, uint16_t meter, int32_t current,
                      uint16_t nextMeter, int32_t next, bool ending, int32_t resolution, bool compound) const;
    bool PlanFragmentRun(CRynStyleFragArray& plan, const CRynControlArray& bars, int32_t resolution, int32_t start,
                         int32_t end, uint16_t code, bool loop, bool compound) const;

    // Fills an empty autostyle cell as long as the request's bars; false leaves it empty.
    bool ApplyToSegment(CRynSegment& target, const RynStyleContext& context, int32_t pickupBars) const;
    // Fills an empty cell of the span's length from the fragment of the marker code (Paste
    // Style); the range flag fits hits and drums to the part's voicing or kit.
    bool PasteToSegment(CRynSegment& target, const RynStyleContext& context, int32_t start, int32_t end,
                        uint16_t code, bool rangeFlag, bool loopFlag, bool melodyFlag) const;
    // A stream of the first bar of the substyle with the most material for the part (all
    // tracks without one); a substyle 1-4 asked for wins when it has any.
    bool CompilePreview(CKepMidiStream& stream, const RynPartRecord* part, int32_t substyle) const;
    // A stream of the named fragment (or its first bar) for the style parts feeding the
    // song's styled parts between the two indices (every track without a part list).
    bool CompileFragmentPreview(CKepMidiStream& stream, const std::vector<RynPartRecord>* parts, int first, int last,
                                const std::string& name, uint16_t meter, bool firstBar) const;
    // Copies the events of the style part's track along the plan into the scratch segment.
    // A note reaching past its piece's source end is cut there; in Retrigger change mode (2)
    // only when its part before that end is significant.
    void CopyFragmentEvents(CRynSegment& scratch, const CRynStyleFragArray& plan, uint16_t styleTrackId,
                            int changeMode = 0) const;

private:
    // The fragment of the code in the meter, else of the code in any meter.
    const RynStyleFragment* FindAnyMeter(uint16_t code, uint16_t meter) const;
    bool CompileBars(CKepMidiStream& stream, const RynStyleFragment& fragment, const std::vector<uint16_t>& tracks,
                     bool firstBar) const;
    // The style part that fills the request's part; null when none does, or when a melody
    // part could not be fitted (no harmony in the request, no scale track in the style).
    const RynPartRecord* FindFillPart(const RynStyleContext& context, bool needHarmony) const;
    // Copies along the plan, converts to the target resolution and fits the part.
    // The swing share (percent) from which a style counts as swinging.
    static constexpr int32_t kSwingingShare = 55;
    // Moves the swung eighths of a scratch segment (style ticks) from the style's tempo to the
    // song's (tenths of a beat per minute; 0 leaves them).
    void SwingToTempo(CRynSegment& scratch, int32_t tempo) const;
    // Sizes that do not add up are internal checks: Paste Style reports them under its own numbers.
    bool FillAlongPlan(CRynSegment& target, const RynStyleContext& context, const CRynStyleFragArray& plan,
                       const RynPartRecord& stylePart, bool fitRange, int32_t spanStart, bool drop, bool paste) const;
    // The style's harmony along the plan, as scale cells at the target resolution.
    bool CopyFragmentCells(CRynSegmentArray& scales, const CRynStyleFragArray& plan, int32_t resolution) const;
    bool TranslateMelody(CRynSegment& target, const CRynSegment& scratch, const RynStyleContext& context,
                         const CRynStyleFragArray& plan, const RynPartRecord& stylePart, int32_t spanStart,
                         bool drop) const;
    const CRynSegmentArray* GetScaleArray(int section) const;
    int32_t ToStyleTicks(int32_t ticks, int32_t resolution) const;

    const KepSettingsClass& m_songSettingsClass;
    const KepSettingsClass& m_staffSettingsClass;
    const RynRefexClass& m_refexClass;
    uint32_t m_fileTimeLow = 0;
    uint32_t m_fileTimeHigh = 0;
    int32_t m_tripletFeel = 0;
    std::unique_ptr<CRynSong> m_song;
    CRynStyleFragIndex m_index;
};
