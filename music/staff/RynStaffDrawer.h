#pragma once
#include "framework/foundation/KepRectArray.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/events/RynTimeSigArray.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "music/staff/RynStaffGraphics.h"
#include "platform/gdi/KepDC.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKepDisplaySettings;
class CKepFormatSettings;
class CRynSection;
class CRynSongParts;
class CRynStaffDC;
class CRynStaffSettings;
class CRynStaffTrack;
class KepIconProvider;

// What a bar prints at its start, and whether it ends its section.
struct StaffBarRecord {
    uint16_t key = 0;
    uint16_t timeSig = 0;
    bool sectionEnd = false;
};

// Where a column stands in its bar: its x (the normal head column) and its extents.
struct StaffColumnPlace {
    int32_t left = 0;
    int32_t right = 0;
    int32_t x = 0;
};

// One printed page of a staff sheet: the systems it holds (last below first: none).
struct StaffPage {
    int firstSystem = 0;
    int lastSystem = -1;
    int32_t flag = 0;
};

// A section, or a run of its bars, as staff notation: one staff track per shown part,
// common columns across the tracks, systems (lines of staves) broken on one long line,
// by a fixed number of bars or by their content, pages for printing, drawing and hit
// testing. Positions are device units relative to the page rectangle of the layout.
class CRynStaffDrawer {
public:
    using Bands = std::vector<std::pair<int32_t, int32_t>>;

    CRynStaffDrawer();
    virtual ~CRynStaffDrawer();
    CRynStaffDrawer(const CRynStaffDrawer&) = delete;
    CRynStaffDrawer& operator=(const CRynStaffDrawer&) = delete;

    void Reset(bool full);
    // Builds the staff tracks of a section (first and last bar KEP_NONE: all bars), then
    // lays out the systems. The colour table holds one element id per part.
    void LayoutSong(KepDC& dc, uint16_t mode, const CRynSection& section, int firstBar, int lastBar,
                    const std::vector<uint16_t>& colourTable, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int32_t marginX, int32_t marginY, const CRynStaffSettings& trackSettings,
                    const CRynStaffSettings& sheetSettings, uint16_t item202, const CKepDisplaySettings* display,
                    const CKepFormatSettings* format);
    void LayoutSystems(KepDC& dc, const std::vector<uint16_t>& colourTable, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t marginX, int32_t marginY, const CRynSongParts* parts,
                       const CRynStaffSettings& trackSettings, bool trackColour, const CKepDisplaySettings* display,
                       const CKepFormatSettings* format);
    // Splits the systems into pages; answers the height left on the last page.
    int32_t AddPages(std::vector<StaffPage>& pages, int32_t flag) const;
    int32_t GetSystemHeightFor(int32_t staveSize, int32_t partGap) const;
    int32_t FitStaveSize(int32_t height, int32_t partGap) const;
    int GetDefaultStaveBars() const;

    bool HasSong() const { return m_tracksBuilt; }
    bool IsLaidOut() const { return m_laidOut; }
    bool IsWrapped() const { return m_wrapped; }
    int32_t GetEventCount(bool ignored) const { return ignored ? m_ignored : m_octaved; }
    int32_t GetStaffSpace() const { return m_graphics.GetMetrics().space; }
    int32_t GetLineGap() const { return m_graphics.GetMetrics().lineGap; }
    const CRynStaffGraphics& GetGraphics() const { return m_graphics; }
    int GetSystemCount() const { return m_systemCount; }
    KepRect GetSystemRect(int system) const;
    int FindSystem(int bar) const;
    int GetSystemBar(int system, bool first) const;
    int GetSystemBound(int system, bool last) const;
    bool IsSystemEdgeBar(int bar, bool last) const;
    int32_t GetSystemLength(int system) const;
    KepSize GetLayoutSize() const { return {m_totalWidth, m_totalHeight}; }
    int32_t GetSystemHeight() const { return m_systemHeight; }
    KepRect GetBarRect(int bar) const;
    const StaffBarRecord* GetBarRecord(int bar) const;
    uint16_t GetShownKey(int bar) const;
    const StaffColumnPlace* FindColumn(int32_t tick) const;
    int32_t GetColumnX(int32_t tick) const;
    int GetTrackCount() const { return int(m_tracks.size()); }
    const CRynStaffTrack* GetTrack(int index) const;
    uint16_t GetTrackId(int index) const;
    int FindTrack(uint16_t trackId) const;
    int GetFirstBar() const { return m_firstBar; }
    int GetLastBar() const { return m_lastBar; }
    int GetStaffCount() const { return m_staffCount; }
    int32_t GetResolution() const { return m_resolution; }
    int32_t GetBarStart(int bar) const;
    const KepRect& GetBannerRect() const { return m_banner; }
    KepRect GetBannerIconRect(bool right) const;
    void SetIconProvider(KepIconProvider* icons) { m_bannerDrawer.SetIconProvider(icons); }

    // Drawing; every layout coordinate is moved by minus the offset.
    void DrawRange(CRynStaffDC& dc, int firstBar, int lastBar, bool firstSystem, KepColor normal,
                   KepColor highlight, int highlightFirst, int highlightLast, const CRynStaffSettings& settings,
                   int32_t offsetX, int32_t offsetY) const;
    void DrawPage(KepDC& dc, const StaffPage& page, const CRynStaffSettings& settings, int32_t left, int32_t top,
                  int32_t right, int32_t bottom) const;
    void DrawFirstPage(KepDC& dc, const StaffPage& page, const CRynStaffSettings& settings, int32_t left,
                       int32_t top, int32_t right, int32_t bottom, const std::string& title,
                       const std::vector<std::string>& credits) const;
    void DrawBanner(KepDC& dc, int32_t offsetX, int32_t offsetY, const std::string& title, bool leftIcon,
                    bool rightIcon, const std::vector<std::string>& credits) const;

    // Hit tests and rectangles, in layout coordinates; KEP_NONE when nothing is hit.
    bool HitTest(int& track, int& bar, int32_t x, int32_t y) const;
    int SystemAtPoint(int32_t x, int32_t y) const;
    int BarAtPoint(int32_t x, int32_t y) const;
    int TrackAtPoint(int32_t x, int32_t y) const;
    int GetNeighbourBar(int bar, bool below) const;
    KepRect GetStaffRect(int track, int bar) const;
    KepRect GetCellRect(int track, int bar) const;
    KepRect GetCellSpanRect(int firstBar, int firstTrack, int lastBar, int lastTrack, bool widen) const;
    Bands GetBarLineBands(uint16_t barDiv) const;
    // The x of a tick inside the layout, from the columns around it; for the play marker.
    int32_t GetTickX(int32_t tick) const;

private:
    void PlaceLyricsUnderTheirNotes(const CRynSongParts& parts);
    void BuildTracks(KepDC& dc, const CRynSection& section, const CRynStaffSettings& trackSettings,
                     const CRynStaffSettings& sheetSettings, uint16_t item202);
    void BuildBarRecords(const CRynSection& section);
    int32_t FixedWidth(int bar, bool sectionEndRoom) const;
    void LayoutSingleLine(int32_t usable);
    void LayoutFixedBars(int32_t usable);
    void LayoutJustified(int32_t usable);
    void AddSystem(int firstBar, int lastBar, int32_t top);
    void PlaceColumns();
    int ColumnCountIn(int bar) const;
    void DrawNoteRow(CRynStaffDC& dc, const CRynStaffTrack& track, int staff, int bar, int32_t barLeft,
                     int32_t staffTop, bool opensSystem, const CRynStaffSettings& settings) const;
    void DrawSymbolRow(CRynStaffDC& dc, const CRynStaffTrack& track, int bar, int32_t barLeft, int32_t lineTop,
                       KepColor background) const;
    void DrawLyricRow(CRynStaffDC& dc, const CRynStaffTrack& track, int bar, int32_t barLeft, int32_t lineTop) const;
    void DrawControlRow(CRynStaffDC& dc, const CRynStaffTrack& track, int system, int32_t lineTop,
                        int32_t offsetX, int32_t offsetY) const;
    int32_t GetTrackGap(int index) const;

    bool m_tracksBuilt = false;
    uint16_t m_mode = 0;
    std::vector<std::unique_ptr<CRynStaffTrack>> m_tracks;
    int m_staffCount = 0;
    int32_t m_ignored = 0;
    int32_t m_octaved = 0;
    int32_t m_pickups = 0;
    int m_firstBar = INT32_MIN;
    int m_lastBar = INT32_MIN;
    int32_t m_resolution = 0;
    std::vector<int32_t> m_barStarts; // per bar of the range and one past its end, relative to the first
    std::vector<StaffBarRecord> m_bars;
    CRynTimeSigArray m_timeSigs;
    CKepSortIndex m_columnIndex;
    bool m_laidOut = false;
    CRynStaffGraphics m_graphics;
    KepRect m_banner;
    int32_t m_indent = 0;
    int32_t m_bannerReserve = 0;
    CRynBannerDrawer m_bannerDrawer;
    int32_t m_marginX = 0;
    int32_t m_marginY = 0;
    KepRect m_page;
    int32_t m_totalWidth = 0;
    int32_t m_totalHeight = 0;
    int32_t m_systemHeight = 0;
    std::vector<int32_t> m_trackOffsets;
    int32_t m_stavesTop = 0;
    int32_t m_stavesBottom = 0;
    bool m_wrapped = false;
    int m_systemCount = 0;
    std::vector<uint16_t> m_shownKeys;
    CKepSortIndex m_systemFirstBars;
    CKepRectArray m_systemRects;
    CKepSortIndex m_systemTops;
    CKepRectArray m_barRects;
    std::vector<StaffColumnPlace> m_columns;
    std::vector<int32_t> m_naturalWidths;
    // The settings values the arrangement used.
    bool m_fixedBars = false;
    bool m_multiLine = false;
    bool m_sectBreaks = true;
    int32_t m_staveBars = 3;
    int32_t m_kerning = 100;
};
