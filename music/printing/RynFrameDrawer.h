#pragma once
#include "framework/drawing/KepCompressFonts.h"
#include "framework/reports/KepReportIndex.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "music/printing/RynFrameLines.h"
#include "music/printing/RynSheetText.h"
#include "platform/gdi/KepDC.h"

#include <string>
#include <vector>

class CKepFormatSettings;
class CRynFrameSettings;
class CRynSection;

// The chord sheet: a section (or a range of its bars) as framed lines of a fixed length,
// each of three strips: bar numbers, time signatures and section labels on top, chord
// names in the middle, lyrics below, with the song's banner at the top of the first page.
class CRynFrameDrawer {
public:
    CRynFrameDrawer();
    virtual ~CRynFrameDrawer();
    CRynFrameDrawer(const CRynFrameDrawer&) = delete;
    CRynFrameDrawer& operator=(const CRynFrameDrawer&) = delete;

    struct Request {
        const CRynSection* section = nullptr;
        int32_t firstBar = 0;
        int32_t lastBar = -1; // a range outside the section prints all of it
        int32_t songLineQuarters = 16;
        uint16_t chordTrack = 0; // 0: no chords
        uint16_t lyricTrack = 0; // 0: no lyrics
        KepRect content;
        uint16_t preference = 0; // note spelling: the black keys named by their flats (general item 202)
        uint16_t naming = 0;     // chord naming style (general item 203)
    };

    bool IsLaidOut() const { return laidOut_; }
    void Reset();
    void Layout(KepDC& dc, const Request& request, const CRynFrameSettings& settings,
                const CKepFormatSettings& format);
    void AddPages(CKepReportIndex& index, const CRynFrameSettings& settings, bool showFooter) const;
    // One page at its content origin; the first page of the report also carries the banner.
    void DrawPage(KepDC& dc, const ReportPage& page, const CRynFrameSettings& settings, int32_t x, int32_t y,
                  bool firstPage) const;
    void DrawFirstPage(KepDC& dc, const ReportPage& page, const CRynFrameSettings& settings, int32_t x, int32_t y,
                       const std::string& title, const std::vector<std::string>& credits) const;

    const std::vector<RynFrameLine>& GetLines() const { return lines_; }
    const std::vector<RynSheetText>& GetChords() const { return chords_; }
    const std::vector<RynSheetText>& GetLyrics() const { return lyrics_; }
    const RynFrameMeasures& GetMeasures() const { return measures_; }
    int32_t GetTotalHeight() const { return totalHeight_; }
    int32_t GetLineThickness() const { return thickness_; }

private:
    void CreateTools(KepDC& dc, const CKepFormatSettings& format);
    void CollectTexts(const Request& request, const CRynFrameSettings& settings);
    void FitTexts(KepDC& dc, std::vector<RynSheetText>& texts, uint16_t mode, const CKepCompressFonts& fonts);
    int32_t LineStartTick(int line) const;
    int32_t LineEndTick(int line) const;
    int32_t BarStart(int32_t bar) const;
    int32_t BarEnd(int32_t bar) const;
    int32_t TicksToX(int32_t ticks) const;
    void DrawLabelStrip(KepDC& dc, int line, const KepRect& strip, const CRynFrameSettings& settings) const;
    void DrawTexts(KepDC& dc, int line, const KepRect& strip, bool chords) const;
    void DrawBarMarks(KepDC& dc, int line, const KepRect& strip) const;
    int32_t DrawTimeSig(KepDC& dc, uint16_t timeSig, KepRect rect, bool right) const;
    void DrawBox(KepDC& dc, const KepRect& rect) const;

    bool laidOut_ = false;
    KepRect content_;
    int32_t width_ = 0;
    int32_t totalHeight_ = 0;
    int32_t tpq_ = 1;
    int32_t thickness_ = 1;
    int32_t pickupCount_ = 0;
    int32_t firstBar_ = 0;
    int32_t lastBar_ = -1;
    RynFrameMeasures measures_;
    CRynBannerDrawer banner_;
    KepColor frameColor_ = 0;
    KepColor timeSigColor_ = 0;
    KepColor barNumberColor_ = 0;
    KepColor labelColor_ = 0;
    KepColor lyricColor_ = 0;
    KepColor chordColor_ = 0;
    CKepCompressFonts chordFonts_;
    CKepCompressFonts lyricFonts_;
    KepLogFont timeSigFont_ {};
    KepLogFont barNumberFont_ {};
    KepLogFont labelFont_ {};
    std::vector<RynFrameLine> lines_;
    std::vector<std::string> labels_;
    std::vector<int32_t> barStarts_; // one more than the bars: the section's end last
    std::vector<uint16_t> timeSigs_;
    std::vector<RynSheetText> chords_;
    std::vector<RynSheetText> lyrics_;
};
