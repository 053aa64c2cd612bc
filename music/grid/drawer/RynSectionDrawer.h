#pragma once
#include "framework/drawing/KepCompressFonts.h"
#include "framework/foundation/KepRectArray.h"
#include "framework/foundation/KepSortIndex.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "music/song/RynCell.h"
#include "platform/gdi/KepDC.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepFormatSettings;
class CRynFormulaSettings;
class CRynSection;

// The song grid of one section: track rows by bar columns, a header row (bar numbers,
// beats, meters, tempo and volume changes) and a marker row above every line. Computes
// the whole geometry once per layout (bars flowed onto lines, or all on one line), answers
// hit tests, rectangles and moves between cells, and paints the grid through a device
// context. Holds the section and the settings without owning them.
class CRynSectionDrawer {
public:
    // Grid kinds.
    static constexpr uint16_t kScreen = 0;
    static constexpr uint16_t kPreview = 1;
    static constexpr uint16_t kPrinter = 2;

    CRynSectionDrawer();
    ~CRynSectionDrawer();
    CRynSectionDrawer(const CRynSectionDrawer&) = delete;
    CRynSectionDrawer& operator=(const CRynSectionDrawer&) = delete;

    void Reset();
    bool HasSection() const { return section_ != nullptr; }
    const CRynSection* GetSection() const { return section_; }
    bool IsMultiLine() const { return wrapped_; }
    int32_t GetRowHeight() const { return rowHeight_; }
    // On screen, rows never get lower than this, however small the window: the grid scrolls.
    void SetMinimumRowHeight(int32_t height) { minimumRow_ = height; }
    int32_t GetLineGap() const { return lineGap_; }
    int32_t GetUnitWidth() const { return eighthWidth_; }
    int32_t GetLineThickness() const { return thickness_; }
    int32_t GetEighthsPerLine() const { return eighthsPerLine_; }
    KepSize GetExtent() const { return {totalWidth_, totalHeight_}; }
    int GetLineCount() const { return lineCount_; }
    int GetBarCount() const { return barCount_; }
    int GetTrackCount() const { return trackCount_; }
    const KepRect& GetBannerRect() const { return banner_; }
    // Where the banner's left or right icon stands, in layout coordinates; empty without one.
    KepRect GetBannerIconRect(bool right) const;
    // The banner's icons are drawn through this provider.
    void SetIconProvider(KepIconProvider* icons) { bannerDrawer_.SetIconProvider(icons); }

    // Lays the section out in the rectangle. The element arrays hold one display element
    // id per track. The screen kind takes display settings, the print kinds format settings.
    void Layout(KepDC& dc, uint16_t gridKind, const CRynSection* section, const std::vector<uint16_t>& trackElements,
                const std::vector<uint16_t>& trackDataElements, int32_t left, int32_t top, int32_t right,
                int32_t bottom, int32_t horizontalMargin, int32_t verticalMargin, bool forceSingleLine,
                bool forceWrap, int32_t eighthsPerLine, int32_t rowRatio, bool bannerShown, uint16_t colorScheme,
                const CKepDisplaySettings* display, const CKepFormatSettings* format);

    // Lines and bars.
    int GetLineOfBar(int bar) const;
    int GetLineBar(int line, bool first) const;
    int32_t GetLineTick(int line, bool end) const;
    int32_t GetLineShift(int targetLine, int sourceLine) const;
    int32_t GetBarStart(int bar) const;
    int32_t GetBarLength(int bar) const;

    // Rectangles, in layout coordinates. Bar parts: 0 track rows, 1 the column with its
    // header row, 2 the column with the marker row above it.
    KepRect GetLineRect(int line) const;
    KepRect GetBarRect(int bar, int part) const;
    KepRect GetCellRect(int row, int bar) const;
    KepRect GetHeaderBandRect(int bar) const;
    KepRect GetBarNumberRect(int bar) const;
    KepRect GetMarkerRect(int bar) const;
    KepRect GetSegmentCellRect(const RynCell& cell) const;
    KepRect GetRangeRect(const RynCellRange& range) const;
    // The rectangles of one segment's cells moved by the scroll offset; answers their count.
    int GetSegmentCells(CKepRectArray& rects, int& firstSelected, int& lastSelected, int& current, int track,
                        int segment, int32_t scrollX, int32_t scrollY, const RynCell& currentCell,
                        const RynCellRange& selection) const;
    // The first and last bar whose column with its marker row, moved by the scroll offset,
    // meets the area; false when none does.
    bool GetVisibleBars(const KepRect& area, int32_t scrollX, int32_t scrollY, int& first, int& last) const;

    // Hit tests, in layout coordinates; KEP_NONE when nothing is hit (RowAtPoint: -1 is the
    // header row).
    int LineAtPoint(int32_t x, int32_t y) const;
    int BarAtPoint(int32_t x, int32_t y) const;
    int RowAtPoint(int32_t x, int32_t y) const;
    // A cell, the header row of a bar (track -1, segment = bar) or the row-select strip of a
    // track (segment and bar none).
    bool HitTestCell(RynCell& cell, int32_t x, int32_t y) const;
    int32_t TickAtPoint(int32_t x, int32_t y) const;
    int32_t GetTickX(int32_t tick, int32_t y) const;
    bool HitTestBoundary(RynCellRange& range, int32_t& boundary, int32_t x, int32_t y, const RynCellRange& selection,
                         int32_t tolerance) const;

    // Selection and navigation; the none cell when there is no such cell.
    RynCellRange GetCellSpanRange(const RynCell& a, const RynCell& b) const;
    RynCell GetVerticalNeighbour(const RynCell& cell, bool down) const;
    RynCell GetLineNeighbour(const RynCell& cell, bool next) const;
    RynCell GetLineEdgeCell(int track, int line, bool last) const;

    // Painting; every laid-out coordinate is moved by minus the scroll offset.
    KepColor GetElementColor(uint16_t element) const;
    KepLogFont GetElementFont(uint16_t element) const;
    KepColor GetTrackColor(uint16_t element, bool text) const;
    KepLogFont GetTrackFont(uint16_t element) const;
    KepColor GetFrameColor() const;
    void DrawBanner(KepDC& dc, int32_t scrollX, int32_t scrollY, const std::string& caption, bool isProtected,
                    bool published, const std::vector<std::string>& credits) const;
    void DrawBarHeaders(KepDC& dc, int32_t scrollX, int32_t scrollY, int first, int last, bool volumePercent,
                        uint16_t substyleMask) const;
    void DrawTracks(KepDC& dc, int32_t scrollX, int32_t scrollY, int first, int last,
                    const CRynFormulaSettings* chordFormulas, const CRynFormulaSettings* scaleFormulas,
                    uint16_t harmonyB, uint16_t harmonyA, uint32_t harmonyC, bool shading, const RynCell& current,
                    const RynCellRange& selection, bool focused, int32_t editorWidth) const;
    void DrawMismatchMarks(KepDC& dc, int32_t scrollX, int32_t scrollY) const;
    void DrawTrackLabels(KepDC& dc, const KepRect& paint, int32_t scrollX, int32_t scrollY) const;
    void DrawTimeSig(KepDC& dc, const KepRect& rect, uint16_t timeSig, bool rightAligned) const;
    int32_t DrawKeyTag(KepDC& dc, const KepRect& rect, uint16_t key, bool rightAligned) const;
    // The rectangle where a cell's text stands (the cell less its padding), for tooltips.
    KepRect GetCellTextRect(const KepRect& cell) const;

private:
    int32_t RowFloor() const { return kind_ == kScreen ? std::max<int32_t>(1, minimumRow_) : 1; }
    enum FontIndex { kBarNumbers, kTimeSigs, kKeySigs, kTrackTitles, kTempo, kVolume, kSubstyles, kFontCount };

    void LayoutWrapped(int32_t gridWidth, int32_t centring, bool bannerShown);
    void LayoutSingleLine(int32_t gridWidth, int32_t centring, bool bannerShown);
    void CloseLine(int firstBar, int lastBar);
    void CreateFonts(KepDC& dc);
    int32_t TrackRowsTop(int line) const;
    bool IsHarmonyTrack(int track) const;
    RynCell CellAtTick(int track, int32_t tick) const;
    int32_t XOfTick(int bar, int32_t tick) const;

    uint16_t kind_ = kScreen;
    const CKepDisplaySettings* display_ = nullptr;
    const CKepFormatSettings* format_ = nullptr;
    uint16_t scheme_ = 0;
    const CRynSection* section_ = nullptr;
    std::vector<uint16_t> trackElements_;
    std::vector<uint16_t> trackDataElements_;
    KepRect layout_;
    bool wrapped_ = false;
    int32_t eighthsPerLine_ = 0;
    int32_t thickness_ = 0;
    int32_t hMargin_ = 0;
    int32_t vMargin_ = 0;
    int32_t eighthWidth_ = 0;
    int32_t rowHeight_ = 0;
    int32_t minimumRow_ = 1;
    int32_t gridLeft_ = 0;
    int32_t gridTop_ = 0;
    int32_t lineGap_ = 0;
    CKepSortIndex lineFirstBars_;
    CKepRectArray lineRects_;
    CKepSortIndex lineTops_;
    CKepRectArray barRects_;
    std::vector<int32_t> barStarts_;  // one more than bars: the section length at the end
    int lineCount_ = 0;
    int barCount_ = 0;
    int trackCount_ = 0;
    KepRect banner_;
    int32_t totalWidth_ = 0;
    int32_t totalHeight_ = 0;
    std::array<KepLogFont, kFontCount> fonts_ {};
    bool haveFonts_ = false;
    CKepCompressFonts markerFonts_ {8};
    CRynBannerDrawer bannerDrawer_;
};
