/*
 * Turns a range of a section's bars into staff tracks, bar records and a sorted index of column
 * ticks, and answers questions about the bars, lines and columns laid out. LayoutSong clears the
 * old state, fixes the bar range and resolution, builds the tracks and records from them, and then
 * calls LayoutSystems to place everything. Callers name bars by their number in the section, while
 * the per-bar lists are indexed from m_firstBar, and ticks count from the start of that bar. The
 * lookups read these shared lists, so they depend on a finished layout and give a neutral value
 * for what they can't find.
 */
#include "music/staff/RynStaffDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/notation/RynStaffTrack.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3114;
} // namespace

CRynStaffDrawer::CRynStaffDrawer()
{
    CVrxTraceScope trace(kFileId, 24);
    Reset(true);
}

CRynStaffDrawer::~CRynStaffDrawer()
{
    CVrxTraceScope trace(kFileId, 25);
    Reset(true);
}

// Without full, just the results of placing go, and the tracks, bar records and column ticks stay,
// so the same music can be placed again without compiling it. A full reset also sets the bar range
// to INT32_MIN, the mark for no bars.
void CRynStaffDrawer::Reset(bool full)
{
    CVrxTraceScope trace(kFileId, 1);
    m_systemCount = 0;
    m_systemRects.RemoveAll();
    m_systemFirstBars.RemoveAll();
    m_systemTops.RemoveAll();
    m_barRects.RemoveAll();
    m_columns.clear();
    m_naturalWidths.clear();
    m_shownKeys.clear();
    m_trackOffsets.clear();
    m_stavesTop = 0;
    m_stavesBottom = 0;
    m_systemHeight = 0;
    m_banner = KepRect {};
    m_bannerDrawer.Reset();
    m_marginX = 0;
    m_marginY = 0;
    m_page = KepRect {};
    m_totalWidth = 0;
    m_totalHeight = 0;
    m_wrapped = false;
    m_graphics.Clear();
    m_laidOut = false;
    if (!full) return;
    m_tracks.clear();
    m_bars.clear();
    m_barStarts.clear();
    m_columnIndex.RemoveAll();
    m_timeSigs.Clear();
    m_staffCount = 0;
    m_ignored = 0;
    m_octaved = 0;
    m_pickups = 0;
    m_mode = 0;
    m_firstBar = INT32_MIN;
    m_lastBar = INT32_MIN;
    m_resolution = 0;
    m_tracksBuilt = false;
}

void CRynStaffDrawer::LayoutSong(KepDC& dc, uint16_t mode, const CRynSection& section, int firstBar, int lastBar,
                                 const std::vector<uint16_t>& colourTable, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t marginX, int32_t marginY,
                                 const CRynStaffSettings& trackSettings, const CRynStaffSettings& sheetSettings,
                                 uint16_t item202, const CKepDisplaySettings* display,
                                 const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 2);
    Reset(true);
    m_mode = mode;
    const int barCount = section.GetBarCount();
    // A range that doesn't fit the section is not cut to size but replaced by the whole section.
    if (firstBar < 0 || firstBar >= barCount || lastBar < 0 || lastBar >= barCount || lastBar < firstBar) {
        firstBar = 0;
        lastBar = barCount - 1;
    }
    m_firstBar = firstBar;
    m_lastBar = lastBar;
    m_resolution = section.GetTicksPerQuarter();
    const CRynControlArray& bars = section.GetBarArray();
    if (barCount > 0) {
        const int32_t s0 = bars.GetStart(firstBar);
        for (int bar = firstBar; bar <= lastBar; ++bar) m_barStarts.push_back(bars.GetStart(bar) - s0);
        // One entry more than there are bars: the end of the last one, so a bar's length is the
        // difference of two neighbours. Two bars of 1920 ticks give 0, 1920 and 3840, wherever
        // they lie in the section.
        m_barStarts.push_back(bars.GetStart(lastBar) + bars.GetLength(lastBar) - s0);
        // Needs the range and resolution set above. It must also come before the column index,
        // which gathers the ticks of the finished tracks.
        BuildTracks(dc, section, trackSettings, sheetSettings, item202);
        m_pickups = section.GetDescriptor().pickupBars;
        bars.FillTimeSigArray(m_timeSigs, m_resolution);
        BuildBarRecords(section);
        // Bar starts go in even where nothing sounds, so an empty bar has a column too. The
        // closing end tick is left out.
        for (size_t i = 0; i + 1 < m_barStarts.size(); ++i) m_columnIndex.Insert(m_barStarts[i]);
        for (const auto& track : m_tracks)
            for (int staff = 0; staff < track->GetStaffCount(); ++staff) m_columnIndex.Merge(track->GetTimeIndex(staff));
    } else {
        m_firstBar = m_lastBar = INT32_MIN;
    }
    m_tracksBuilt = true;
    LayoutSystems(dc, colourTable, left, top, right, bottom, marginX, marginY, &section.GetParts(), trackSettings,
                  sheetSettings.m_trackColor, display, format);
}

// The sheet's settings decide which tracks appear and in what order, while the track settings hold
// how each is laid out; a track must be found in both. One whose layout reports nothing to show is
// dropped.
void CRynStaffDrawer::BuildTracks(KepDC&, const CRynSection& section, const CRynStaffSettings& trackSettings,
                                  const CRynStaffSettings& sheetSettings, uint16_t item202)
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynSongParts& parts = section.GetParts();
    const CRynControlArray& bars = section.GetBarArray();
    const KepRange span {bars.GetStart(m_firstBar), bars.GetStart(m_lastBar) + bars.GetLength(m_lastBar)};
    const int32_t length = span.last - span.first;
    CRynSectionCompiler compiler(section, 0, 0, 0, 128, 0, 0, 1, false);
    for (int i = 0; i < sheetSettings.GetItemCount(); ++i) {
        const StaffTrackItem& shown = sheetSettings.GetItem(i);
        if (!shown.active) continue;
        const int own = trackSettings.FindItem(shown.trackId);
        if (own == KEP_NONE) continue;
        const StaffTrackItem& item = trackSettings.GetItem(own);
        // Stays null for track id 0 alone; any other id without a part record is skipped, so the
        // cases below may dereference it.
        const RynPartRecord* part = nullptr;
        if (item.trackId != 0) {
            part = parts.Lookup(item.trackId);
            if (part == nullptr) continue;
        }
        auto track = std::make_unique<CRynStaffTrack>();
        bool shownTrack = false;
        const int kind = RynTrackKind(item.trackId);
        switch (kind) {
        case 0:
            if (item.trackId != 0) {
                AssertFail(454);
                break;
            }
            shownTrack = track->LayoutControl(bars, m_firstBar, m_lastBar, m_resolution, item, trackSettings,
                                              section.GetVolume(), section.GetTempo());
            break;
        case 1:
        case 3: {
            CRynLinkContext harmony;
            section.LinkTrack(harmony, item.trackId, span);
            shownTrack = track->LayoutSymbols(harmony, m_resolution, length, section.GetFormulaSet(kind == 1),
                                              item202, *part, item, trackSettings);
            break;
        }
        case 2:
        case 4: {
            std::unique_ptr<CRynMusicTrack> compiled = compiler.CompileTrackBars(item.trackId, m_firstBar, m_lastBar);
            if (!compiled) break;
            // The harmony the notes are laid out against. A group link of the part itself comes
            // before the choice in the settings; 0 means none.
            uint16_t harmonyId = 0;
            if ((part->linkFlags & RYN_LINK1_GROUP) != 0 && part->firstLink != 0) {
                harmonyId = part->firstLink;
            } else {
                const bool chords = parts.Find(0x100) != KEP_NONE;
                const bool scales = parts.Find(0x300) != KEP_NONE;
                switch (trackSettings.m_acciHarm) {
                case 1: harmonyId = 0x100; break;
                case 2: harmonyId = 0x300; break;
                // Choices 3 and 4 take the preferred track if the song has it, and else the other.
                // Whether that other one exists is settled by FindTrack below.
                case 3: harmonyId = chords ? 0x100 : 0x300; break;
                case 4: harmonyId = scales ? 0x300 : 0x100; break;
                default: break;
                }
            }
            // Left empty, with null formulas, when no harmony track of kind 1 or 3 is found; the
            // notes are laid out all the same.
            StaffHarmony harmony;
            const CRynFormulaSettings* formulas = nullptr;
            const int harmonyTrack = harmonyId != 0 ? section.FindTrack(harmonyId) : KEP_NONE;
            const int harmonyKind = RynTrackKind(harmonyId);
            if (harmonyTrack != KEP_NONE && (harmonyKind == 1 || harmonyKind == 3)) {
                harmony.cells = section.GetTrackArray(harmonyTrack);
                harmony.repeats = section.GetRepeatArray(harmonyTrack);
                harmony.autostyles = section.GetAutostyleArray(harmonyTrack);
                formulas = section.GetFormulaSet(harmonyKind == 1);
            }
            shownTrack = track->LayoutNotes(*compiled, m_resolution, bars, m_firstBar, m_lastBar, section.GetKey(),
                                            item202, harmony, formulas, *part, item, trackSettings);
            if (shownTrack) {
                // Summed over the note tracks that are shown, so a dropped track adds nothing.
                m_ignored += track->GetEventCount(true);
                m_octaved += track->GetEventCount(false);
            }
            break;
        }
        case 6: {
            std::unique_ptr<CRynMusicTrack> compiled = compiler.CompileTrackBars(item.trackId, m_firstBar, m_lastBar);
            if (!compiled) break;
            shownTrack = track->LayoutLyrics(*compiled, m_resolution, length, *part, item, trackSettings);
            break;
        }
        default:
            shownTrack = track->LayoutBlank(m_resolution, item, length);
            break;
        }
        if (!shownTrack) continue;
        if (track->HasNotation()) m_staffCount += track->GetStaffCount();
        m_tracks.push_back(std::move(track));
    }
    PlaceLyricsUnderTheirNotes(parts);
}

// Reorders m_tracks in place and keeps the order otherwise. Lyrics L that follow melody M, listed
// as L, B, M, come out as B, M, L. Lyrics whose notes are not shown stay where they are in the
// sequence.
void CRynStaffDrawer::PlaceLyricsUnderTheirNotes(const CRynSongParts& parts)
{
    CVrxTraceScope trace(kFileId, 26);
    // A singer reads the words under the notes they are sung to: a lyric line whose part
    // follows a shown melody or rhythm (link flag 0x80) goes right below that staff.
    constexpr uint16_t kLinkNotes = 0x80;
    const auto notesOf = [&](const CRynStaffTrack& track) -> uint16_t {
        const uint16_t id = track.GetTrackId();
        const RynPartRecord* part = RynTrackKind(id) == 6 ? parts.Lookup(id) : nullptr;
        if (part == nullptr || part->secondLink == 0 || (part->linkFlags & kLinkNotes) == 0)
            return 0;
        const int kind = RynTrackKind(part->secondLink);
        if (kind != 2 && kind != 4)
            return 0;
        for (const auto& other : m_tracks)
            if (other->GetTrackId() == part->secondLink)
                return part->secondLink;
        return 0;
    };
    // Worked out for every track before the first is moved, because notesOf looks through m_tracks
    // and moved entries are null.
    std::vector<uint16_t> follows(m_tracks.size());
    for (size_t i = 0; i < m_tracks.size(); ++i)
        follows[i] = notesOf(*m_tracks[i]);
    std::vector<std::unique_ptr<CRynStaffTrack>> ordered;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        // A follower is placed together with its notes. None gets lost: it follows a shown track
        // of kind 2 or 4, while followers are of kind 6, so its target is never skipped here.
        if (follows[i] != 0)
            continue;
        // Read before the move, which leaves the entry null.
        const uint16_t id = m_tracks[i]->GetTrackId();
        ordered.push_back(std::move(m_tracks[i]));
        for (size_t j = 0; j < m_tracks.size(); ++j)
            if (follows[j] != 0 && follows[j] == id)
                ordered.push_back(std::move(m_tracks[j]));
    }
    m_tracks = std::move(ordered);
}

// Makes one record per bar of the range, in bar order, so that GetBarRecord can index them from
// m_firstBar. The first record states the key and meter in force; later ones hold what changes.
void CRynStaffDrawer::BuildBarRecords(const CRynSection& section)
{
    CVrxTraceScope trace(kFileId, 27);
    const CRynControlArray& bars = section.GetBarArray();
    const int barCount = section.GetBarCount();
    uint16_t meter = 0;
    for (int bar = m_firstBar; bar <= m_lastBar; ++bar) {
        StaffBarRecord record;
        const uint16_t own = bars.GetTimeSig(bar);
        if (bar == m_firstBar) {
            // Asked for the bar after, so that a key set in the first bar itself counts.
            record.key = bars.GetKeyBefore(bar + 1, section.GetKey());
            record.timeSig = own != 0 ? own : section.GetMeter();
            meter = record.timeSig;
        } else {
            record.key = bars.GetMarkerKey(bar);
            // A meter that merely repeats the current one is not recorded: bars with 4/4, none,
            // 4/4 and 3/4 set a meter in the first and fourth records.
            if (own != 0 && own != meter) {
                record.timeSig = own;
                meter = own;
            }
        }
        // Measured against the whole section, so the last bar of a partial range is no section end
        // unless a label follows it. The range test keeps the label lookup inside the section.
        record.sectionEnd = bar == barCount - 1 || (bar + 1 < barCount && !bars.GetMarkerLabel(bar + 1).empty());
        m_bars.push_back(record);
    }
}

KepRect CRynStaffDrawer::GetSystemRect(int system) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (system < 0 || system >= m_systemCount) {
        AssertFail(826);
        return {};
    }
    return m_systemRects.GetAt(system);
}

int CRynStaffDrawer::FindSystem(int bar) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (bar < m_firstBar || bar > m_lastBar) {
        AssertFail(837);
        return KEP_NONE;
    }
    // A staff that shows no part has no lines: a bar of it stands on none.
    if (m_systemCount == 0)
        return KEP_NONE;
    int32_t lower = 0, upper = 0;
    m_systemFirstBars.GetBounds(bar, KEP_NONE, KEP_NONE, lower, upper);
    int index = 0;
    m_systemFirstBars.Find(lower, index);
    return index;
}

int CRynStaffDrawer::GetSystemBar(int system, bool first) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (system < 0 || system >= m_systemCount) {
        AssertFail(852);
        return KEP_NONE;
    }
    if (first) return m_systemFirstBars.GetAt(system);
    // A line ends just before the next one begins, and the last line at the end of the range.
    return system + 1 < m_systemCount ? m_systemFirstBars.GetAt(system + 1) - 1 : m_lastBar;
}

// Gives the same bars as GetSystemBar, but the flag is turned round: true asks for the last bar
// here and for the first one there.
int CRynStaffDrawer::GetSystemBound(int system, bool last) const
{
    CVrxTraceScope trace(kFileId, 34);
    if (system < 0 || system >= m_systemCount) {
        AssertFail(2760);
        return KEP_NONE;
    }
    return last && system + 1 < m_systemCount ? m_systemFirstBars.GetAt(system + 1) - 1
           : last                             ? m_lastBar
                                              : m_systemFirstBars.GetAt(system);
}

bool CRynStaffDrawer::IsSystemEdgeBar(int bar, bool last) const
{
    CVrxTraceScope trace(kFileId, 28);
    const int system = FindSystem(bar);
    // Negated because GetSystemBar's flag asks for the first bar.
    return system != KEP_NONE && GetSystemBar(system, !last) == bar;
}

int32_t CRynStaffDrawer::GetSystemLength(int system) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (system < 0 || system >= m_systemCount) {
        AssertFail(874);
        return 0;
    }
    const int first = GetSystemBar(system, true) - m_firstBar;
    const int last = GetSystemBar(system, false) - m_firstBar;
    // Two units per quarter note, so the length is in eighths: four bars of 1920 ticks at
    // resolution 480 give 7680 * 2 / 480 = 32. The closing entry of m_barStarts makes last + 1
    // valid for the final line.
    return MulDiv(m_barStarts[size_t(last + 1)] - m_barStarts[size_t(first)], 2, m_resolution);
}

// Takes the section's bar number: in a range starting at bar 8, bar 10 is entry 2.
KepRect CRynStaffDrawer::GetBarRect(int bar) const
{
    CVrxTraceScope trace(kFileId, 8);
    const int index = bar - m_firstBar;
    if (m_firstBar == INT32_MIN || index < 0 || index >= m_barRects.GetCount()) {
        AssertFail(913);
        return {};
    }
    return m_barRects.GetAt(index);
}

// The pointer leads into m_bars and holds until the next full reset.
const StaffBarRecord* CRynStaffDrawer::GetBarRecord(int bar) const
{
    CVrxTraceScope trace(kFileId, 9);
    const int index = bar - m_firstBar;
    if (m_firstBar == INT32_MIN || index < 0 || index >= int(m_bars.size())) {
        AssertFail(1981);
        return nullptr;
    }
    return &m_bars[size_t(index)];
}

uint16_t CRynStaffDrawer::GetShownKey(int bar) const
{
    CVrxTraceScope trace(kFileId, 10);
    const int index = bar - m_firstBar;
    if (m_firstBar == INT32_MIN || index < 0 || index >= int(m_shownKeys.size())) {
        AssertFail(913);
        return 0;
    }
    return m_shownKeys[size_t(index)];
}

// The bar just after the range is accepted as well and gives the range's end tick. Anything beyond
// gives KEP_NONE without an assertion.
int32_t CRynStaffDrawer::GetBarStart(int bar) const
{
    CVrxTraceScope trace(kFileId, 29);
    const int index = bar - m_firstBar;
    if (m_firstBar == INT32_MIN || index < 0 || index >= int(m_barStarts.size())) return KEP_NONE;
    return m_barStarts[size_t(index)];
}

// Matches the exact tick. Places run parallel to the column index, but they are emptied by a
// partial reset while the index stays, hence the second test.
const StaffColumnPlace* CRynStaffDrawer::FindColumn(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 30);
    int index = 0;
    if (!m_columnIndex.Find(tick, index) || index >= int(m_columns.size())) return nullptr;
    return &m_columns[size_t(index)];
}

// Off a column, the one before counts: with columns at 0, 480 and 960, tick 700 gives the x of
// 480. The result is 0 before the first column or when no places exist.
int32_t CRynStaffDrawer::GetColumnX(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 31);
    int index = 0;
    if (!m_columnIndex.Find(tick, index)) --index;
    if (index < 0 || index >= int(m_columns.size())) return 0;
    return m_columns[size_t(index)].x;
}

// Indexes follow the order after lyrics were moved under their notes. The drawer keeps ownership,
// and the pointer ends with the next full reset.
const CRynStaffTrack* CRynStaffDrawer::GetTrack(int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= int(m_tracks.size())) {
        AssertFail(1207);
        return nullptr;
    }
    return m_tracks[size_t(index)].get();
}

uint16_t CRynStaffDrawer::GetTrackId(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= int(m_tracks.size())) {
        AssertFail(1218);
        return 0;
    }
    return m_tracks[size_t(index)]->GetTrackId();
}

// A track that isn't shown gives INT32_MIN, so test for that value rather than for KEP_NONE.
int CRynStaffDrawer::FindTrack(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 32);
    for (size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i]->GetTrackId() == trackId) return int(i);
    return INT32_MIN;
}

KepRect CRynStaffDrawer::GetBannerIconRect(bool right) const
{
    CVrxTraceScope trace(kFileId, 33);
    return m_bannerDrawer.GetIconRect(m_banner.left, m_banner.top, right);
}
