#pragma once
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepSortIndex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRynControlArray;
class CRynFormulaSettings;
class CRynLinkContext;
class CRynMusicTrack;
class CRynSegmentArray;
class CRynStaffSettings;
struct RynPartRecord;
struct StaffTrackItem;

// What one time point of a staff needs horizontally: the extent of its heads, dots and
// accidentals in quarters of a notehead width, measured from the normal head column.
struct StaffColumn {
    bool hasNotes = false;
    int32_t highest = INT32_MIN;
    int32_t lowest = INT32_MIN;
    int32_t value = 0;
    bool displaced = false;
    int32_t width = 0;
    int32_t leftExtent = 0;
};

// The harmony that spells the notes of a note staff: a chord or scale track's cells,
// with the arrays their repeat and autostyle cells resolve through.
struct StaffHarmony {
    const CRynSegmentArray* cells = nullptr;
    const CRynSegmentArray* repeats = nullptr;
    const CRynSegmentArray* autostyles = nullptr;
};

// The staves or text line of one shown track over a run of bars, rewritten into staff
// items (notes on lines and spaces with written values and ties, rests, texts and control
// marks), with every time point of each staff and a column record per time point.
class CRynStaffTrack {
public:
    // Clef codes of a staff.
    static constexpr uint16_t kTreble = 1;
    static constexpr uint16_t kBass = 2;
    static constexpr uint16_t kLyricLine = 3;
    static constexpr uint16_t kSymbolLine = 4;
    static constexpr uint16_t kControlLine = 5;

    CRynStaffTrack();
    virtual ~CRynStaffTrack();
    CRynStaffTrack(const CRynStaffTrack&) = delete;
    CRynStaffTrack& operator=(const CRynStaffTrack&) = delete;

    void Reset();

    // Rhythm and melody tracks; false for a part without sound (a lyric part).
    bool LayoutNotes(const CRynMusicTrack& compiled, int32_t resolution, const CRynControlArray& bars, int firstBar,
                     int lastBar, uint16_t sectionKey, uint16_t blackKeys, const StaffHarmony& harmony,
                     const CRynFormulaSettings* formulas, const RynPartRecord& part, const StaffTrackItem& item,
                     const CRynStaffSettings& settings);
    bool LayoutLyrics(const CRynMusicTrack& compiled, int32_t resolution, int32_t length, const RynPartRecord& part,
                      const StaffTrackItem& item, const CRynStaffSettings& settings);
    bool LayoutSymbols(const CRynLinkContext& harmony, int32_t resolution, int32_t length,
                       const CRynFormulaSettings* formulas, uint16_t blackKeys, const RynPartRecord& part,
                       const StaffTrackItem& item, const CRynStaffSettings& settings);
    bool LayoutControl(const CRynControlArray& bars, int firstBar, int lastBar, int32_t resolution,
                       const StaffTrackItem& item, const CRynStaffSettings& settings, int32_t sectionVolume,
                       int32_t sectionTempo);
    bool LayoutBlank(int32_t resolution, const StaffTrackItem& item, int32_t length);

    uint16_t GetTrackId() const { return m_trackId; }
    bool HasNotation() const { return m_notation; }
    int GetStaffCount() const { return m_staffCount; }
    int32_t GetHeight(int32_t space) const;
    int32_t GetMargin(bool top, int32_t space) const;
    int32_t GetOctaveShift() const { return m_octaveShift; }
    uint16_t GetFitMode() const { return m_fitMode; }
    int32_t GetEventCount(bool ignored) const { return ignored ? m_ignored : m_octaved; }
    int32_t GetResolution() const { return m_resolution; }
    int32_t GetLength() const { return m_length; }
    int32_t GetLedgers(bool above) const { return above ? m_ledgersAbove : m_ledgersBelow; }
    int32_t GetRawHeight() const { return m_height; }
    uint16_t GetClef(int staff) const;
    int32_t GetStaffTop(int staff, int32_t space) const;
    const CKepSortIndex& GetTimeIndex(int staff) const;
    bool GetItemRange(int& first, int& last, int staff, int32_t from, int32_t to) const;
    bool GetItemsAt(int& first, int& last, int staff, int32_t tick) const;
    int GetItemCount(int staff) const;
    const CKepEventKernel* GetItem(int staff, int index) const;
    int32_t GetItemTime(int staff, int index) const;
    const std::string& GetName(bool shortName) const { return shortName ? m_shortName : m_name; }
    const StaffColumn* GetColumn(int staff, int32_t tick) const;
    void GetTimes(std::vector<int32_t>& times, int staff, int32_t from, int32_t to) const;

    int AddItem(int staff, int32_t tick, const CKepEventKernel& item, bool before);
    void RemoveItem(int staff, int index);

    // The passes of a note staff, in their order; public so that each can be tested.
    void CollectNotes(const CRynMusicTrack& compiled, int32_t unit, bool ignoreShort);
    void MergeSamePitch();
    void PlacePitches(const CRynControlArray& bars, int firstBar, uint16_t octavedNotes, uint16_t sectionKey,
                      uint16_t blackKeys, int noteNames, const StaffHarmony& harmony,
                      const CRynFormulaSettings* formulas);
    void FillRests();
    void AddNoteEnds();
    void SplitNoteValues(const CRynControlArray& bars, int firstBar, bool permitDotted);
    void ArrangeChords(int32_t acciSpace);
    void BuildColumns();

    // Sets the geometry directly (tests and the text lines use it).
    void SetupStaves(uint16_t trackId, int32_t resolution, int32_t length, uint16_t clefCode, int32_t ledgersAbove,
                     int32_t ledgersBelow, int32_t octaveShift);

private:
    bool StaffOk(int staff, uint16_t check) const;
    void CommonTextStart(const StaffTrackItem& item, int32_t resolution, int32_t length, uint16_t clef,
                         int32_t height, bool fit);

    uint16_t m_trackId = 0;
    bool m_notation = false;
    std::string m_shortName;
    std::string m_name;
    int m_staffCount = 0;
    int32_t m_height = 0;
    int32_t m_ledgersAbove = 0;
    int32_t m_ledgersBelow = 0;
    int32_t m_octaveShift = 0;
    uint16_t m_fitMode = 3;
    int32_t m_resolution = INT32_MIN;
    int32_t m_length = 0;
    int32_t m_ignored = 0;
    int32_t m_octaved = 0;
    std::array<uint16_t, 2> m_clefs {};
    std::array<int32_t, 2> m_tops {};
    std::array<CKepEventArray, 2> m_items;
    std::array<CKepSortIndex, 2> m_times;
    std::array<std::vector<std::unique_ptr<StaffColumn>>, 2> m_columns;
};

// The pitch range a clef (1 grand, 2 treble, 3 bass) holds with n ledger lines and an
// octave shift; 128 and 128 for any other clef.
void GetStaffRange(int& lowest, int& highest, uint16_t clef, int32_t ledgers, int32_t octaveShift);
// The longest written value that fits the duration (rests: no dotted or whole values);
// true when it equals the duration, false when it is a shorter plain value; value 0 when
// nothing fits.
bool FindNoteValue(int32_t& value, int32_t duration, int32_t resolution, bool rest, bool permitDotted);
// Whether an accidental fits the column mask at the position; marks it when it does.
bool FitAccidental(uint64_t& mask, int32_t position, int32_t accidental, int32_t acciSpace);
