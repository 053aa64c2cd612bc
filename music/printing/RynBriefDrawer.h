#pragma once
#include "framework/reports/KepReportIndex.h"
#include "music/grid/drawer/RynBannerDrawer.h"
#include "platform/gdi/KepDC.h"

#include <string>
#include <vector>

class CKepFormatSettings;
class CRynBriefSettings;
class CRynSection;

// The lyric sheet: a section set as flowing text, rows of lyrics with the chord names in a
// row of their own and the section labels above both. Rows wrap when the next item does
// not fit, and break before lyrics that begin with "[" and where the lyric part asks.
class CRynBriefDrawer {
public:
    enum RowKind { kLineGap = 1, kSectionGap = 2, kLabels = 3, kLyrics = 4, kChords = 5 };

    struct Item {
        std::string text;
        int32_t start = 0;
        int32_t end = 0;
        int32_t width = 0;
        bool beatMark = false;  // a chord's further beat, not a chord of its own
        std::string reminder;   // a beat mark's chord, shown instead where a line starts with it
        int32_t reminderWidth = 0;
    };
    struct Row {
        int kind = 0;
        std::vector<std::string> texts;
        std::vector<int32_t> xs;
    };
    struct Request {
        const CRynSection* section = nullptr;
        int32_t firstBar = 0;
        int32_t lastBar = -1;
        uint16_t chordTrack = 0;
        uint16_t lyricTrack = 0;
        KepRect content;
        uint16_t preference = 0; // note spelling: the black keys named by their flats (general item 202)
        uint16_t naming = 0;     // chord naming style (general item 203)
    };

    CRynBriefDrawer();
    virtual ~CRynBriefDrawer();
    CRynBriefDrawer(const CRynBriefDrawer&) = delete;
    CRynBriefDrawer& operator=(const CRynBriefDrawer&) = delete;

    bool IsLaidOut() const { return laidOut_; }
    void Reset();
    void Layout(KepDC& dc, const Request& request, const CRynBriefSettings& settings,
                const CKepFormatSettings& format);
    void AddPages(CKepReportIndex& index, const CRynBriefSettings& settings, bool showFooter) const;
    void DrawPage(KepDC& dc, const ReportPage& page, const CRynBriefSettings& settings, int32_t x, int32_t y,
                  bool firstPage) const;
    void DrawFirstPage(KepDC& dc, const ReportPage& page, const CRynBriefSettings& settings, int32_t x, int32_t y,
                       const std::string& title, const std::vector<std::string>& credits) const;

    const std::vector<Row>& GetRows() const { return rows_; }
    const std::vector<Item>& GetItems(int kind) const;
    int32_t GetRowHeight(int kind) const;
    int32_t GetLabelHeight() const { return labelHeight_; }

private:
    void CollectItems(KepDC& dc, const Request& request, const CRynBriefSettings& settings);
    void AddItem(int kind, int32_t tick, const std::string& text, int32_t width, bool beatMark = false);
    void BuildRows(const CRynBriefSettings& settings);
    void DrawRow(KepDC& dc, const Row& row, int32_t x, int32_t y, const CRynBriefSettings& settings) const;

    bool laidOut_ = false;
    KepRect content_;
    int32_t labelHeight_ = 0; // F
    int32_t lyricHeight_ = 0;
    int32_t chordHeight_ = 0;
    int32_t lineGap_ = 0;
    int32_t sectionGap_ = 0;
    int32_t hyphenWidth_ = 0;
    int32_t lyricGap_ = 0;
    int32_t chordGap_ = 0;
    int32_t firstBar_ = 0;
    int32_t lastBar_ = -1;
    KepColor labelColor_ = 0;
    KepColor lyricColor_ = 0;
    KepColor chordColor_ = 0;
    // Edges the flat and sharp signs of chord names, as on the chord sheet.
    KepPen chordPen_ {PS_NULL, 0, 0};
    KepLogFont chordFont_ {};
    KepLogFont lyricFont_ {};
    KepLogFont labelFont_ {};
    CRynBannerDrawer banner_;
    std::vector<int32_t> breaks_;
    std::vector<int32_t> sectionTicks_;
    std::vector<Item> labels_;
    std::vector<Item> lyrics_;
    std::vector<Item> chords_;
    std::vector<Row> rows_;
};
